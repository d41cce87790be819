// The assistant workspace: the empty start with the modes and the composer, and, once a question
// is asked or a stored conversation opened, the conversation with its composer underneath.
import { useEffect, useState, useSyncExternalStore } from "react";
import { CentredSpinner } from "../../core/ui/Spinner";
import { modeLabels, type Mode } from "../../core/shell/views";
import { ChatSession } from "../chat/chatSession";
import { ChatThread } from "../chat/ChatThread";
import "../chat/chat.css";

const offeredModes: Mode[] = ["sohbet", "karar", "mevzuat", "dilekce", "sozlesme"];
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

function Composer({
  text,
  setText,
  busy,
  enabled,
  onSend,
  onStop,
  rows = 3,
}: {
  text: string;
  setText: (text: string) => void;
  busy: boolean;
  enabled: boolean;
  onSend: () => void;
  onStop: () => void;
  rows?: number;
}) {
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
      <div className="composer__bar">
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
      </div>
    </div>
  );
}

export function Workspace({ mode, onModeChange, initialText = "", conversationId, onConversationCreated, onListsChanged, onBusyChange }: WorkspaceProps) {
  const [session] = useState(() => new ChatSession({ onChatCreated: onConversationCreated, onListsChanged }));
  const state = useSyncExternalStore(session.subscribe, session.getState);
  const [text, setText] = useState(initialText);

  useEffect(() => {
    // The conversation this workspace just created is already on screen.
    if (conversationId && conversationId !== session.getState().chatId) void session.open(conversationId);
  }, [session, conversationId]);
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
        </div>
        <div className="workspace__dock">
          <Composer text={text} setText={setText} busy={busy} enabled onSend={send} onStop={() => session.cancelAll()} rows={2} />
        </div>
      </div>
    );
  }

  return (
    <div className="workspace" data-testid="workspace">
      <div className="workspace__hero">
        <h1 className="workspace__title">Bugün hangi hukuki konuda yardımcı olayım?</h1>
        <div className="mode-tabs" role="tablist">
          {offeredModes.map((m) => (
            <button key={m} role="tab" aria-selected={m === mode} className={`mode-tab${m === mode ? " mode-tab--active" : ""}`} onClick={() => onModeChange(m)}>
              {modeLabels[m]}
            </button>
          ))}
        </div>
        <Composer text={text} setText={setText} busy={busy} enabled={chatting} onSend={send} onStop={() => session.cancelAll()} />
        <p className="workspace__notice">Yapay zeka hata yapabilir, kaynağından doğrulayın.</p>
      </div>
    </div>
  );
}
