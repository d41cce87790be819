// The messages of a conversation: the lawyer's questions, and answers as they stream with their
// stages, cards, errors and follow-on actions.
import { useEffect, useRef } from "react";
import { parseQuestions, stripQuestions } from "../../engine/conversation";
import { AnswerView } from "../answer/AnswerView";
import { CalendarCard, QuestionsCard } from "../answer/AnswerCards";
import { decisionLabel } from "../answer/decisionLabel";
import type { ChatMessage, ChatSession } from "./chatSession";

function Stages({ message }: { message: ChatMessage }) {
  const stages = message.stages ?? [];
  if (message.status !== "streaming" || !stages.length) return null;
  return (
    <ul className="stages" aria-label="Aşamalar">
      {stages.map((stage) => (
        <li key={stage.key} className={`stage stage--${stage.status ?? "active"}`}>
          <span className="stage__mark" aria-hidden="true" />
          <span>{stage.label ?? stage.key}</span>
          {stage.detail && <span className="stage__detail">{stage.detail}</span>}
        </li>
      ))}
    </ul>
  );
}

function ResearchPlan({ message }: { message: ChatMessage }) {
  if (!message.researchPlan?.length) return null;
  const reached = message.researchStep ?? 0;
  return (
    <ol className="research-plan">
      {message.researchPlan.map((title, i) => (
        <li key={i} className={i < reached ? "research-plan__done" : i === reached && message.status === "streaming" ? "research-plan__now" : ""}>
          {title}
        </li>
      ))}
    </ol>
  );
}

/** A suggestion as the server words it: a string, or an object carrying its text. */
function suggestionText(item: unknown): string {
  if (typeof item === "string") return item.trim();
  if (item && typeof item === "object") {
    const { text, soru, label } = item as { text?: unknown; soru?: unknown; label?: unknown };
    const found = [text, soru, label].find((value) => typeof value === "string");
    return typeof found === "string" ? found.trim() : "";
  }
  return "";
}

/** The server's follow-up suggestions under the latest answer, shown as worded; one asks it. */
function Suggestions({ items, onAsk }: { items?: unknown[]; onAsk: (text: string) => void }) {
  const texts = [...new Set((items ?? []).map(suggestionText).filter(Boolean))];
  if (!texts.length) return null;
  return (
    <div className="turn__suggestions" aria-label="Önerilen sorular" role="group">
      {texts.map((text) => (
        <button key={text} type="button" className="chip-button" onClick={() => onAsk(text)}>
          {text}
        </button>
      ))}
    </div>
  );
}

const variantLabel: Record<string, string> = { counter: "Karşı argüman", research: "Derin araştırma" };

function Answer({ message, session, latest }: { message: ChatMessage; session: ChatSession; latest: boolean }) {
  const streaming = message.status === "streaming";
  const shown = stripQuestions(message.text);
  const questions = !streaming && !message.variant && message.status === "done" ? parseQuestions(message.text) : [];
  const plain = !message.variant && message.status === "done" && shown.trim().length > 0;
  return (
    <article className={`turn turn--answer${message.variant ? ` turn--${message.variant}` : ""}`} data-status={message.status} data-testid="answer-turn">
      {message.variant && <span className="turn__variant">{variantLabel[message.variant] ?? message.variant}</span>}
      <Stages message={message} />
      <ResearchPlan message={message} />
      {(shown || streaming || message.status === "done") && (
        <AnswerView text={shown} streaming={streaming} sources={message.sources}>
          {message.takvimKaydi && <CalendarCard entry={message.takvimKaydi} />}
          {!!message.counterDecisions?.length && (
            <ul className="counter-decisions">
              {message.counterDecisions.map((decision, i) => (
                <li key={i}>{decisionLabel((decision ?? {}) as Record<string, unknown>) || "Karar"}</li>
              ))}
            </ul>
          )}
          {questions.length > 0 && (
            <QuestionsCard questions={questions} answered={!!message.questionsAnswered || !latest} onSend={(text) => void session.answerQuestions(message.id, text)} />
          )}
        </AnswerView>
      )}
      {message.status === "error" && message.error && (
        <div className="turn__error" role="alert">
          <span>{message.error}</span>
          {!message.variant && (
            <button type="button" className="link-button" onClick={() => void session.regenerate(message.id)}>
              Tekrar dene
            </button>
          )}
        </div>
      )}
      {plain && latest && <Suggestions items={message.suggestions} onAsk={(text) => void session.followUp(text)} />}
      {plain && latest && (
        <div className="turn__actions">
          <button type="button" className="button button--ghost" onClick={() => void session.submitCounter(message.id)}>
            Karşı argüman
          </button>
          <button type="button" className="button button--ghost" onClick={() => void session.submitResearch(message.id)}>
            Derin araştırma
          </button>
        </div>
      )}
    </article>
  );
}

export function ChatThread({ messages, session }: { messages: ChatMessage[]; session: ChatSession }) {
  const end = useRef<HTMLDivElement>(null);
  const lastText = messages.at(-1)?.text.length ?? 0;
  useEffect(() => {
    // Newer engines return a promise from scrollIntoView; an effect must return nothing.
    void end.current?.scrollIntoView?.({ block: "end" });
  }, [messages.length, lastText]);
  const lastAnswer = [...messages].reverse().find((message) => message.kind === "assistant")?.id;
  return (
    <div className="thread" data-testid="thread">
      {messages.map((message) =>
        message.kind === "user" ? (
          <div key={message.id} className="turn turn--question" data-testid="question-turn">
            <p className="turn__bubble">{message.text}</p>
            {!!message.ekler?.length && <span className="turn__attachments">{message.ekler.join(", ")}</span>}
          </div>
        ) : (
          <Answer key={message.id} message={message} session={session} latest={message.id === lastAnswer} />
        ),
      )}
      <div ref={end} />
    </div>
  );
}
