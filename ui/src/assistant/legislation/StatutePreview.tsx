// The article behind an answer's statute chip: read once per code and number, shown in the chip's
// popover with the way to its full page.
import { useEffect, useState } from "react";
import { fetchStatute, type Statute } from "./api";
import { openStatutePage } from "./openStatute";
import "./legislation.css";

// A popover is a glance; the page holds the whole text.
const previewLength = 900;

export function StatutePreview({ lawCode, article, label, lawName }: { lawCode: string; article: string; label: string; lawName: string | null }) {
  const [statute, setStatute] = useState<Statute | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    void fetchStatute(lawCode, article).then((found) => live && setStatute(found));
    return () => {
      live = false;
    };
  }, [lawCode, article]);
  const text = statute?.text ?? "";
  return (
    <span className="statute-preview" data-testid="statute-preview">
      <strong>{statute?.law_name ?? lawName ?? lawCode}</strong>
      <span>
        {label}
        {statute?.title ? ` · ${statute.title}` : ""}
      </span>
      {statute === undefined && <span>Madde yükleniyor…</span>}
      {statute === null && <span>Bu madde kayıtlı mevzuatta bulunamadı.</span>}
      {statute && (
        <>
          {statute.status === "mulga" && <span className="article-pane__badge">Mülga</span>}
          <span className="statute-preview__text">{text.length > previewLength ? `${text.slice(0, previewLength)}…` : text}</span>
          <button type="button" className="link-button" onClick={() => openStatutePage({ lawCode: statute.law_code, article: statute.article_number })}>
            Maddeyi tam sayfada açın
          </button>
        </>
      )}
    </span>
  );
}
