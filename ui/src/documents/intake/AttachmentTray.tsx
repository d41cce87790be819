// The attachment area of a workspace mode: chips of the unsent documents, the counter, the attach
// button with its picker, and files dropped anywhere on the window. The documents live with the
// caller (one list per mode); this component reads files into it through the attachment-set rules.
import { type ReactNode, useCallback, useEffect, useRef, useState } from "react";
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
import "./attachments.css";

export interface AttachmentTrayProps {
  mode: WorkspaceMode;
  documents: DocumentText[];
  onDocumentsChange: (documents: DocumentText[]) => void;
  /** Newly read documents, for the deadline scan. */
  onAdded?: (documents: DocumentText[]) => void;
  /** The user took a document out (a showing deadline result goes with it). */
  onRemove?: () => void;
  /** A maximum the caller fixes; otherwise the mode's per-message maximum applies. */
  fixedMax?: number;
  /** The caller's own controls at the end of the bar (the send button). */
  actions?: ReactNode;
}

export function AttachmentTray({ mode, documents, onDocumentsChange, onAdded, onRemove, fixedMax, actions }: AttachmentTrayProps) {
  const [progress, setProgress] = useState<IntakeProgress | null>(null);
  const [busy, setBusy] = useState(false);
  const [dragging, setDragging] = useState(false);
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

  // Files dropped anywhere on the window go to the current mode. While files are dragged over the
  // window the tray is outlined, so the user sees where they will land.
  useEffect(() => {
    let leaveTimer: ReturnType<typeof setTimeout> | undefined;
    const over = (event: DragEvent) => {
      if (!event.dataTransfer?.types.includes("Files")) return;
      event.preventDefault();
      clearTimeout(leaveTimer);
      setDragging(true);
    };
    // dragleave fires for every child crossed; only a leave not followed by another dragover counts.
    const leave = () => {
      clearTimeout(leaveTimer);
      leaveTimer = setTimeout(() => setDragging(false), 80);
    };
    const drop = (event: DragEvent) => {
      clearTimeout(leaveTimer);
      setDragging(false);
      if (!event.dataTransfer?.files.length) return;
      event.preventDefault();
      void add(Array.from(event.dataTransfer.files));
    };
    window.addEventListener("dragover", over);
    window.addEventListener("dragleave", leave);
    window.addEventListener("drop", drop);
    return () => {
      clearTimeout(leaveTimer);
      window.removeEventListener("dragover", over);
      window.removeEventListener("dragleave", leave);
      window.removeEventListener("drop", drop);
    };
  }, [add]);

  const remove = (target: DocumentText) => {
    onDocumentsChange(documents.filter((d) => d !== target));
    setMessage("");
    onRemove?.();
  };

  return (
    <div className={`attachments${dragging ? " attachments--drop" : ""}`} data-testid="attachments" data-documents={documents.length}>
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
      {message && (
        <p className="attachments__message" role="alert">
          {message}
        </p>
      )}
      <div className="attachments__bar">
        <button
          type="button"
          className="attachments__add"
          aria-label="Belge ekle"
          disabled={busy || unsent.length >= max}
          title={attachHint(max, fixedMax != null, unsent.length)}
          onClick={() => input.current?.click()}
        >
          <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
            <path
              d="M16.5 6.5 8.3 14.7a2 2 0 0 0 2.8 2.8l8.5-8.5a4 4 0 0 0-5.6-5.6l-8.8 8.8a6 6 0 0 0 8.5 8.5l7.1-7.1"
              fill="none"
              stroke="currentColor"
              strokeWidth="1.8"
              strokeLinecap="round"
              strokeLinejoin="round"
            />
          </svg>
        </button>
        {(unsent.length > 0 || fixedMax != null) && (
          <span className="attachments__count" title={fixedMax != null ? maxHint(fixedMax) : undefined}>
            {counterText(unsent.length, fixedMax)}
          </span>
        )}
        {busy && (
          <span className="attachments__progress" role="status">
            {progress ? progressText(progress) : progressText({ asama: "okuma" })}
          </span>
        )}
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
        {actions && <div className="attachments__actions">{actions}</div>}
      </div>
    </div>
  );
}
