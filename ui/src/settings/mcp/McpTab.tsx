// The settings' MCP tab: the consent, the personal connector key (shown once, then only its
// prefix), the assistants that connected with it, and the ways to connect one. The key lives only
// in this component's state: leaving the tab forgets it.
import { useEffect, useState } from "react";
import { isDesktopHost } from "../../bridge";
import { logAction } from "../../core/backend/telemetry";
import { confirm } from "../../core/ui/confirm";
import { Spinner } from "../../core/ui/Spinner";
import { connectorKey, keyDisplayPrefix, keyedConnectorUrl } from "../../engine/connectors";
import { deleteKey, giveConsent, insertKey, KeyRefusal, keyDigest, listConnections, listKeys, readConsent, type McpClientRow, type McpKeyRow } from "./api";
import { ConnectList, consentTooltip } from "./ConnectList";
import { ConsentPanel } from "./ConsentPanel";
import { DesktopAssistants } from "./DesktopAssistants";
import { KeyList } from "./KeyList";
import { ManualSetup } from "./ManualSetup";
import { copyText } from "./openLink";
import { mcpSettings, plainConnectorAddress } from "./settings";
import { useFlash } from "./useFlash";
import "./mcp.css";

const createFailedText = "Anahtar üretilemedi. Tekrar deneyin.";

async function makeKey(): Promise<{ key: string; row: McpKeyRow }> {
  const key = connectorKey(mcpSettings.keyPrefix, crypto.getRandomValues(new Uint8Array(20)));
  const row = await insertKey(await keyDigest(key), keyDisplayPrefix(key));
  return { key, row };
}

function FreshUrl({ url }: { url: string }) {
  const [copied, flash] = useFlash<boolean>();
  return (
    <div className="mcp-fresh" data-testid="mcp-fresh">
      <p>Bağlantı adresiniz hazır. Bu ekrandan ayrılınca bir daha gösterilmez, şimdi kopyalayın:</p>
      <div className="mcp-fresh__row">
        <code className="mcp-fresh__url">{url}</code>
        <button className="button button--primary" onClick={() => void copyText(url).then(() => flash(true, 2000), () => undefined)}>
          {copied ? "✓ Kopyalandı" : "Kopyala"}
        </button>
      </div>
    </div>
  );
}

export function McpTab() {
  const plain = plainConnectorAddress();
  const desktop = isDesktopHost();
  const [keys, setKeys] = useState<McpKeyRow[] | undefined>(undefined);
  const [connections, setConnections] = useState<McpClientRow[] | null>(null);
  const [consent, setConsent] = useState<Date | null | undefined>(undefined);
  const [fresh, setFresh] = useState<{ key: string; url: string; keyId: string } | null>(null);
  const [creating, setCreating] = useState(false);
  const [createProblem, setCreateProblem] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    void listKeys().then(
      (rows) => live && setKeys(rows),
      (error: unknown) => {
        console.warn("[mcp] anahtarlar okunamadı", error);
        if (live) setKeys([]);
      },
    );
    void listConnections().then(
      (rows) => live && setConnections(rows),
      () => undefined,
    );
    void readConsent().then(
      (at) => live && setConsent(at),
      () => live && setConsent(null),
    );
    return () => {
      live = false;
    };
  }, []);

  const consented = !!consent;
  const hasKey = (keys?.length ?? 0) > 0;

  const create = async () => {
    setCreating(true);
    setCreateProblem(null);
    try {
      const { key, row } = await makeKey();
      setKeys((rows) => [row, ...(rows ?? [])]);
      setFresh({ key, url: keyedConnectorUrl(plain, key), keyId: row.id });
      void logAction("mcp_key_create");
    } catch (error) {
      if (!(error instanceof KeyRefusal)) console.warn("[mcp] anahtar üretilemedi", error);
      setCreateProblem(error instanceof KeyRefusal ? error.message : createFailedText);
    } finally {
      setCreating(false);
    }
  };

  const remove = async (key: McpKeyRow) => {
    const sure = await confirm({
      title: "Anahtar silinsin mi?",
      description: "Bu anahtarla bağlanan asistanlar erişimini hemen kaybeder. Bu işlem geri alınamaz.",
      confirmLabel: "Sil",
      tone: "danger",
    });
    if (!sure) return;
    try {
      await deleteKey(key.id);
      setKeys((rows) => rows?.filter((r) => r.id !== key.id));
      setConnections((rows) => rows?.filter((r) => r.key_id !== key.id) ?? null);
      setFresh(null);
    } catch (error) {
      console.warn("[mcp] anahtar silinemedi", error);
    }
  };

  const giveTheConsent = async (): Promise<string | null> => {
    try {
      await giveConsent();
      setConsent(new Date());
      return null;
    } catch (error) {
      return error instanceof Error ? error.message : String(error);
    }
  };

  const url = fresh?.url ?? plain;
  return (
    <div className="mcp-tab" data-testid="mcp-tab">
      <section className="settings-section">
        <h2>Yapay zekâ asistanı bağlantısı (MCP)</h2>
        <p className="mcp-intro">
          MCP (Model Context Protocol, yapay zekâ asistanlarının dış araçlara bağlanma standardı), Claude, ChatGPT, Cursor, Gemini gibi
          asistanların Doravek AI'ın karar ve mevzuat arama araçlarını doğrudan kullanmasını sağlar. Claude ve ChatGPT'de anahtar
          gerekmez: bağlayıcı adresi olarak <code>{plain}</code> yapıştırın, Doravek AI giriş penceresi açılır (Google ile giriş dahil).
          Diğer istemciler için anahtar üretin, çıkan adresi asistanınızın MCP sunucu listesine ekleyin. Hesap başına bir anahtar;
          asistan girişiyle açılan bağlantı da bu anahtara bağlanır, anahtarı silince tüm bağlantılar düşer.
        </p>
        <ConsentPanel consent={consent} onGive={giveTheConsent} />
      </section>

      <section className="settings-section" data-testid="mcp-key-area">
        <h2>Bağlantı anahtarı</h2>
        {keys === undefined ? (
          <p className="mcp-waiting">
            <Spinner /> Yükleniyor
          </p>
        ) : (
          <>
            <div className="mcp-row-actions">
              <button
                className="button button--primary"
                disabled={creating || hasKey || !consented}
                title={hasKey ? "Yeni anahtar için önce mevcut anahtarı silin." : !consented ? consentTooltip : undefined}
                onClick={() => void create()}
              >
                {creating && <Spinner label="Anahtar üretiliyor" />}
                {hasKey ? "Anahtarınız hazır" : "Anahtar üretin"}
              </button>
              {hasKey && <span className="mcp-hint">Yeni anahtar için önce mevcut anahtarı silin.</span>}
            </div>
            {createProblem && <p className="mcp-error">{createProblem}</p>}
            {fresh && <FreshUrl url={fresh.url} />}
            {keys.length > 0 && <KeyList keys={keys} connections={connections} onDelete={(key) => void remove(key)} />}
          </>
        )}
      </section>

      <ConnectList url={url} plain={plain} keyed={!!fresh} consented={consented} desktop={desktop} />
      <section className="settings-section mcp-manual-section">
        <ManualSetup url={url} plain={plain} freshKey={fresh?.key ?? null} />
      </section>
      {desktop && <DesktopAssistants url={url} keyed={!!fresh} consented={consented} />}
    </div>
  );
}
