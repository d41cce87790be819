// The settings overlay. Its sections grow with the account features; for now: masking, how the
// assistant answers (with a language model or as a source digest), the application version (inside
// the desktop host) and sign-out.
import { useEffect, useState } from "react";
import { backend } from "../core/backend/client";
import { Icon } from "../core/shell/icons";
import { userSignOut } from "../core/session/signOut";
import { showToast } from "../core/ui/toasts";
import { isDesktopHost } from "../core/hostAccess";
import { VersionRow } from "./update/VersionRow";
import { assistantModeTexts, useAssistantMode } from "../assistant/mode/assistantMode";

export function SettingsOverlay({ section, onClose, afterSignOut }: { section?: string; onClose: () => void; afterSignOut: () => void }) {
  const [masking, setMasking] = useState<boolean | null>(null);
  const assistantMode = useAssistantMode();
  useEffect(() => {
    void backend.auth.getSession().then(({ data }) => setMasking(data.session?.user.user_metadata?.pii_mask !== false));
  }, []);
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
      </div>
    </div>
  );
}
