// The court mark (or a coloured dot), court, chamber, number, date and outcome of a decision.
import { outcomeOf } from "../../engine/caselaw";
import type { Decision } from "./api";
import { courtDotColour, courtLabel, courtMark, shortDate } from "./labels";

export function CourtMark({ court }: { court: string }) {
  const mark = courtMark(court);
  if (mark) return <img className="court-mark" src={mark} alt="" width={22} height={22} />;
  return <span className="court-dot" style={{ background: courtDotColour(court) }} aria-hidden="true" />;
}

export function OutcomeBadge({ outcome }: { outcome: string | null | undefined }) {
  if (!outcome) return null;
  const o = outcomeOf(outcome);
  return <span className={`outcome outcome--${o.tone}`}>{o.label}</span>;
}

export function decisionLine(d: Decision): string {
  return [courtLabel(d.court), d.chamber, d.case_number, shortDate(d.case_date)].filter(Boolean).join(" · ");
}
