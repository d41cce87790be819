// The settings overlay, in tabs. "Genel": masking, how the assistant answers (with a language model
// or as a source digest), the application version (inside the desktop host) and sign-out. "MCP":
// connecting the user's own assistant programs, never offered to an anonymous session. The tab asked
// for (`?ayarlar=mcp`, `doravek:open-settings`) opens once the session is known.
import { useEffect, useState } from "react";
import { backend } from "../core/backend/client";
import { Icon } from "../core/shell/icons";
import { userSignOut } from "../core/session/signOut";
import { showToast } from "../core/ui/toasts";
import { isDesktopHost } from "../core/hostAccess";
import { VersionRow } from "./update/VersionRow";
import { assistantModeTexts, useAssistantMode } from "../assistant/mode/assistantMode";
import { McpTab } from "./mcp/McpTab";
import "./settings.css";

type TabKey = "genel" | "mcp";
const tabs: { key: TabKey; label: string; forAccountsOnly: boolean }[] = [
  { key: "genel", label: "Genel", forAccountsOnly: false },
  { key: "mcp", label: "MCP", forAccountsOnly: true },
];

export function SettingsOverlay({ section, onClose, afterSignOut }: { section?: string; onClose: () => void; afterSignOut: () => void }) {
  const [masking, setMasking] = useState<boolean | null>(null);
  const [anonymous, setAnonymous] = useState<boolean | null>(null);
  const [tab, setTab] = useState<TabKey>(section === "mcp" ? "mcp" : "genel");
  const assistantMode = useAssistantMode();
  useEffect(() => {
    void backend.auth.getSession().then(({ data }) => {
      const user = data.session?.user;
      setMasking(user?.user_metadata?.pii_mask !== false);
      setAnonymous(!user || user.is_anonymous === true);
    });
  }, []);
  useEffect(() => {
    if (section === "mcp") setTab("mcp");
  }, [section]);
  const offered = tabs.filter((t) => !t.forAccountsOnly || anonymous === false);
  const shown: TabKey | null = tab === "mcp" ? (anonymous === false ? "mcp" : anonymous === null ? null : "genel") : tab;
  const toggleMasking = async (next: boolean) => {
    setMasking(next);
    const { error } = await backend.auth.updateUser({ data: { pii_mask: next } });
    if (error) {
      setMasking(!next);
      showToast("Ayar kaydedilemedi, lütfen tekrar deneyin.");
    }
  };
  return (
    <div className="overlay" role="dialog" aria-modal="true" aria-label="Ayarlar" data-section={section}>
      <div className="overlay__panel">
        <header className="overlay__head">
          <h1>Ayarlar</h1>
          <button className="icon-button" aria-label="Kapat" title="Kapat" onClick={onClose}>
            <Icon name="close" />
          </button>
        </header>
        {offered.length > 1 && (
          <div className="settings-tabs" role="tablist" aria-label="Ayar bölümleri">
            {offered.map((t) => (
              <button key={t.key} role="tab" className="settings-tab" aria-selected={shown === t.key} onClick={() => setTab(t.key)}>
                {t.label}
              </button>
            ))}
          </div>
        )}
        {shown === "mcp" && <McpTab />}
        {shown === "genel" && (
          <>
            <section className="settings-section">
              <h2>Kişisel veri maskeleme</h2>
              <label className="switch-row">
                <input type="checkbox" checked={masking ?? true} disabled={masking === null} onChange={(e) => void toggleMasking(e.target.checked)} />
                <span>
                  Müvekkil adları, T.C. kimlik numaraları, IBAN ve adresler yapay zekaya gönderilmeden önce bu cihazda maskelensin.
                </span>
              </label>
            </section>
            <section className="settings-section" data-testid="assistant-mode">
              <h2>Asistan</h2>
              <p>
                {assistantMode === undefined
                  ? "Asistanın çalışma biçimi öğreniliyor…"
                  : assistantMode === null
                    ? "Asistanın çalışma biçimi sunucudan öğrenilemedi."
                    : assistantModeTexts[assistantMode]}
              </p>
            </section>
            {isDesktopHost() && (
              <section className="settings-section">
                <h2>Uygulama</h2>
                <VersionRow />
              </section>
            )}
            <section className="settings-section">
              <h2>Oturum</h2>
              <button className="button button--ghost" onClick={() => void userSignOut(afterSignOut)}>
                Çıkış yap
              </button>
            </section>
          </>
        )}
      </div>
    </div>
  );
}
