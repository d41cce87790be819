// One statute article as a full page (the `mevzuatSayfasi` view): the same reading as the pane.
import { useEffect, useState } from "react";
import type { ScreenProps } from "../../core/shell/screens";
import { CentredSpinner } from "../../core/ui/Spinner";
import { onWindowEvent } from "../../core/windowEvents";
import { fetchStatute, type Statute } from "./api";
import { ArticlePane } from "./ArticlePane";
import { statuteForPage } from "./openStatute";
import "./legislation.css";

export default function StatutePage({ onBackToWorkspace }: ScreenProps) {
  const [key, setKey] = useState(statuteForPage);
  const [statute, setStatute] = useState<Statute | null>(null);
  const [missing, setMissing] = useState(false);
  // Another article chosen while this page is open (from the sidebar) replaces it.
  useEffect(() => onWindowEvent("doravek:mevzuat-sayfasi", () => setKey(statuteForPage())), []);
  useEffect(() => {
    if (!key) return;
    setStatute(null);
    setMissing(false);
    void fetchStatute(key.lawCode, key.article).then((found) => (found ? setStatute(found) : setMissing(true)));
  }, [key]);
  return (
    <div className="statute-page" data-testid="statute-page">
      <button type="button" className="link-button" onClick={onBackToWorkspace}>
        ← Çalışma alanına dönün
      </button>
      {!key && <p className="notice">Açılacak madde seçilmedi.</p>}
      {key && missing && (
        <p className="notice notice--error">
          {key.lawCode} m. {key.article} bulunamadı.
        </p>
      )}
      {key && !statute && !missing && <CentredSpinner />}
      {statute && <ArticlePane statute={statute} />}
    </div>
  );
}
