// The result card of a document deadline scan: the start date (editable), one line per rule with
// its last day and what is left, the notes, and the advisory footer. Until reminders exist the
// card offers copying a last day.
import { useMemo, useState } from "react";
import { showToast } from "../../core/ui/toasts";
import { type ComputedDeadline, computeDeadlines } from "../../engine/deadlines";
import type { ScanResult } from "./scan";
import "./deadlines.css";

/** DD.MM.YYYY of a YYYY-MM-DD day. */
export const trDate = (iso: string): string => `${iso.slice(8, 10)}.${iso.slice(5, 7)}.${iso.slice(0, 4)}`;

const rolledNotePrefix = "Takvime göre son gün";

// The date field draws its value in the operating system's format; the long Turkish form beside it
// leaves no doubt about day and month on a machine set up in another language.
const longFormat = new Intl.DateTimeFormat("tr-TR", { day: "numeric", month: "long", year: "numeric", weekday: "long", timeZone: "UTC" });
const longTrDate = (iso: string): string =>
  /^\d{4}-\d{2}-\d{2}$/.test(iso) ? longFormat.format(new Date(`${iso}T00:00:00Z`)) : "";

function Badge({ item }: { item: ComputedDeadline }) {
  if (item.daysLeft === null) return <span className="deadline-badge">tarih girilince hesaplanır</span>;
  if (item.daysLeft < 0) return <span className="deadline-badge deadline-badge--past">süre geçmiş</span>;
  const warn = item.daysLeft <= 7;
  return <span className={`deadline-badge${warn ? " deadline-badge--warn" : ""}`}>{item.daysLeft} gün kaldı</span>;
}

async function copyDate(iso: string) {
  try {
    await navigator.clipboard.writeText(trDate(iso));
    showToast(`Son gün kopyalandı: ${trDate(iso)}`, { kind: "success" });
  } catch {
    showToast("Tarih kopyalanamadı.");
  }
}

export function ScanResultCard({ result, today }: { result: ScanResult; today?: () => Date }) {
  const [startDate, setStartDate] = useState(result.startDate ?? "");
  const [unticked, setUnticked] = useState<ReadonlySet<string>>(new Set());
  const deadlines = useMemo(
    () =>
      startDate === (result.startDate ?? "")
        ? result.deadlines
        : computeDeadlines(result.deadlines.map((d) => d.rule), startDate || null, today?.()),
    [startDate, result, today],
  );
  const anyPast = deadlines.some((d) => d.daysLeft !== null && d.daysLeft < 0);
  const toggle = (id: string) =>
    setUnticked((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  return (
    <section className="deadline-card" aria-label="Belgedeki süreler" data-testid="deadline-scan-card">
      <header className="deadline-card__head">
        <strong>{result.docType ?? "Belge"}</strong>
        {result.court && <span> · {result.court}</span>}
        {result.caseNumber && <span> · {result.caseNumber}</span>}
      </header>
      <label className="field">
        <span className="field__label">
          {result.startDateLabel}
          {result.confidence === "low" && <em className="deadline-card__verify"> tarihi doğrulayın</em>}
        </span>
        <span className="deadline-card__date">
          <input className="field__input" type="date" value={startDate} onChange={(e) => setStartDate(e.target.value)} />
          <span className="deadline-card__long" aria-hidden="true">{longTrDate(startDate)}</span>
        </span>
      </label>
      {!startDate && (
        <p className="notice notice--info">
          Belgede tebliğ tarihi bulunamadı. Süreleri hesaplamak için tarihi yukarıdan girin.
        </p>
      )}
      <ul className="deadline-card__list">
        {deadlines.map((item) => (
          <li key={item.rule.id} className="deadline-card__item" data-rule={item.rule.id}>
            <label className="deadline-card__rule">
              <input
                type="checkbox"
                checked={item.dueDate !== null && !unticked.has(item.rule.id)}
                disabled={item.dueDate === null}
                onChange={() => toggle(item.rule.id)}
              />
              <span>
                <span className="deadline-card__name">{item.rule.name}</span>{" "}
                <span className="deadline-card__ref">{item.rule.legalRef}</span>
              </span>
            </label>
            <div className="deadline-card__due">
              {item.dueDate && <span>Son gün: {trDate(item.dueDate)}</span>}
              <Badge item={item} />
              {item.dueDate && (
                <button
                  type="button"
                  className="button button--ghost deadline-card__copy"
                  aria-label={`Son günü kopyala: ${item.rule.name}`}
                  onClick={() => void copyDate(item.dueDate!)}
                >
                  Kopyala
                </button>
              )}
            </div>
            {item.notlar
              .filter((note) => !note.startsWith(rolledNotePrefix))
              .map((note) => (
                <p key={note} className="deadline-card__note">
                  {note}
                </p>
              ))}
          </li>
        ))}
      </ul>
      {result.notes.map((note) => (
        <p key={note} className="deadline-card__note">
          {note}
        </p>
      ))}
      {anyPast && (
        <p className="notice notice--error">
          Süresi geçmiş görünen kalemler var. Tebliğ tarihini ve varsa eski hâle getirme imkânını kontrol edin.
        </p>
      )}
      <p className="deadline-card__footer">
        Süreler tebliğ tarihi esas alınarak hesaplanır, sorumluluk doğurmaz. Doğrulayın.
      </p>
    </section>
  );
}
