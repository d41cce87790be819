// "Mevzuat değişiklikleri": Official Gazette changes in the laws and articles the user watches and
// in the core laws, with the watched ones first.
import type { ScreenProps } from "../../core/shell/screens";
import { changeWording, longDate } from "./labels";
import { useRgAlerts } from "./useRgAlerts";
import type { RgAlert } from "./rgAlerts";
import { OuterLink } from "./OuterLink";
import "./legislation.css";

const lookbackDays = 60;

function AlertCard({ alert, onDismiss }: { alert: RgAlert; onDismiss: () => void }) {
  return (
    <li className="rg-alert" data-testid="rg-alert">
      <div className="rg-alert__head">
        <strong>{alert.lawNumber ? `${alert.lawNumber} sayılı Kanun` : (alert.lawName ?? alert.title)}</strong>
        {alert.savedHit && <span className="rg-alert__mark">izlediğiniz</span>}
      </div>
      <p className="rg-alert__meta">
        {longDate(alert.rgDate)}
        {alert.rgNo ? ` · Sayı ${alert.rgNo}` : ""} · {alert.title}
      </p>
      <p className="rg-alert__refs">
        {alert.refs.map((r) => (r.article ? `m. ${r.article} ${changeWording(r.changeKind)}` : `kanunda ${changeWording(r.changeKind)}`)).join(" · ")}
      </p>
      {alert.excerpt && <p className="rg-alert__excerpt">{alert.excerpt.replace(/\s+/g, " ")}</p>}
      <div className="rg-alert__actions">
        {alert.link && <OuterLink url={alert.link}>Resmî Gazete'de açın</OuterLink>}
        <button type="button" className="button button--ghost" onClick={onDismiss}>
          Bu uyarıyı kapatın
        </button>
      </div>
    </li>
  );
}

export default function AlertsScreen({ onBackToWorkspace }: ScreenProps) {
  const { alerts, loading, dismiss, dismissedCount, restore } = useRgAlerts({ lookbackDays });
  const watched = alerts.filter((a) => a.savedHit);
  const others = alerts.filter((a) => !a.savedHit);
  return (
    <div className="screen legislation-alerts" data-testid="rg-alerts">
      <h1 className="screen__title">Mevzuat değişiklikleri</h1>
      <p className="screen__text">Resmî Gazete'de izlenen ve temel kanunlardaki değişiklikler (son {lookbackDays} gün)</p>
      <section>
        <h2>İzlediklerim ({watched.length})</h2>
        {watched.length ? (
          <ul className="rg-alerts">{watched.map((a) => <AlertCard key={`${a.itemId}|${a.lawNumber}`} alert={a} onDismiss={() => dismiss(a.itemId)} />)}</ul>
        ) : (
          !loading && <p>İzlediğiniz kanun ve maddelerde bu dönemde değişiklik yok.</p>
        )}
      </section>
      <section>
        {others.length > 0 && <ul className="rg-alerts">{others.map((a) => <AlertCard key={`${a.itemId}|${a.lawNumber}`} alert={a} onDismiss={() => dismiss(a.itemId)} />)}</ul>}
        {!loading && !alerts.length && dismissedCount > 0 && (
          <p>
            Son dönemdeki tüm uyarıları kapattınız.{" "}
            <button type="button" className="button button--ghost" onClick={() => void restore()}>
              Kapatılan uyarıları geri getirin
            </button>
          </p>
        )}
        {!loading && !alerts.length && dismissedCount === 0 && <p>Son {lookbackDays} günde izlenen mevzuatta değişiklik bulunmadı.</p>}
      </section>
      <button className="button button--ghost" onClick={onBackToWorkspace}>
        Asistana dön
      </button>
    </div>
  );
}
