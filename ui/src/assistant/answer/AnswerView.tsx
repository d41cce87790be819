// Draws an answer from the engine's display tree. Model text only ever becomes React text nodes:
// never markup.
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { renderAnswer, type AnswerBlock, type AnswerSource, type DecisionCitation, type InlineNode, type StatuteNode } from "../../engine/answer";
import { StatutePreview } from "../legislation/StatutePreview";
import { decisionFacts, decisionLabel } from "./decisionLabel";
import "./answer.css";

export const aiNotice = "Yapay zeka hata yapabilir, kaynağından doğrulayın.";

export interface AnswerViewProps {
  text: string;
  streaming: boolean;
  citations?: DecisionCitation[];
  sources?: AnswerSource[];
  onOpenDecision?: (decisionId: string) => void;
  /** Cards and actions drawn between the text and the notice. */
  children?: ReactNode;
}

// A calm palette; each law code keeps its colour everywhere.
const chipColours = ["#1f4e79", "#2e6b3f", "#8a4b08", "#6b2c70", "#a4262c", "#0f6b6b", "#5a5f16", "#37474f"];
export function codeColour(code: string): string {
  let hash = 0;
  for (const unit of code) hash = (hash * 31 + (unit.codePointAt(0) ?? 0)) >>> 0;
  return chipColours[hash % chipColours.length];
}

function StatuteChip({ node }: { node: StatuteNode }) {
  const [open, setOpen] = useState(false);
  return (
    <span className="statute">
      <button type="button" className="statute__chip" title={node.title} aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="statute__dot" style={{ background: codeColour(node.code) }} aria-hidden="true" />
        {node.label}
      </button>
      {open && (
        <span className="statute__pop" role="dialog" aria-label={node.label}>
          <StatutePreview lawCode={node.code} article={node.article} label={node.label} lawName={node.name} />
        </span>
      )}
    </span>
  );
}

function SourceCard({ source }: { source: AnswerSource }) {
  const facts = decisionFacts(source);
  return (
    <span className="source-card" role="tooltip">
      <span className="source-card__court">{[facts.court, facts.chamber].filter(Boolean).join(" · ") || "Karar"}</span>
      {(facts.caseNumber || facts.decisionNumber) && (
        <span className="source-card__numbers">
          {facts.caseNumber && `E. ${facts.caseNumber}`}
          {facts.caseNumber && facts.decisionNumber && " · "}
          {facts.decisionNumber && `K. ${facts.decisionNumber}`}
        </span>
      )}
      {facts.date && <span className="source-card__date">{facts.date}</span>}
      {facts.summary && <span className="source-card__summary">{facts.summary.length > 320 ? `${facts.summary.slice(0, 320)}…` : facts.summary}</span>}
    </span>
  );
}

function SourceMarker({ marker, source, title }: { marker: string; source: AnswerSource; title: string }) {
  const [hover, setHover] = useState(false);
  const [pinned, setPinned] = useState(false);
  const box = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    if (!pinned) return;
    const away = (event: MouseEvent) => !box.current?.contains(event.target as Node) && setPinned(false);
    document.addEventListener("mousedown", away);
    return () => document.removeEventListener("mousedown", away);
  }, [pinned]);
  return (
    <span className="cite" ref={box} onMouseEnter={() => setHover(true)} onMouseLeave={() => setHover(false)}>
      <button type="button" className={`cite__button${pinned ? " cite__button--pinned" : ""}`} title={title} aria-pressed={pinned} onClick={() => setPinned(!pinned)}>
        {marker}
      </button>
      {(hover || pinned) && <SourceCard source={source} />}
    </span>
  );
}

function Inline({ nodes, onOpenDecision }: { nodes: InlineNode[]; onOpenDecision?: (id: string) => void }) {
  return (
    <>
      {nodes.map((node, i) => {
        switch (node.type) {
          case "text":
            return <span key={i}>{node.text}</span>;
          case "bold":
            return (
              <strong key={i}>
                <Inline nodes={node.children} onOpenDecision={onOpenDecision} />
              </strong>
            );
          case "statute":
            return <StatuteChip key={i} node={node} />;
          case "citation":
            return (
              <button key={i} type="button" className="cite__button" title={node.title} onClick={() => onOpenDecision?.(node.decisionId)}>
                {node.marker}
              </button>
            );
          case "source":
            return <SourceMarker key={i} marker={node.marker} source={node.source} title={node.title} />;
          case "marker":
            return (
              <span key={i} className="cite__badge">
                {node.text}
              </span>
            );
        }
      })}
    </>
  );
}

function Block({ block, last, streaming, onOpenDecision }: { block: AnswerBlock; last: boolean; streaming: boolean; onOpenDecision?: (id: string) => void }) {
  const spinner = last && streaming ? <span className="answer__spinner" role="progressbar" aria-label="Yanıt yazılıyor" /> : null;
  switch (block.type) {
    case "heading":
      return (
        <h3 className="answer__heading">
          <Inline nodes={block.children} onOpenDecision={onOpenDecision} />
          {spinner}
        </h3>
      );
    case "table":
      return (
        <>
          <div className="answer__table-wrap">
            <table className="answer__table">
              <thead>
                <tr>
                  {block.header.map((cell, i) => (
                    <th key={i}>
                      <Inline nodes={cell} onOpenDecision={onOpenDecision} />
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {block.rows.map((row, r) => (
                  <tr key={r}>
                    {block.header.map((_, c) => (
                      <td key={c}>
                        <Inline nodes={row[c] ?? []} onOpenDecision={onOpenDecision} />
                      </td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          {spinner}
        </>
      );
    case "list":
      return (
        <ul className="answer__list">
          {block.items.map((item, i) => (
            <li key={i}>
              <Inline nodes={item} onOpenDecision={onOpenDecision} />
              {i === block.items.length - 1 && spinner}
            </li>
          ))}
        </ul>
      );
    case "paragraph":
      return (
        <p className="answer__paragraph">
          {block.lines.map((line, i) => (
            <span key={i}>
              {i > 0 && <br />}
              <Inline nodes={line} onOpenDecision={onOpenDecision} />
            </span>
          ))}
          {spinner}
        </p>
      );
  }
}

function SourcesList({ sources }: { sources: AnswerSource[] }) {
  if (!sources.length) return null;
  return (
    <div className="answer__sources">
      <span className="answer__sources-title">Kaynaklar</span>
      <ul>
        {sources.map((source, i) => (
          <li key={source.marker || i} className="answer__source">
            {source.marker && <span className="cite__badge">{source.marker}</span>}
            <span>{decisionLabel(source) || "Karar"}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}

export function AnswerView({ text, streaming, citations, sources, onOpenDecision, children }: AnswerViewProps) {
  const rendered = useMemo(() => renderAnswer(text, { streaming, citations, sources }), [text, streaming, citations, sources]);
  return (
    <div className="answer" data-testid="answer">
      {rendered.blocks.map((block, i) => (
        <Block key={i} block={block} last={i === rendered.blocks.length - 1} streaming={streaming} onOpenDecision={onOpenDecision} />
      ))}
      {streaming && rendered.blocks.length === 0 && <span className="answer__spinner answer__spinner--alone" role="progressbar" aria-label="Yanıt yazılıyor" />}
      {!streaming && <SourcesList sources={rendered.sources} />}
      {children}
      <p className="answer__notice">{aiNotice}</p>
    </div>
  );
}
