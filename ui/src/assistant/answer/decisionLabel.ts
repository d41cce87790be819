// How a decision the assistant drew on is named on cards and source lists.
const courts: Record<string, string> = {
  yargitay: "Yargıtay",
  danistay: "Danıştay",
  aym: "Anayasa Mahkemesi",
  bam: "İstinaf (BAM)",
  bolge_adliye: "Bölge Adliye",
  yerel: "İlk Derece",
  aihm: "AİHM",
  uyusmazlik: "Uyuşmazlık Mahkemesi",
};

const text = (value: unknown) => (typeof value === "string" ? value.trim() : typeof value === "number" ? String(value) : "");

/** ISO dates the Turkish way; anything else as written. */
export function displayDate(value: unknown): string {
  const raw = text(value);
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(raw);
  return match ? `${match[3]}.${match[2]}.${match[1]}` : raw;
}

export interface DecisionFacts {
  court: string;
  chamber: string;
  caseNumber: string;
  decisionNumber: string;
  date: string;
  summary: string;
}

export function decisionFacts(source: Record<string, unknown>): DecisionFacts {
  const court = text(source.court);
  return {
    court: courts[court] ?? court,
    chamber: text(source.chamber),
    caseNumber: text(source.case_number),
    decisionNumber: text(source.decision_number),
    date: displayDate(source.case_date ?? source.decision_date),
    summary: text(source.summary ?? source.legal_principle),
  };
}

/** "Yargıtay 9. HD 2021/1234 E. 12.03.2022" */
export function decisionLabel(source: Record<string, unknown>): string {
  const facts = decisionFacts(source);
  return [facts.court, facts.chamber, facts.caseNumber && `${facts.caseNumber} E.`, facts.decisionNumber && `${facts.decisionNumber} K.`, facts.date]
    .filter(Boolean)
    .join(" ");
}
