// The two documents side by side: each comparison row is one line of the two columns, the old text
// on the left (removals struck through in red), the new one on the right (additions in green).
import type { ComparisonResult } from "../../engine/comparison";
import { texts, cutIdentical, cutNotice } from "./steps";
import { Words } from "./Words";

export interface ComparisonViewProps {
  oldName: string;
  newName: string;
  oldBlank: boolean;
  newBlank: boolean;
  result: ComparisonResult;
  clauseLimit: number;
  saved: boolean;
  saving: boolean;
  onSave: () => void;
}

export function ComparisonView({ oldName, newName, oldBlank, newBlank, result, clauseLimit, saved, saving, onSave }: ComparisonViewProps) {
  const { added, removed, changed } = result.summary;
  const identical = added + removed + changed === 0;
  return (
    <section className="cmp" data-testid="comparison-view" aria-label={texts.title}>
      <header className="cmp__head">
        <h2 className="cmp__title">{texts.title}</h2>
        <span className="cmp__counter cmp__counter--added">+{added} eklenen</span>
        <span className="cmp__counter cmp__counter--removed">−{removed} çıkarılan</span>
        <span className="cmp__counter cmp__counter--changed">~{changed} değişen</span>
        <span className="cmp__spacer" />
        <button type="button" className="button button--primary" disabled={saved || saving} onClick={onSave}>
          {saved ? texts.saved : texts.save}
        </button>
      </header>
      {result.truncated && (
        <p className="notice" role="status">
          {cutNotice(clauseLimit)}
        </p>
      )}
      {identical && !oldBlank && !newBlank && (
        <p className="notice notice--success" role="status">
          {result.truncated ? cutIdentical(clauseLimit) : texts.identical}
        </p>
      )}
      <div className="cmp__columns">
        <div className="cmp__column-head">
          {oldName} · <span className="cmp__side">eski</span>
        </div>
        <div className="cmp__column-head">
          {newName} · <span className="cmp__side">yeni</span>
        </div>
        {(oldBlank || newBlank) && (
          <div className="cmp__row">
            <div className="cmp__cell cmp__cell--old cmp__empty">{oldBlank && texts.emptySide}</div>
            <div className="cmp__cell cmp__cell--new cmp__empty">{newBlank && texts.emptySide}</div>
          </div>
        )}
        {result.rows.map((row, i) => (
          <div key={i} className={`cmp__row cmp__row--${row.type}`} data-row={row.type}>
            <div className="cmp__cell cmp__cell--old">
              {row.type === "equal" && row.oldText}
              {row.type === "removed" && <del className="cmp-removed">{row.oldText}</del>}
              {row.type === "changed" && <Words words={row.oldWords ?? []} />}
            </div>
            <div className="cmp__cell cmp__cell--new">
              {row.type === "equal" && row.newText}
              {row.type === "added" && <ins className="cmp-added">{row.newText}</ins>}
              {row.type === "changed" && <Words words={row.newWords ?? []} />}
            </div>
          </div>
        ))}
      </div>
    </section>
  );
}
