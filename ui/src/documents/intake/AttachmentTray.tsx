// The attachment area of a workspace mode: chips of the unsent documents, the counter, the attach
// button with its picker, and files dropped anywhere on the window. The documents live with the
// caller (one list per mode); this component reads files into it through the attachment-set rules.
import { useCallback, useEffect, useRef, useState } from "react";
import { perMessageMaximum, type DocumentText, type WorkspaceMode } from "../../engine/intake";
import { addFilesToSet } from "./attachmentSet";
import {
  COMPOSER_KABUL,
  KIRPILDI,
  KIRPILDI_IPUCU,
  attachHint,
  chipDetail,
  counterText,
  maxHint,
} from "./attachmentView";
import { HATA } from "./messages";
import { type IntakeProgress, progressText } from "./ocr";

export interface AttachmentTrayProps {
  mode: WorkspaceMode;
  documents: DocumentText[];
  onDocumentsChange: (documents: DocumentText[]) => void;
  /** Newly read documents, for the deadline scan. */
  onAdded?: (documents: DocumentText[]) => void;
  /** A maximum the caller fixes; otherwise the mode's per-message maximum applies. */
  fixedMax?: number;
}

export function AttachmentTray({ mode, documents, onDocumentsChange, onAdded, fixedMax }: AttachmentTrayProps) {
  const [progress, setProgress] = useState<IntakeProgress | null>(null);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState("");
  const input = useRef<HTMLInputElement>(null);
  const latest = useRef({ documents, mode });
  latest.current = { documents, mode };
  const max = fixedMax ?? perMessageMaximum(mode);
  const unsent = documents.filter((d) => !d.gonderildi);

  const add = useCallback(
    async (files: File[]) => {
      if (!files.length) return;
      setBusy(true);
      setMessage("");
      try {
        const result = await addFilesToSet(latest.current.documents, files, latest.current.mode, {
          onProgress: (p) => setProgress(p),
        });
        onDocumentsChange(result.documents);
        if (result.added.length) onAdded?.(result.added);
        setMessage(result.message);
      } catch (error) {
        setMessage(error instanceof Error && error.message ? error.message : HATA.belgeOkunamadi);
      } finally {
        setProgress(null);
        setBusy(false);
      }
    },
    [onDocumentsChange, onAdded],
  );

  // Files dropped anywhere on the window go to the current mode.
  useEffect(() => {
    const over = (event: DragEvent) => {
      if (event.dataTransfer?.types.includes("Files")) event.preventDefault();
    };
    const drop = (event: DragEvent) => {
      if (!event.dataTransfer?.files.length) return;
      event.preventDefault();
      void add(Array.from(event.dataTransfer.files));
    };
    window.addEventListener("dragover", over);
    window.addEventListener("drop", drop);
    return () => {
      window.removeEventListener("dragover", over);
      window.removeEventListener("drop", drop);
    };
  }, [add]);

  const remove = (target: DocumentText) => {
    onDocumentsChange(documents.filter((d) => d !== target));
    setMessage("");
  };

  return (
    <div className="attachments" data-testid="attachments">
      {unsent.length > 0 && (
        <ul className="attachments__chips">
          {unsent.map((d) => (
            <li key={`${d.name}:${d.uploadedAt}`} className="attachment-chip" data-testid="attachment-chip">
              <span className="attachment-chip__name">{d.name}</span>
              <span className="attachment-chip__detail">{chipDetail(d)}</span>
              {d.truncated && (
                <span className="attachment-chip__tag" title={KIRPILDI_IPUCU}>
                  {KIRPILDI}
                </span>
              )}
              <button type="button" className="attachment-chip__remove" aria-label={`${d.name} kaldır`} onClick={() => remove(d)}>
                ×
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="attachments__bar">
        <button
          type="button"
          className="button"
          disabled={busy || unsent.length >= max}
          title={attachHint(max, fixedMax != null, unsent.length)}
          onClick={() => input.current?.click()}
        >
          Belge ekle
        </button>
        <span className="attachments__count" title={fixedMax != null ? maxHint(fixedMax) : undefined}>
          {counterText(unsent.length, fixedMax)}
        </span>
        {busy && <span className="attachments__progress">{progress ? progressText(progress) : progressText({ asama: "okuma" })}</span>}
        <input
          ref={input}
          type="file"
          hidden
          accept={COMPOSER_KABUL}
          multiple={max > 1}
          onChange={(event) => {
            const files = Array.from(event.target.files ?? []);
            event.target.value = "";
            void add(files);
          }}
        />
      </div>
      {message && (
        <p className="attachments__message" role="alert">
          {message}
        </p>
      )}
    </div>
  );
}
