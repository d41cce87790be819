// The scan's trigger for a conversation's attached documents: each newly attached document worth
// scanning is scanned in the background (not in contract or comparison mode); the first result
// that finds deadlines, for a document still attached, becomes the card, and it stays.
import { useEffect, useRef, useState } from "react";
import type { Mode } from "../../core/shell/views";
import { worthScanning } from "../../engine/deadlines";
import { ScanResultCard } from "./ScanResultCard";
import { type ScanDocument, type ScanOptions, type ScanResult, scanDocumentDeadlines } from "./scan";

const unscannedModes: ReadonlySet<Mode> = new Set(["sozlesme", "karsilastir"]);

export function useDocumentDeadlineScan(documents: readonly ScanDocument[], mode: Mode, options: ScanOptions = {}) {
  const [card, setCard] = useState<ScanResult | null>(null);
  const [scanning, setScanning] = useState(0);
  const started = useRef(new WeakSet<ScanDocument>());
  const attached = useRef(documents);
  const shown = useRef(false);
  const optionsRef = useRef(options);
  attached.current = documents;
  optionsRef.current = options;

  useEffect(() => {
    if (unscannedModes.has(mode)) return;
    for (const document of documents) {
      if (started.current.has(document) || !worthScanning(document)) continue;
      started.current.add(document);
      setScanning((n) => n + 1);
      scanDocumentDeadlines(document, optionsRef.current)
        .then((result) => {
          if (!result.found || shown.current || !attached.current.includes(document)) return;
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
}: {
  documents: readonly ScanDocument[];
  mode: Mode;
  options?: ScanOptions;
}) {
  const { card, scanning } = useDocumentDeadlineScan(documents, mode, options);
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
