// The workspace in `mevzuat` mode: a question or a reference, optional law-code filters, the
// search shown step by step, the articles found with the first open beside them.
import { useEffect, useRef, useState } from "react";
import type { ModeViewProps } from "../workspace/Workspace";
import { createChat, updateChat } from "../conversations/store";
import { readSearchSnapshot, searchStatutes, type Statute } from "./api";
import { ArticlePane } from "./ArticlePane";
import { mainCodes } from "./labels";
import { useRgAlerts } from "./useRgAlerts";
import { emitWindowEvent } from "../../core/windowEvents";
import "./legislation.css";

type Step = { label: string; detail: string; done: boolean };

const stepPause = 700;

function firstSteps(query: string, codes: string[]): Step[] {
  const cut = query.length > 60 ? `${query.slice(0, 60)}…` : query;
  const detail = query
    ? `"${cut}": ilgili kanun maddelerini tarayacağız.`
    : codes.length
      ? `${codes.join(", ")} maddeleri listelenecek.`
      : "Seçilen filtrelerle kanun maddeleri listelenecek.";
  return [{ label: query ? "Soru inceleniyor" : "Arama hazırlanıyor", detail, done: false }];
}

export default function MevzuatView({ initialText = "", modeTabs, conversationId, onConversationCreated, onListsChanged, onBusyChange }: ModeViewProps) {
  const [text, setText] = useState(initialText);
  const [codes, setCodes] = useState<string[]>([]);
  const [steps, setSteps] = useState<Step[]>([]);
  const [results, setResults] = useState<Statute[] | null>(null);
  const [selected, setSelected] = useState<Statute | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const chatId = useRef<string | null>(conversationId ?? null);

  useEffect(() => onBusyChange?.(busy || results !== null), [busy, results, onBusyChange]);

  // A stored search opens as it was left: its question and codes, searched again.
  useEffect(() => {
    if (!conversationId) return;
    void readSearchSnapshot(conversationId)
      .then(({ query, lawCodes }) => {
        setText(query);
        setCodes(lawCodes);
        void run(query, lawCodes, true);
      })
      .catch((e: unknown) => setError(e instanceof Error ? e.message : "Bu arama açılamadı."));
  }, []); // eslint-disable-line react-hooks/exhaustive-deps -- only the conversation the view opened with is read back

  const toggleCode = (code: string) => setCodes((now) => (now.includes(code) ? now.filter((c) => c !== code) : [...now, code]));

  // `stored`: a search read back from its conversation, whose row already holds it.
  const run = async (query = text.trim(), lawCodes = codes, stored = false) => {
    if (busy || (!query && !lawCodes.length)) return;
    setBusy(true);
    setError(null);
    setResults(null);
    setSelected(null);
    const title = query || (lawCodes.length ? `${lawCodes.join(", ")} maddeleri` : "Mevzuat araması");
    try {
      if (!chatId.current) {
        const chat = await createChat({ mode: "mevzuat", title: title.slice(0, 200) });
        chatId.current = chat.id;
        onConversationCreated?.(chat.id);
      }
      if (!stored) void updateChat(chatId.current, { last_query: query, last_filters: { law_codes: lawCodes } }).then(() => onListsChanged?.());
    } catch {
      /* the search itself does not need the conversation row */
    }
    const scanned = (lawCodes.length ? lawCodes : [...mainCodes]).join(" · ");
    setSteps(firstSteps(query, lawCodes));
    await new Promise((r) => setTimeout(r, stepPause));
    setSteps((s) => [...s.map((x) => ({ ...x, done: true })), { label: "Mevzuat taranıyor", detail: scanned, done: false }]);
    try {
      const outcome = await searchStatutes(query, { lawCodes });
      setSteps((s) => [...s.map((x) => ({ ...x, done: true })), { label: query ? "Sonuçlar değerlendiriliyor" : "Sonuçlar listeleniyor", detail: `${outcome.results.length} madde`, done: true }]);
      setResults(outcome.results);
      setSelected(outcome.results[0] ?? null);
    } catch (e) {
      setError(e instanceof Error ? e.message : "Mevzuat araması yapılamadı, lütfen tekrar deneyin.");
      setSteps([]);
    } finally {
      setBusy(false);
    }
  };

  const searchBox = (
    <div className="composer">
      <textarea
        className="composer__input"
        rows={2}
        aria-label="Mevzuat sorusu"
        placeholder="Sorunuzu ya da madde atfını yazın (ör. TBK 344, kiracının temerrüdü)"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
            e.preventDefault();
            void run();
          }
        }}
      />
      <div className="composer__bar">
        <div className="law-chips" role="group" aria-label="Kanunlar">
          {mainCodes.map((code) => (
            <button key={code} type="button" className={`law-chip${codes.includes(code) ? " law-chip--on" : ""}`} aria-pressed={codes.includes(code)} onClick={() => toggleCode(code)}>
              {code}
            </button>
          ))}
        </div>
        <button type="button" className="button button--primary" disabled={busy || (!text.trim() && !codes.length)} onClick={() => void run()}>
          Ara
        </button>
      </div>
    </div>
  );

  if (!steps.length && results === null) {
    return (
      <div className="workspace" data-testid="workspace">
        <div className="workspace__hero">
          <h1 className="workspace__title">Bugün hangi hukuki konuda yardımcı olayım?</h1>
          {modeTabs}
          {searchBox}
          {error && (
            <p className="notice notice--error" role="alert">
              {error}
            </p>
          )}
          <GazetteChangesLink />
        </div>
      </div>
    );
  }
  return (
    <div className="workspace legislation" data-testid="workspace">
      <div className="legislation__search">{searchBox}</div>
      <ol className="search-steps" aria-label="Arama adımları">
        {steps.map((s) => (
          <li key={s.label} className={s.done ? "search-steps__done" : ""}>
            <strong>{s.label}</strong> <span>{s.detail}</span>
          </li>
        ))}
      </ol>
      {error && (
        <p className="notice notice--error" role="alert">
          {error}
        </p>
      )}
      {results && (
        <div className="legislation__body">
          <ul className="statute-results" aria-label="Bulunan maddeler">
            {results.length === 0 && <li className="statute-results__empty">Aramanıza uyan madde bulunamadı.</li>}
            {results.map((s) => (
              <li key={s.id}>
                <button type="button" className={`statute-result${selected?.id === s.id ? " statute-result--on" : ""}`} onClick={() => setSelected(s)}>
                  <span className="statute-result__code">
                    {s.law_code} m. {s.article_number}
                  </span>
                  <span className="statute-result__title">{s.title ?? s.law_name}</span>
                  <span className="statute-result__snippet">{s.text.replace(/\s+/g, " ").slice(0, 160)}</span>
                </button>
              </li>
            ))}
          </ul>
          {selected && (
            <ArticlePane statute={selected} />
          )}
        </div>
      )}
    </div>
  );
}

// The way to the Gazette alerts from the mode's start, with how many there are.
function GazetteChangesLink() {
  const { alerts } = useRgAlerts();
  return (
    <button type="button" className="link-button legislation__alerts-link" onClick={() => emitWindowEvent("doravek:mevzuat-degisiklikleri")}>
      Mevzuat değişiklikleri
      {alerts.length > 0 && <span className="legislation__alerts-count">{alerts.length}</span>}
    </button>
  );
}
