// One statute article as a lawyer reads it: which law, whether it is still in force, whether the
// Official Gazette has changed it since the stored text, its amendment history and earlier texts,
// the official page of the law and a star to keep it.
import { useEffect, useState } from "react";
import { ComparisonDialog } from "../../documents/comparison/ComparisonDialog";
import { fetchArticleHistory, portalLink, type ArticleHistory, type Statute, type StatuteVersion } from "./api";
import { changeWording, longDate } from "./labels";
import { OuterLink } from "./OuterLink";
import { isStatuteSaved, toggleStatuteStar, useSavedStatutes } from "./useSavedStatutes";

// The official explanation shown above a comparison: a note long enough to say something, not a
// bare Gazette reference.
const explanationMinLength = 60;

export function ArticlePane({ statute }: { statute: Statute }) {
  const [history, setHistory] = useState<ArticleHistory | null>(null);
  const saved = isStatuteSaved(useSavedStatutes(), statute.id);
  const [compared, setCompared] = useState<StatuteVersion | null>(null);
  useEffect(() => {
    let live = true;
    setHistory(null);
    void fetchArticleHistory(statute)
      .then((found) => live && setHistory(found))
      .catch(() => live && setHistory({ pending: [], amendments: [], versions: [] }));
    return () => {
      live = false;
    };
  }, [statute]);

  const repealed = statute.status === "mulga";
  const link = portalLink(statute.law_number);
  const shownVersions = history?.versions.filter((v) => normalised(v.text) !== normalised(statute.text)) ?? [];
  return (
    <article className="article-pane" data-testid="article-pane">
      <header className="article-pane__head">
        <div>
          <h2 className="article-pane__title">
            {statute.law_code} m. {statute.article_number}
            {repealed && <span className="article-pane__badge">Mülga</span>}
          </h2>
          <p className="article-pane__law">{statute.law_name}</p>
          {statute.title && <p className="article-pane__heading">{statute.title}</p>}
        </div>
        <button type="button" className="button button--ghost" onClick={() => void toggleStatuteStar(statute)} aria-pressed={saved}>
          {saved ? "Kayıtlardan çıkar" : "Maddeyi kaydet"}
        </button>
      </header>
      {repealed && <p className="notice">Bu madde yürürlükten kalkmış; metin tarihî bağlam için tutuluyor</p>}
      {history && history.pending.length > 0 ? (
        <div className="notice notice--warning" role="status">
          <strong>Resmî Gazete'de değişti, aşağıdaki metne henüz işlenmedi</strong>
          <p>
            Aşağıdaki metin {statute.metin_tarihi ? longDate(statute.metin_tarihi) : "eski"} tarihli resmî kaynaktan; değişiklikten önceki hâldir.
          </p>
          <ul>
            {history.pending.slice(0, 3).map((change) => (
              <li key={`${change.rg_date}-${change.title}`}>
                {longDate(change.rg_date)} tarihli Resmî Gazete · {change.title}
                {change.excerpt && <p className="article-pane__excerpt">{change.excerpt.replace(/\s+/g, " ")}</p>}
                {change.url && <OuterLink url={change.url}>Resmî Gazete'de açın</OuterLink>}
              </li>
            ))}
          </ul>
        </div>
      ) : (
        history && !repealed && (
          <p className="article-pane__source">Yürürlükteki metin{statute.metin_tarihi ? ` · ${longDate(statute.metin_tarihi)} tarihli resmî kaynak` : ""}</p>
        )
      )}
      <div className="article-pane__text">
        {statute.text.split("\n").map((line, i) => (
          <p key={i}>{line}</p>
        ))}
      </div>
      {history && history.amendments.length > 0 && (
        <section className="article-pane__section">
          <h3>Değişiklik tarihçesi</h3>
          <p className="article-pane__hint">Bu değişikliklerin hepsi yukarıdaki metne işlenmiştir.</p>
          <ul>
            {history.amendments.map((a, i) => (
              <li key={i}>
                {changeWording(a.change_kind)}
                {a.change_date ? ` · ${longDate(a.change_date)}` : ""}
                {a.amending_law_no && (
                  <>
                    {" · "}
                    {portalLink(a.amending_law_no) ? (
                      <OuterLink url={portalLink(a.amending_law_no) ?? ""}>{a.amending_law_no} sayılı Kanun</OuterLink>
                    ) : (
                      `${a.amending_law_no} sayılı Kanun`
                    )}
                  </>
                )}
              </li>
            ))}
          </ul>
        </section>
      )}
      {shownVersions.length > 0 && (
        <section className="article-pane__section">
          <h3>Önceki metinler</h3>
          {shownVersions.map((v) => (
            <details key={v.version_no}>
              <summary>{versionLabel(v)}</summary>
              <p className="article-pane__old">{v.text}</p>
              <button type="button" className="link-button" onClick={() => setCompared(v)}>
                Ne değişti?
              </button>
            </details>
          ))}
        </section>
      )}
      {link && (
        <p>
          <OuterLink url={link}>Mevzuat Bilgi Sistemi'nde açın</OuterLink>
        </p>
      )}
      {compared && (
        <ComparisonDialog
          title={`${statute.law_code} m. ${statute.article_number}: ne değişti?`}
          subtitle={statute.title ?? undefined}
          oldText={compared.text}
          newText={statute.text}
          oldLabel={versionLabel(compared)}
          newLabel="Yürürlükteki metin"
          view="iki-blok"
          explanation={history?.amendments.find((a) => a.raw && a.raw.length > explanationMinLength && !a.raw.startsWith("RG "))?.raw ?? undefined}
          onClose={() => setCompared(null)}
        />
      )}
    </article>
  );
}

const versionLabel = (v: StatuteVersion) => `Önceki metin${v.captured_at ? ` (${longDate(v.captured_at)} tarihine kadar)` : ""}`;

// Two texts are the same version when they differ only in bracketed numbers, white space,
// punctuation, quotes, dashes or letter case.
function normalised(text: string): string {
  return text
    .replace(/\[\d+\]/g, "")
    .replace(/[\s.,;:"'“”‘’()\-–—]/g, "")
    .replace(/I/g, "ı")
    .replace(/İ/g, "i")
    .toLowerCase();
}
