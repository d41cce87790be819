// The scan's trigger for a conversation's attached documents: each newly attached document worth
// scanning is scanned in the background (not in contract or comparison mode); the first result
// that finds deadlines, for a document still attached, becomes the card, and it stays.
import { useEffect, useRef, useState } from "react";
import type { Mode } from "../../core/shell/views";
import { worthScanning } from "../../engine/deadlines";
import { ScanResultCard } from "./ScanResultCard";
import { type ScanDocument, type ScanOptions, type ScanResult, scanDocumentDeadlines } from "./scan";

const unscannedModes: ReadonlySet<Mode> = new Set(["sozlesme", "karsilastir"]);

// An attached document is the same one as long as its name and time of intake are: marking it sent
// gives a new record, not a new document.
const documentKey = (document: ScanDocument) => `${document.name}\u0000${document.uploadedAt ?? ""}`;

/** `cleared` changing (the user took a document out) drops a showing card; later results may show. */
export function useDocumentDeadlineScan(documents: readonly ScanDocument[], mode: Mode, options: ScanOptions = {}, cleared = 0) {
  const [card, setCard] = useState<ScanResult | null>(null);
  const [scanning, setScanning] = useState(0);
  const started = useRef(new Set<string>());
  const attached = useRef(new Set<string>());
  const shown = useRef(false);
  const optionsRef = useRef(options);
  attached.current = new Set(documents.map(documentKey));
  optionsRef.current = options;

  useEffect(() => {
    shown.current = false;
    setCard(null);
  }, [cleared]);

  useEffect(() => {
    if (unscannedModes.has(mode)) return;
    for (const document of documents) {
      const key = documentKey(document);
      if (started.current.has(key) || !worthScanning(document)) continue;
      started.current.add(key);
      setScanning((n) => n + 1);
      scanDocumentDeadlines(document, optionsRef.current)
        .then((result) => {
          if (!result.found || shown.current || !attached.current.has(key)) return;
          shown.current = true;
          setCard(result);
        })
        .catch((error: unknown) => console.warn("[sureTara] tarama başarısız", error))
        .finally(() => setScanning((n) => n - 1));
    }
  }, [documents, mode]);

  return { card, scanning: scanning > 0 };
}

export function DocumentDeadlines({
  documents,
  mode,
  options,
  cleared,
}: {
  documents: readonly ScanDocument[];
  mode: Mode;
  options?: ScanOptions;
  /** Changes when the user removes a document: a showing card goes. */
  cleared?: number;
}) {
  const { card, scanning } = useDocumentDeadlineScan(documents, mode, options, cleared);
  return (
    <>
      {scanning && !card && (
        <p className="deadline-card__scanning" role="status">
          Belgedeki süreler taranıyor…
        </p>
      )}
      {card && <ScanResultCard result={card} today={options?.today} />}
    </>
  );
}
