// The workspace in `karar` mode: the search box, the staged progress, the result list beside the
// reading pane, and questions about the chosen decisions with cited answers.
import { type ReactNode, useEffect, useState, useSyncExternalStore } from "react";
import { CentredSpinner } from "../../core/ui/Spinner";
import { AnswerView } from "../answer/AnswerView";
import type { Decision } from "./api";
import { CaselawSession } from "./caselawSession";
import { DecisionPane } from "./DecisionPane";
import { openDecisionPage } from "./openDecision";
import { ResultList } from "./ResultList";
import { SearchSteps } from "./SearchSteps";
import "./caselaw.css";

export interface KararViewProps {
  initialText?: string;
  modeTabs: ReactNode;
  /** A stored case-law conversation to reopen. */
  conversationId?: string | null;
  onConversationCreated?: (id: string) => void;
  onListsChanged?: () => void;
  onBusyChange?: (busy: boolean) => void;
}

export default function KararView({ initialText = "", modeTabs, conversationId, onConversationCreated, onListsChanged, onBusyChange }: KararViewProps) {
  const [session] = useState(() => new CaselawSession({ onChatCreated: onConversationCreated, onListsChanged }));
  const state = useSyncExternalStore(session.subscribe, session.getState);
  const [text, setText] = useState(initialText);
  const [question, setQuestion] = useState("");
  const [open, setOpen] = useState<Decision | null>(null);
  useEffect(() => () => session.cancelAll(), [session]);
  // The conversation named later is the one this view created; only the one it opened with is read back.
  useEffect(() => {
    if (conversationId) void session.open(conversationId).then(() => setText(session.getState().query));
  }, []); // eslint-disable-line react-hooks/exhaustive-deps
  const started = state.steps.length > 0 || state.messages.length > 0 || Boolean(state.loading || state.loadError);
  useEffect(() => onBusyChange?.(started), [started, onBusyChange]);

  const search = (value = text) => {
    const query = value.trim();
    if (!query) return;
    setOpen(null);
    void session.runSearchWithSteps(query, {});
  };
  const ask = () => {
    const q = question.trim();
    if (!q) return;
    setQuestion("");
    void session.submitChat(q);
  };
  const openById = (id: string) => {
    const found = state.results.find((d) => d.id === id);
    if (found) setOpen(found);
    else openDecisionPage({ id, court: "" });
  };
  const searchBox = (
    <form
      className="karar-search"
      onSubmit={(event) => {
        event.preventDefault();
        search();
      }}
    >
      <input className="karar-search__input" aria-label="Karar araması" placeholder="Örn. trafik kazası değer kaybı 2024" value={text} onChange={(e) => setText(e.target.value)} />
      <button type="submit" className="button button--primary" disabled={!text.trim() || state.searching}>
        Ara
      </button>
    </form>
  );

  if (state.loading) return <CentredSpinner />;
  if (state.loadError) {
    return (
      <div className="workspace" data-testid="workspace">
        <p className="notice notice--error" role="alert">
          {state.loadError}
        </p>
      </div>
    );
  }
  if (!started) {
    return (
      <div className="workspace" data-testid="workspace">
        <div className="workspace__hero">
          <h1 className="workspace__title">Bugün hangi hukuki konuda yardımcı olayım?</h1>
          {modeTabs}
          {searchBox}
          <p className="workspace__notice">Yapay zeka hata yapabilir, kaynağından doğrulayın.</p>
        </div>
      </div>
    );
  }

  return (
    <div className="karar" data-testid="karar-view">
      <div className="karar__top">{searchBox}</div>
      <div className="karar__body">
        <section className="karar__column">
          <SearchSteps steps={state.steps} />
          {state.notice && <p className="notice">{state.notice}</p>}
          {state.searchError && (
            <p className="notice notice--error" role="alert">
              {state.searchError}
            </p>
          )}
          {state.results.length > 0 && (
            <ResultList results={state.results} counts={state.counts} selected={state.selected} openId={open?.id ?? null} onToggle={(id) => session.toggleSelected(id)} onOpen={setOpen} />
          )}
          {state.suggestion && (
            <p className="karar__suggestion">
              Önerilen arama:{" "}
              <button type="button" className="link-button" onClick={() => (setText(state.suggestion!), search(state.suggestion!))}>
                {state.suggestion}
              </button>
            </p>
          )}
          <div className="karar__thread" data-testid="karar-thread">
            {state.messages.map((m) =>
              m.kind === "user" ? (
                <div key={m.id} className="bubble bubble--user">
                  {m.text}
                  {m.selectedIds?.length ? <span className="bubble__meta">{m.selectedIds.length} karar seçili</span> : null}
                </div>
              ) : (
                <div key={m.id} className="bubble bubble--assistant" data-testid="karar-answer">
                  <AnswerView text={m.text} streaming={m.status === "streaming"} citations={m.citations} onOpenDecision={openById} />
                  {m.error && (
                    <p className="notice notice--error" role="alert">
                      {m.error}
                    </p>
                  )}
                </div>
              ),
            )}
          </div>
          {state.results.length > 0 && (
            <form
              className="karar-ask"
              onSubmit={(event) => {
                event.preventDefault();
                ask();
              }}
            >
              <textarea
                className="composer__input"
                rows={2}
                aria-label="Kararlar hakkında soru"
                placeholder={state.selected.length ? `Seçili ${state.selected.length} karar hakkında sorun` : "Bulunan kararlar hakkında sorun"}
                value={question}
                onChange={(e) => setQuestion(e.target.value)}
              />
              <button type="submit" className="button button--primary" disabled={!question.trim() || state.asking}>
                Sor
              </button>
            </form>
          )}
        </section>
        {open && (
          <aside className="karar__pane">
            <DecisionPane
              key={open.id}
              decision={open}
              where="panel"
              onSummary={(id, summary) => session.setSummary(id, summary)}
              onPin={(id) => session.pin(id)}
              onOpenFull={(d) => openDecisionPage(d)}
              onOpenDecision={(d) => setOpen(d)}
              onClose={() => setOpen(null)}
            />
          </aside>
        )}
      </div>
    </div>
  );
}
