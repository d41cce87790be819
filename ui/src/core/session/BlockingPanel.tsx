import type { AccountStanding } from "./accountStanding";
import { backend } from "../backend/client";
import { config } from "../config";

const longDate = (iso?: string | null) =>
  iso ? new Date(iso).toLocaleDateString("tr-TR", { timeZone: "Europe/Istanbul", day: "numeric", month: "long", year: "numeric" }) : null;

// The account's data export does not exist yet, so there is no download button that would do
// nothing; the panel says where a copy can be asked for instead.
export function BlockingPanel({ standing }: { standing: NonNullable<AccountStanding> }) {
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
        <p className="auth__subtitle">
          Verilerinizin bir kopyasını <a href={`mailto:${config.supportEmail}`}>{config.supportEmail}</a> adresine yazarak isteyebilirsiniz.
        </p>
        <button className="button button--ghost button--wide" onClick={() => void backend.auth.signOut({ scope: "local" })}>
          Çıkış yap
        </button>
      </section>
    </div>
  );
}
