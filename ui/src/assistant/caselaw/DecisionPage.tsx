// The decision as a full page (the `kararSayfasi` view).
import { useEffect, useState } from "react";
import type { ScreenProps } from "../../core/shell/screens";
import { CentredSpinner } from "../../core/ui/Spinner";
import { fetchDecision, type Decision } from "./api";
import { DecisionPane } from "./DecisionPane";
import { decisionForPage, openDecisionPage } from "./openDecision";
import "./caselaw.css";

export default function DecisionPage({ onBackToWorkspace }: ScreenProps) {
  const [{ decision: given, id }] = useState(decisionForPage);
  const [decision, setDecision] = useState<Decision | null>(given?.court ? given : null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if ((decision && decision.id === id) || !id) return;
    fetchDecision(id)
      .then((d) => (d ? setDecision(d) : setError("Karar bulunamadı.")))
      .catch(() => setError("Karar yüklenemedi."));
  }, [id]); // eslint-disable-line react-hooks/exhaustive-deps
  return (
    <div className="decision-page" data-testid="decision-page">
      <button type="button" className="link-button" onClick={onBackToWorkspace}>
        ← Çalışma alanına dönün
      </button>
      {!id && <p className="notice">Açılacak karar seçilmedi.</p>}
      {error && <p className="notice notice--error">{error}</p>}
      {!decision && id && !error && <CentredSpinner />}
      {decision && <DecisionPane key={decision.id} decision={decision} where="full" onOpenDecision={(d) => (openDecisionPage(d), setDecision(null))} />}
    </div>
  );
}
