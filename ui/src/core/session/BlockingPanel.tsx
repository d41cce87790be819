import type { AccountStanding } from "./accountStanding";
import { backend } from "../backend/client";

const longDate = (iso?: string | null) =>
  iso ? new Date(iso).toLocaleDateString("tr-TR", { timeZone: "Europe/Istanbul", day: "numeric", month: "long", year: "numeric" }) : null;

export function BlockingPanel({ standing, onExport }: { standing: NonNullable<AccountStanding>; onExport?: () => void }) {
  const closed = standing.durum === "kapatilacak";
  return (
    <div className="blocking" role="alertdialog" aria-modal="true">
      <section className="auth">
        <h1 className="auth__title">{closed ? "Hesabınız kapatıldı" : "Hesabınız askıya alındı"}</h1>
        {!closed && standing.neden && <p className="auth__subtitle">{standing.neden}</p>}
        {closed && (
          <p className="auth__subtitle">
            Hesabınız ve verileriniz {longDate(standing.kalici_at) ?? "30 gün içinde"} silinecek.
          </p>
        )}
        <button className="button button--primary button--wide" onClick={onExport}>
          Verilerimi indir
        </button>
        <button className="button button--ghost button--wide" onClick={() => void backend.auth.signOut({ scope: "local" })}>
          Çıkış yap
        </button>
      </section>
    </div>
  );
}
