// The assistant workspace: the empty start with the modes and the composer, and, once a question
// is asked or a stored conversation opened, the conversation with its composer underneath. Each
// mode keeps its own attached documents; files dropped anywhere on the window join the current
// mode's list, and documents worth it are scanned for statutory deadlines.
import { type ComponentType, type LazyExoticComponent, type ReactNode, Suspense, lazy, useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { CentredSpinner } from "../../core/ui/Spinner";
import { modeLabels, type Mode } from "../../core/shell/views";
import type { DocumentText } from "../../engine/intake";
import { DocumentDeadlines } from "../../practice/deadlines/DocumentDeadlines";
import { ChatSession } from "../chat/chatSession";
import { useAssistantMode } from "../mode/assistantMode";
import { ChatThread } from "../chat/ChatThread";
import { ekleriGetir, ekleriKaydet } from "../conversations/attachments";
import { type AttachmentSets, documentKey, emptySets, restoredAsSent, takeForTurn } from "./attachments";
import { CaseFileSelector } from "../../practice/caseFiles/CaseFileSelector";
import "../chat/chat.css";
import "./workspace.css";

// The tray brings the intake readers with it; they load their heavy libraries only when a file of
// their kind arrives.
const AttachmentTray = lazy(() => import("../../documents/intake/AttachmentTray").then((m) => ({ default: m.AttachmentTray })));

const offeredModes: Mode[] = ["sohbet", "karar", "mevzuat", "dilekce", "sozlesme", "karsilastir"];

export interface ModeViewProps {
  initialText?: string;
  /** The mode tabs, drawn where the view's start screen puts them. */
  modeTabs: ReactNode;
  /** A stored conversation, for the modes that reopen their own (see `reopensOwn`). */
  conversationId?: string | null;
  onConversationCreated?: (id: string) => void;
  onListsChanged?: () => void;
  onBusyChange?: (busy: boolean) => void;
}

// Modes with a workspace of their own; the others share the conversation below.
const modeViews: Partial<Record<Mode, LazyExoticComponent<ComponentType<ModeViewProps>>>> = {
  karar: lazy(() => import("../caselaw/KararView")),
  mevzuat: lazy(() => import("../legislation/MevzuatView")),
  karsilastir: lazy(() => import("../../documents/comparison/ComparisonWorkspace").then((m) => ({ default: m.ComparisonWorkspace }))),
  dilekce: lazy(() => import("../../documents/petition/DraftWorkspace")),
  sozlesme: lazy(() => import("../../documents/petition/DraftWorkspace").then((m) => ({ default: m.SozlesmeView }))),
};
// Modes whose stored conversations open in their own view rather than as a conversation. The view
// stays mounted when it creates its own conversation: the shell then names that conversation here.
const reopensOwn: Partial<Record<Mode, true>> = { karar: true, mevzuat: true, karsilastir: true, dilekce: true, sozlesme: true };
const placeholder = "Sorunuzu yazın; ilgili içtihat ve mevzuatla yanıtlayalım.";

export interface WorkspaceProps {
  mode: Mode;
  onModeChange: (mode: Mode) => void;
  initialText?: string;
  /** A stored conversation to reopen. */
  conversationId?: string | null;
  onConversationCreated?: (id: string) => void;
  onListsChanged?: () => void;
  onBusyChange?: (busy: boolean) => void;
}

interface Attachments {
  mode: Mode;
  documents: DocumentText[];
  onDocumentsChange: (documents: DocumentText[]) => void;
  onRemove: () => void;
}

function Composer({
  text,
  setText,
  busy,
  enabled,
  onSend,
  onStop,
  attachments,
  rows = 3,
}: {
  text: string;
  setText: (text: string) => void;
  busy: boolean;
  enabled: boolean;
  onSend: () => void;
  onStop: () => void;
  attachments: Attachments;
  rows?: number;
}) {
  const actions: ReactNode = (
    <>
      <span className="composer__hint">Kişisel veriler gönderilmeden önce maskelenir.</span>
      {busy ? (
        <button type="button" className="button button--ghost" onClick={onStop}>
          Durdur
        </button>
      ) : (
        <button type="button" className="button button--primary" disabled={!enabled || !text.trim()} onClick={onSend}>
          Gönder
        </button>
      )}
    </>
  );
  return (
    <div className="composer">
      <textarea
        className="composer__input"
        rows={rows}
        aria-label="Soru"
        placeholder={placeholder}
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
            event.preventDefault();
            if (enabled && text.trim()) onSend();
          }
        }}
      />
      <Suspense fallback={<div className="composer__bar composer__bar--end">{actions}</div>}>
        <AttachmentTray key={attachments.mode} {...attachments} actions={actions} />
      </Suspense>
    </div>
  );
}

