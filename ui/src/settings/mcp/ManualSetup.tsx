// "Elle kurulum": the steps for adding the connector by hand, for assistants without a link.
export function ManualSetup({ url, plain, freshKey }: { url: string; plain: string; freshKey: string | null }) {
  return (
    <details className="mcp-manual" data-testid="mcp-manual">
      <summary>Elle kurulum</summary>
      <ol>
        <li>
          <strong>Claude:</strong> Ayarlar → “Connectors” → “Add custom connector”; adres olarak <code>{plain}</code> yapıştırın.
        </li>
        <li>
          <strong>ChatGPT:</strong> Ayarlar → Bağlayıcılar → yeni MCP bağlayıcısı; adres olarak <code>{plain}</code> girin, kimlik
          doğrulamayı “Yetkilendirme Yok” seçin.
        </li>
        <li>
          <strong>Diğer istemciler:</strong> sunucu türü olarak “HTTP” seçin ve adres olarak <code>{url}</code> verin.
        </li>
        <li>
          <strong>Claude Code:</strong> <code>{`claude mcp add doravek --transport http "${url}"`}</code>
        </li>
      </ol>
      {freshKey && (
        <p className="mcp-note">
          Güvenlik notu: başlık (header) eklenebilen istemcilerde anahtarı adrese koymayın; düz <code>{plain}</code> adresini
          <code>{`Authorization: Bearer ${freshKey}`}</code> başlığıyla kullanın. Anahtar böylece adreslerde ve sunucu kayıtlarında
          görünmez.
        </p>
      )}
    </details>
  );
}
