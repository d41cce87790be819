// The result list: court mark or dot, outcome label and tone, how often each decision is cited,
// selection for questions and the star.
import type { Decision } from "./api";
import { CourtMark, decisionLine, OutcomeBadge } from "./DecisionHeader";
import { courtLabel } from "./labels";
import { isStarred, toggleStar, useSavedDecisions } from "./useSavedDecisions";

export interface ResultListProps {
  results: Decision[];
  counts: Record<string, number>;
  selected: string[];
  openId: string | null;
  onToggle: (id: string) => void;
  onOpen: (decision: Decision) => void;
}

export function ResultList({ results, counts, selected, openId, onToggle, onOpen }: ResultListProps) {
  const saved = useSavedDecisions();
  return (
    <ul className="results" data-testid="results">
      {results.map((d) => {
        const starred = isStarred(saved, d.id);
        return (
          <li key={d.id} className={`result${openId === d.id ? " result--open" : ""}`} data-testid="result">
            <input type="checkbox" className="result__select" aria-label="Soruya dahil edin" checked={selected.includes(d.id)} onChange={() => onToggle(d.id)} />
            <button type="button" className="result__main" onClick={() => onOpen(d)}>
              <span className="result__court">
                <CourtMark court={d.court} />
                {courtLabel(d.court)}
                <OutcomeBadge outcome={d.outcome} />
                {counts[d.id] ? <span className="result__cited">{counts[d.id]} atıf</span> : null}
                {d.live && <span className="chip">Canlı</span>}
              </span>
              <span className="result__title">{d.title || decisionLine(d)}</span>
              <span className="result__meta">{decisionLine(d)}</span>
              {(d.summary || d.snippet) && <span className="result__snippet">{d.summary || d.snippet}</span>}
            </button>
            <button type="button" className={`star-button${starred ? " star-button--on" : ""}`} aria-pressed={starred} aria-label={starred ? "Kayıtlardan çıkar" : "Kararı kaydet"} title={starred ? "Kayıtlardan çıkar" : "Kararı kaydet"} onClick={() => void toggleStar(d)}>
              {starred ? "★" : "☆"}
            </button>
          </li>
        );
      })}
    </ul>
  );
}
