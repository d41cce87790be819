// A decision in the reading pane or as the full page: its text, summary, citations both ways, later
// history, cited articles, source link, feedback, star and "add to the question".
import { useEffect, useState } from "react";
import { ServerError } from "../../core/backend/serverError";
import { handleServerCode } from "../../core/backend/serverCode";
import { logClientEvent } from "../../core/backend/telemetry";
import { openInSystemBrowser } from "../../core/hostAccess";
import { showToast } from "../../core/ui/toasts";
import { sourceLinkOf } from "../../engine/caselaw";
import { citationGraph, decisionHistory, fetchDecisionContent, isUuid, summariseDecision, type CitationGraph, type Decision, type DecisionHistory } from "./api";
import { CourtMark, decisionLine, OutcomeBadge } from "./DecisionHeader";
import { FeedbackRow } from "./FeedbackRow";
import { courtLabel } from "./labels";
import { isStarred, toggleStar, useSavedDecisions } from "./useSavedDecisions";

export interface DecisionPaneProps {
  decision: Decision;
  where: "panel" | "full";
  onSummary?: (id: string, summary: string) => void;
  onPin?: (id: string) => void;
  onOpenFull?: (decision: Decision) => void;
  onOpenDecision?: (decision: Decision) => void;
  onClose?: () => void;
}

const historyNotes: [keyof NonNullable<DecisionHistory["flags"]>, string][] = [
  ["maddi_hata", "Bu karar sonradan maddi hata ile yeniden değerlendirilmiş; hukuki nitelendirme değişmiş olabilir."],
  ["direnme", "Direnme süreci var (Hukuk Genel Kurulu aşaması)."],
  ["aym", "Anayasa Mahkemesi bireysel başvuru sürecine konu olmuş."],
  ["aihm", "AİHM incelemesine konu olmuş."],
];

// Summaries asked for in this run, so a decision is summarised once however often it is opened.
const summaries = new Map<string, Promise<string>>();

function SourceLink({ decision }: { decision: Decision }) {
  const url = decision.source_url ?? "";
  if (!url) return null;
  const link = sourceLinkOf(url, decision.court);
  if (!link.url)
    return (
      <p className="decision__source">
        Kaynak: <span className="decision__source-text">{url}</span>
      </p>
    );
  const open = () => {
    if (link.replaced && decision.case_number) {
      void navigator.clipboard?.writeText(decision.case_number).catch(() => {});
      showToast("Dosya no kopyalandı, sitede yapıştırın.", { durationMs: 4000, position: "center" });
    }
    void openInSystemBrowser(link.url);
  };
  return (
    <p className="decision__source">
      <button type="button" className="link-button" onClick={open}>
        {link.replaced ? "Kararı resmî sitede arayın" : "Resmî kaynakta açın"}
      </button>
    </p>
  );
}

function MiniDecision({ d, onOpen, paragraphs }: { d: Decision; onOpen?: (d: Decision) => void; paragraphs?: string[] }) {
  return (
    <li className="mini-decision">
      <button type="button" className="link-button" onClick={() => onOpen?.(d)}>
        {decisionLine(d)}
      </button>
      {d.title && <span className="mini-decision__title">{d.title}</span>}
      {paragraphs?.slice(0, 1).map((p) => (
        <q key={p} className="mini-decision__quote">
          {p}
        </q>
      ))}
    </li>
  );
}

