// Cards an answer can carry: the calendar entry the server made during the turn, and the
// assistant's questions.
import { useState } from "react";
import { composeQuestionAnswers, type Question, type QuestionAnswer } from "../../engine/conversation";

const weekdays = ["Pazar", "Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi"];
const months = ["Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran", "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"];

/** "2026-01-05" → "Pazartesi, 5 Ocak 2026"; a text that is not a date is shown as written. */
export function longTurkishDate(iso: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso.trim());
  if (!match) return iso;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  if (date.getUTCMonth() !== month - 1) return iso;
  return `${weekdays[date.getUTCDay()]}, ${day} ${months[month - 1]} ${year}`;
}

export interface CalendarEntry {
  id: string;
  label: string;
  dueDate: string;
  dueTime?: string;
  geriAlindi?: boolean;
}

/**
 * The reminder made during the turn. Undoing deletes the reminder in the calendar; until the
 * calendar exists `onUndo` is not given and the button stays off, so nothing claims an undo that
 * did not happen.
 */
export function CalendarCard({ entry, onUndo }: { entry: CalendarEntry; onUndo?: () => void }) {
  if (entry.geriAlindi) return <div className="answer-card answer-card--muted">Takvim kaydı geri alındı</div>;
  return (
    <div className="answer-card answer-card--calendar">
      <span>
        Takvime eklendi: {entry.label} · {longTurkishDate(entry.dueDate)}
        {entry.dueTime ? `, ${entry.dueTime}` : ""}
      </span>
      <button type="button" className="link-button" onClick={onUndo} disabled={!onUndo}>
        Geri al
      </button>
    </div>
  );
}

const freeOption = "Diğer, kendiniz yazın";

interface Choice {
  picked: string[];
  free: boolean;
  freeText: string;
}

/** The assistant's questions; the answers go back as one conversation turn. */
export function QuestionsCard({
  questions,
  answered,
  draftWaiting = false,
  onSend,
}: {
  questions: Question[];
  answered: boolean;
  draftWaiting?: boolean;
  onSend: (text: string) => void;
}) {
  const [choices, setChoices] = useState<Choice[]>(() => questions.map(() => ({ picked: [], free: false, freeText: "" })));
  const [missing, setMissing] = useState<number[]>([]);
  const update = (index: number, change: (choice: Choice) => Choice) => {
    setChoices((all) => all.map((choice, i) => (i === index ? change(choice) : choice)));
    setMissing((all) => all.filter((i) => i !== index));
  };

  const send = () => {
    const empty = choices.flatMap((choice, i) => (choice.picked.length || (choice.free && choice.freeText.trim()) ? [] : [i]));
    if (empty.length) {
      setMissing(empty);
      return;
    }
    const answers: QuestionAnswer[] = questions.map((question, i) => ({
      soru: question.soru,
      secilen: choices[i].picked,
      ...(choices[i].free && choices[i].freeText.trim() ? { serbest: choices[i].freeText.trim() } : {}),
    }));
    onSend(composeQuestionAnswers(answers));
  };

  return (
    <form className="questions" onSubmit={(event) => (event.preventDefault(), send())} aria-label="Asistanın soruları">
      <h4 className="questions__title">{draftWaiting ? "Dilekçeden önce birkaç soru" : "Asistanın soruları"}</h4>
      {questions.map((question, qi) => {
        const choice = choices[qi];
        const name = `soru-${qi}`;
        return (
          <fieldset key={qi} className="questions__item" disabled={answered}>
            <legend className="questions__question">
              {question.soru} <span className="questions__hint">{question.coklu ? "birden fazla seçilebilir" : "birini seçin"}</span>
            </legend>
            {question.secenekler.map((option) => (
              <label key={option} className="questions__option">
                <input
                  type={question.coklu ? "checkbox" : "radio"}
                  name={name}
                  checked={choice.picked.includes(option)}
                  onChange={(event) =>
                    update(qi, (c) =>
                      question.coklu
                        ? { ...c, picked: event.target.checked ? [...c.picked, option] : c.picked.filter((p) => p !== option) }
                        : { picked: [option], free: false, freeText: c.freeText },
                    )
                  }
                />
                {option}
              </label>
            ))}
            <label className="questions__option">
              <input
                type={question.coklu ? "checkbox" : "radio"}
                name={name}
                checked={choice.free}
                onChange={(event) => update(qi, (c) => (question.coklu ? { ...c, free: event.target.checked } : { picked: [], free: true, freeText: c.freeText }))}
              />
              {freeOption}
            </label>
            {choice.free && (
              <input
                className="field__input questions__free"
                aria-label={`${question.soru} — ${freeOption}`}
                value={choice.freeText}
                onChange={(event) => update(qi, (c) => ({ ...c, freeText: event.target.value }))}
              />
            )}
            {missing.includes(qi) && (
              <span className="questions__error" role="alert">
                Bir seçenek işaretleyin
              </span>
            )}
          </fieldset>
        );
      })}
      {answered ? (
        <p className="questions__sent">Cevabınız gönderildi</p>
      ) : (
        <button type="submit" className="button button--primary">
          Cevapları gönder
        </button>
      )}
    </form>
  );
}
