// The comparison dialog: two versions of one text (a statute article's earlier and current text, a
// contract clause before and after) either as one flow of paragraphs ("akis") or as two blocks with
// the removed and the added parts marked ("iki-blok").
import { useMemo, useState } from "react";
import { Modal } from "../../core/ui/Modal";
import { comparisonClauseLimit, compareTexts, mergeWords, type ComparisonRow } from "../../engine/comparison";
import { cutNotice } from "./steps";
import { Words } from "./Words";
import "./comparison.css";

export type ComparisonDialogView = "akis" | "iki-blok";

export interface ComparisonDialogProps {
  title: string;
  subtitle?: string;
  oldText: string;
  newText: string;
  oldLabel: string;
  newLabel: string;
  notice?: string;
  view?: ComparisonDialogView;
  /** The official explanation of the change, shown above the two blocks. */
  explanation?: string;
  onClose: () => void;
}

function Flow({ rows, oldLabel, newLabel }: { rows: ComparisonRow[]; oldLabel: string; newLabel: string }) {
  return (
    <ol className="cmp-flow" data-testid="comparison-flow">
      {rows.map((row, i) => (
        <li key={i} className={`cmp-flow__row cmp-flow__row--${row.type}`}>
          {row.type === "equal" && row.newText}
          {row.type === "added" && (
            <>
              <span className="cmp-flow__tag">yalnız {newLabel}</span>
              <ins className="cmp-added">{row.newText}</ins>
            </>
          )}
          {row.type === "removed" && (
            <>
              <span className="cmp-flow__tag">yalnız {oldLabel}</span>
              <del className="cmp-removed">{row.oldText}</del>
            </>
          )}
          {row.type === "changed" && (
            <>
              <span className="cmp-flow__tag">değişen</span>
              <Words words={mergeWords(row.oldWords ?? [], row.newWords ?? [])} />
            </>
          )}
        </li>
      ))}
    </ol>
  );
}

// One side of the two blocks: its paragraphs in order, the parts only it has marked.
function Block({ rows, side }: { rows: ComparisonRow[]; side: "old" | "new" }) {
  const only = side === "old" ? "removed" : "added";
  return (
    <div className="cmp-block" data-testid={`comparison-block-${side}`}>
      <p className="cmp-block__title">{side === "old" ? "işaretli kısımlar çıkarıldı" : "işaretli kısımlar eklendi"}</p>
      <div className="cmp-block__text">
        {rows
          .filter((row) => row.type !== (side === "old" ? "added" : "removed"))
          .map((row, i) => (
            <p key={i} className="cmp-flow__row">
              {row.type === "equal" && (side === "old" ? row.oldText : row.newText)}
              {row.type === only &&
                (side === "old" ? <del className="cmp-removed">{row.oldText}</del> : <ins className="cmp-added">{row.newText}</ins>)}
              {row.type === "changed" && <Words words={(side === "old" ? row.oldWords : row.newWords) ?? []} />}
            </p>
          ))}
      </div>
    </div>
  );
}

export function ComparisonDialog({ title, subtitle, oldText, newText, oldLabel, newLabel, notice, view = "akis", explanation, onClose }: ComparisonDialogProps) {
  const result = useMemo(() => compareTexts(oldText, newText), [oldText, newText]);
  const [shownView, setShownView] = useState<ComparisonDialogView>(view);
  const { added, removed, changed } = result.summary;
  const same = added + removed + changed === 0;
  return (
    <Modal title={title} onClose={onClose} width={860}>
      <div className="cmp-dialog" data-testid="comparison-dialog" data-view={shownView}>
        {subtitle && <p className="cmp-dialog__subtitle">{subtitle}</p>}
        {notice && <p className="notice notice--info">{notice}</p>}
        {result.truncated && <p className="notice">{cutNotice(comparisonClauseLimit())}</p>}
        <div className="cmp-dialog__sides">
          {oldLabel} → {newLabel}
        </div>
        {same && !result.truncated ? (
          <p className="cmp-dialog__counts">Metinler aynı; kelime düzeyinde fark bulunamadı.</p>
        ) : (
          <p className="cmp-dialog__counts">
            <span>{changed} değişen paragraf</span>
            <span>
              {added} paragraf yalnız {newLabel} tarafında
            </span>
            <span>
              {removed} paragraf yalnız {oldLabel} tarafında
            </span>
          </p>
        )}
        <div className="cmp-dialog__views" role="tablist">
          <button type="button" role="tab" aria-selected={shownView === "akis"} className={`mode-tab${shownView === "akis" ? " mode-tab--active" : ""}`} onClick={() => setShownView("akis")}>
            Akış
          </button>
          <button type="button" role="tab" aria-selected={shownView === "iki-blok"} className={`mode-tab${shownView === "iki-blok" ? " mode-tab--active" : ""}`} onClick={() => setShownView("iki-blok")}>
            İki blok
          </button>
        </div>
        <div className="cmp-dialog__body">
          {shownView === "akis" ? (
            <Flow rows={result.rows} oldLabel={oldLabel} newLabel={newLabel} />
          ) : (
            <>
              {explanation && (
                <div className="cmp-explanation">
                  <strong>Resmî açıklama</strong>
                  <p className="cmp-block__text">{explanation}</p>
                </div>
              )}
              <Block rows={result.rows} side="old" />
              <Block rows={result.rows} side="new" />
            </>
          )}
        </div>
        <div>
          <button type="button" className="button button--ghost" onClick={onClose}>
            Kapat
          </button>
        </div>
      </div>
    </Modal>
  );
}
