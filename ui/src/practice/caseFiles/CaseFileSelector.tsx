// The workspace's case-file selector: the chosen case's context goes with each question (masked)
// and its AI use is logged; a sensitive case sends nothing and says so.
import { useEffect, useState } from "react";
import { listCaseFiles, type CaseFileListRow } from "./caseFilesApi";
import "./caseFiles.css";
import { caseContextSummary, getCurrentCase, selectWorkspaceCase, type CaseContext } from "./caseContext";

export function CaseFileSelector() {
  const [cases, setCases] = useState<CaseFileListRow[]>([]);
  const [selected, setSelected] = useState<string>(() => getCurrentCase() ?? "");
  const [context, setContext] = useState<CaseContext | null>(null);
  const [failure, setFailure] = useState("");
  useEffect(() => {
    listCaseFiles({ limit: 200 }).then(setCases, () => setCases([]));
  }, []);
  if (!cases.length && !selected) return null;
  const choose = async (id: string) => {
    setSelected(id);
    setFailure("");
    setContext(null);
    try {
      setContext(await selectWorkspaceCase(id || null));
    } catch (error) {
      setFailure(error instanceof Error ? error.message : "Dosya okunamadı.");
    }
  };
  return (
    <div className="case-selector">
      <label>
        <span>Müvekkil dosyası</span>
        <select className="field__input" value={selected} onChange={(e) => void choose(e.target.value)} aria-label="Müvekkil dosyası">
          <option value="">Dosya seçilmedi</option>
          {cases.map((c) => (
            <option key={c.id} value={c.id}>{c.name}</option>
          ))}
        </select>
      </label>
      {context?.sensitive && <p className="case-selector__note" role="status">Hassas dosya: bu dosyadan yapay zekâya hiçbir metin gönderilmez.</p>}
      {context && !context.sensitive && context.text && (
        <p className="case-selector__note" role="status">Sorularınıza dosya bilgisi eklenir ({caseContextSummary(context)}); kişi adları maskelenir.</p>
      )}
      {failure && <p className="case-selector__note case-selector__note--error" role="alert">{failure}</p>}
    </div>
  );
}
