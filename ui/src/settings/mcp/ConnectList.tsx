// "Tek tıkla kurun": each assistant's install link, connector page or command for the connector URL.
// Inside the desktop host the assistants configured by file are left to the list of this computer.
import { useMemo } from "react";
import { logAction } from "../../core/backend/telemetry";
import { assistantLinks, type AssistantLink } from "../../engine/connectors";
import { copyText, openAssistantLink } from "./openLink";
import { mcpSettings } from "./settings";
import { useFlash } from "./useFlash";

export const consentTooltip = "Önce yukarıdaki bilgilendirmeyi onaylayın.";
export const signInSentence = " İlk kullanımda Doravek AI girişi açılır.";

function rowText(link: AssistantLink, keyed: boolean): string {
  if (link.tur === "deeplink") return `${link.ad} açılır, “Install” deyin.${keyed ? "" : signInSentence}`;
  if (link.tur === "baglayici") return "Adres panoya kopyalanır, bağlayıcı sayfası açılır; yapıştırın, Doravek AI girişi açılır.";
  return `Terminale yapıştırıp çalıştırın.${keyed ? "" : signInSentence}`;
}

const buttonLabel = { deeplink: "Kur", baglayici: "Kopyala ve aç", komut: "Komutu kopyala" } as const;

async function perform(link: AssistantLink): Promise<"Açıldı" | "Kopyalandı"> {
  if (link.tur === "deeplink") {
    await openAssistantLink(link.ac);
    return "Açıldı";
  }
  await copyText(link.kopya);
  if (link.tur === "baglayici") await openAssistantLink(link.ac);
  return "Kopyalandı";
}

function ConnectRow({ link, keyed, consented }: { link: AssistantLink; keyed: boolean; consented: boolean }) {
  const [outcome, flash] = useFlash<string>();
  const press = async () => {
    void logAction("mcp_kurulum", { istemci: link.id, yol: link.tur });
    try {
      flash(await perform(link), 2500);
    } catch {
      flash("Olmadı", 2500);
    }
  };
  return (
    <li className="mcp-item" data-assistant={link.id}>
      <div className="mcp-item__body">
        <strong>{link.ad}</strong>
        <span className="mcp-hint">{rowText(link, keyed)}</span>
      </div>
      <button className="button button--ghost" disabled={!consented} title={consented ? undefined : consentTooltip} onClick={() => void press()}>
        {outcome ?? buttonLabel[link.tur]}
      </button>
    </li>
  );
}

export function ConnectList({ url, plain, keyed, consented, desktop }: { url: string; plain: string; keyed: boolean; consented: boolean; desktop: boolean }) {
  const shown = useMemo(
    () => assistantLinks(url, plain, mcpSettings.pages).filter((link) => !desktop || !link.masaustuDosyasiVar),
    [url, plain, desktop],
  );
  return (
    <section className="settings-section" data-testid="mcp-connect">
      <h2>Tek tıkla kurun</h2>
      <ul className="mcp-list">
        {shown.map((link) => (
          <ConnectRow key={link.id} link={link} keyed={keyed} consented={consented} />
        ))}
      </ul>
    </section>
  );
}