export function DecisionPane({ decision, where, onSummary, onPin, onOpenFull, onOpenDecision, onClose }: DecisionPaneProps) {
  const [content, setContent] = useState<string | null>(decision.content ?? null);
  const [summary, setSummary] = useState<string | null>(decision.summary ?? null);
  const [summaryError, setSummaryError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [graph, setGraph] = useState<CitationGraph | null>(null);
  const [graphError, setGraphError] = useState(false);
  const [history, setHistory] = useState<DecisionHistory | null>(null);
  const saved = useSavedDecisions();
  const starred = isStarred(saved, decision.id);
  const archived = isUuid(decision.id);

  useEffect(() => {
    void logClientEvent("result_open", { kind: "karar", where, court: decision.court }, { dedupeKey: `result_open:${decision.id}`, windowMs: 30_000 });
  }, [decision.id, decision.court, where]);

  useEffect(() => {
    if (decision.content || !archived) return;
    let live = true;
    fetchDecisionContent(decision.id)
      .then((text) => live && setContent(text))
      .catch((error) => console.warn("[decision] content fetch failed", error instanceof Error ? error.message : error));
    return () => {
      live = false;
    };
  }, [decision.id, decision.content, archived]);

  useEffect(() => {
    if (decision.summary || !content) return;
    let live = true;
    const key = `${decision.id}#${attempt}`;
    let asked = summaries.get(key);
    if (!asked) {
      asked = summariseDecision({ ...decision, content });
      summaries.set(key, asked);
    }
    setSummaryError(null);
    asked
      .then((text) => {
        if (!live) return;
        setSummary(text);
        onSummary?.(decision.id, text);
      })
      .catch((error) => {
        if (!live) return;
        if (error instanceof ServerError) handleServerCode(error.code, { feature: "ozet" });
        setSummaryError(error instanceof Error && error.message ? error.message : "Özet üretilemedi");
      });
    return () => {
      live = false;
    };
  }, [decision.id, decision.summary, content, attempt]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    if (!archived) return;
    let live = true;
    citationGraph(decision.id)
      .then((g) => live && setGraph(g))
      .catch(() => live && setGraphError(true));
    decisionHistory(decision.id)
      .then((h) => live && setHistory(h))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [decision.id, archived]);

  const notes = historyNotes.filter(([flag]) => history?.flags?.[flag]).map(([, text]) => text);
  const paragraphs = (content ?? "").split("\n").filter((line) => line.trim());

  return (
    <article className={`decision decision--${where}`} data-testid="decision-pane" aria-label="Karar">
      <header className="decision__head">
        <div className="decision__court">
          <CourtMark court={decision.court} />
          <span>{courtLabel(decision.court)}</span>
          <OutcomeBadge outcome={decision.outcome} />
        </div>
        <h2 className="decision__title">{decision.title || [courtLabel(decision.court), decision.chamber].filter(Boolean).join(" ")}</h2>
        <p className="decision__meta">{decisionLine(decision)}</p>
        <div className="decision__actions">
          <button type="button" className={`button button--ghost star${starred ? " star--on" : ""}`} aria-pressed={starred} onClick={() => void toggleStar(decision)}>
            {starred ? "★ Kayıtlardan çıkar" : "☆ Kararı kaydet"}
          </button>
          {onPin && (
            <button
              type="button"
              className="button button--ghost"
              onClick={() => {
                onPin(decision.id);
                showToast("Karar sohbete eklendi.", { kind: "success" });
              }}
            >
              Sohbete ekleyin
            </button>
          )}
          {onOpenFull && (
            <button type="button" className="button button--ghost" onClick={() => onOpenFull(decision)}>
              Tam sayfa
            </button>
          )}
          {onClose && (
            <button type="button" className="button button--ghost" aria-label="Kapat" onClick={onClose}>
              ✕
            </button>
          )}
        </div>
      </header>

      <section className="decision__section">
        <h3>Özet</h3>
        {summary ? (
          <p data-testid="decision-summary">{summary}</p>
        ) : summaryError ? (
          <p className="decision__muted">
            {summaryError}{" "}
            <button type="button" className="link-button" onClick={() => setAttempt((n) => n + 1)}>
              Tekrar deneyin
            </button>
          </p>
        ) : content ? (
          <p className="decision__muted">Özet hazırlanıyor…</p>
        ) : null}
      </section>

      {notes.length > 0 && (
        <section className="decision__section decision__history" data-testid="decision-history">
          <h3>Sonraki gelişmeler</h3>
          {notes.map((n) => (
            <p key={n} className="notice">
              {n}
            </p>
          ))}
        </section>
      )}

      {(decision.cited_laws?.length ?? 0) > 0 && (
        <section className="decision__section">
          <h3>Dayandığı maddeler</h3>
          <ul className="decision__laws">
            {decision.cited_laws!.map((law) => (
              <li key={law} className="statute__chip">
                {law}
              </li>
            ))}
          </ul>
        </section>
      )}

      {archived && (
        <section className="decision__section" data-testid="decision-graph">
          <h3>Atıflar</h3>
          {graphError && <p className="decision__muted">Atıflar okunamadı.</p>}
          {graph && (
            <>
              <p className="decision__muted">
                Bu karara atıf yapan {graph.citingTotal} karar · Bu kararın atıf yaptığı {graph.citedTotal} karar
              </p>
              {graph.citing.length > 0 && (
                <ul className="mini-decisions">
                  {graph.citing.map((d) => (
                    <MiniDecision key={d.id} d={d} paragraphs={d.paragraphs} onOpen={onOpenDecision} />
                  ))}
                </ul>
              )}
              {graph.cited.length > 0 && (
                <ul className="mini-decisions">
                  {graph.cited.map((d) => (
                    <MiniDecision key={d.id} d={d} onOpen={onOpenDecision} />
                  ))}
                </ul>
              )}
            </>
          )}
        </section>
      )}

      <SourceLink decision={decision} />
      <FeedbackRow target={{ tur: "karar", hedefId: decision.id, baglam: { court: decision.court } }} />

      <section className="decision__section decision__text">
        <h3>Karar metni</h3>
        {content === null && archived && <p className="decision__muted">Metin yükleniyor…</p>}
        {paragraphs.map((p, i) => (
          <p key={i}>{p}</p>
        ))}
      </section>
    </article>
  );
}