export function Workspace({ mode, onModeChange, initialText = "", conversationId, onConversationCreated, onListsChanged, onBusyChange }: WorkspaceProps) {
  const [sets, setSets] = useState<AttachmentSets>(emptySets);
  const assistantMode = useAssistantMode();
  const setsRef = useRef(sets);
  setsRef.current = sets;
  // The conversation's list changed here (added, removed or sent), so it is saved with the
  // conversation; until then a reopened conversation's stored list is not overwritten.
  const sohbetChanged = useRef(false);
  // Documents brought back with a reopened conversation were scanned when they were first attached.
  const restored = useRef(new Set<string>());
  // A conversation begun in this workspace has no stored list to bring back.
  const createdHere = useRef<string | null>(null);
  const [removals, setRemovals] = useState(0);
  const [session] = useState(
    () =>
      new ChatSession({
        onChatCreated: (id) => {
          createdHere.current = id;
          onConversationCreated?.(id);
        },
        onListsChanged,
        // A conversation turn takes the conversation mode's documents and marks them sent.
        takeAttachments: () => {
          const taken = takeForTurn(setsRef.current.sohbet);
          if (!taken) return null;
          sohbetChanged.current = true;
          setsRef.current = { ...setsRef.current, sohbet: taken.documents };
          setSets(setsRef.current);
          return taken.turn;
        },
      }),
  );
  const state = useSyncExternalStore(session.subscribe, session.getState);
  const [text, setText] = useState(initialText);
  const setDocuments = useCallback(
    (documents: DocumentText[]) => {
      if (mode === "sohbet") sohbetChanged.current = true;
      setsRef.current = { ...setsRef.current, [mode]: documents };
      setSets(setsRef.current);
    },
    [mode],
  );
  const attachments: Attachments = {
    mode,
    documents: sets[mode],
    onDocumentsChange: setDocuments,
    onRemove: () => setRemovals((n) => n + 1),
  };
  const scanned = useMemo(() => sets[mode].filter((d) => !restored.current.has(documentKey(d))), [sets, mode]);
  const deadlines = <DocumentDeadlines documents={scanned} mode={mode} cleared={removals} />;

  const chatId = state.chatId;
  useEffect(() => {
    if (chatId && sohbetChanged.current) void ekleriKaydet(chatId, sets.sohbet).catch(() => {});
  }, [chatId, sets.sohbet]);
  useEffect(() => {
    if (!chatId || chatId === createdHere.current || sohbetChanged.current || setsRef.current.sohbet.length) return;
    let live = true;
    void ekleriGetir(chatId)
      .then((found) => {
        if (!live || !found?.length || sohbetChanged.current || setsRef.current.sohbet.length) return;
        const documents = restoredAsSent(found);
        for (const d of documents) restored.current.add(documentKey(d));
        setsRef.current = { ...setsRef.current, sohbet: documents };
        setSets(setsRef.current);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [chatId]);

  useEffect(() => {
    // The conversation this workspace just created is already on screen.
    if (conversationId && conversationId !== session.getState().chatId && !reopensOwn[mode]) void session.open(conversationId);
  }, [session, conversationId, mode]);
  useEffect(() => () => session.cancelAll(), [session]);
  useEffect(() => {
    if (state.input !== undefined) setText(state.input);
  }, [state.input]);
  const busy = session.busy;
  useEffect(() => {
    onBusyChange?.(busy || state.messages.length > 0);
  }, [busy, state.messages.length, onBusyChange]);

  const chatting = mode === "sohbet";
  const send = () => {
    const question = text.trim();
    if (!question) return;
    setText("");
    void (state.messages.length ? session.followUp(question) : session.submitSohbet(question));
  };

  const modeTabs = (
    <div className="mode-tabs" role="tablist">
      {offeredModes.map((m) => (
        <button key={m} role="tab" aria-selected={m === mode} className={`mode-tab${m === mode ? " mode-tab--active" : ""}`} onClick={() => onModeChange(m)}>
          {modeLabels[m]}
        </button>
      ))}
    </div>
  );
  const ModeView = modeViews[mode];
  if (ModeView && (!conversationId || reopensOwn[mode])) {
    return (
      <Suspense fallback={<CentredSpinner />}>
        <ModeView initialText={initialText} modeTabs={modeTabs} conversationId={conversationId} onConversationCreated={onConversationCreated} onListsChanged={onListsChanged} onBusyChange={onBusyChange} />
      </Suspense>
    );
  }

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

  if (state.messages.length && chatting) {
    return (
      <div className="workspace workspace--chat" data-testid="workspace">
        <div className="workspace__scroll">
          <ChatThread messages={state.messages} session={session} />
          <div className="workspace__deadlines">{deadlines}</div>
        </div>
        <div className="workspace__dock">
          <Composer text={text} setText={setText} busy={busy} enabled onSend={send} onStop={() => session.cancelAll()} attachments={attachments} rows={2} />
        </div>
      </div>
    );
  }

  return (
    <div className="workspace" data-testid="workspace">
      <div className="workspace__hero">
        <h1 className="workspace__title">Bugün hangi hukuki konuda yardımcı olayım?</h1>
        {modeTabs}
        <Composer text={text} setText={setText} busy={busy} enabled={chatting} onSend={send} onStop={() => session.cancelAll()} attachments={attachments} />
        {chatting && <CaseFileSelector />}
        <p className="workspace__notice">Yapay zeka hata yapabilir, kaynağından doğrulayın.</p>
        {assistantMode === "digest" && (
          <p className="workspace__notice workspace__notice--mode" data-testid="digest-mode-notice">
            Bu kurulumda dil modeli ayarlı değil: sorularınıza yazılı cevap yerine sorunuzla en ilgili kanun maddeleri ve kararlar
            listelenir; her biri tek tıkla açılır.
          </p>
        )}
        {deadlines}
      </div>
    </div>
  );
}
