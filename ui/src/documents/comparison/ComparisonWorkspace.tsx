// The "karsilastir" mode of the workspace: an old and a new document are picked (or dropped on the
// window), read through intake, compared on the device and stored as a conversation; a stored one
// opens straight into its view. Nothing of the documents leaves the machine except the stored row.
import { type ReactNode, useCallback, useEffect, useRef, useState } from "react";
import { CentredSpinner } from "../../core/ui/Spinner";
import { showToast } from "../../core/ui/toasts";
import { loadEngine } from "../../engine";
import { comparisonClauseLimit, compareTexts, type ComparisonResult } from "../../engine/comparison";
import { extractFile } from "../intake/extract";
import { ComparisonView } from "./ComparisonView";
import { accept, readingDetail, resultDetail, stepPauseMs, texts } from "./steps";
import { messages, readComparison, saveComparison, storeComparison, type StoredComparison } from "./storedComparison";
import "./comparison.css";

export interface ComparisonWorkspaceProps {
  /** The mode tabs of the workspace, shown on the landing. */
  modeTabs: ReactNode;
  /** A stored comparison to reopen. */
  conversationId?: string | null;
  onConversationCreated?: (id: string) => void;
  onListsChanged?: () => void;
  onBusyChange?: (busy: boolean) => void;
}

interface Step {
  label: string;
  status: "active" | "done";
  detail: string[];
}

interface Shown {
  stored: StoredComparison;
  result: ComparisonResult;
}

const pause = () => new Promise((resolve) => setTimeout(resolve, stepPauseMs));
const errorText = (error: unknown) => (error instanceof Error && error.message ? error.message : messages.failed);

function Picker({ label, file, onPick, onClear }: { label: string; file: File | null; onPick: (file: File) => void; onClear: () => void }) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <div className={`cmp-picker${file ? " cmp-picker--chosen" : ""}`} data-testid={`picker-${label}`}>
      <span className="cmp-picker__label">{label}</span>
      {file ? (
        <span className="cmp-picker__file">
          <span className="cmp-picker__name">{file.name}</span>
          <button type="button" className="link-button" onClick={onClear}>
            {texts.remove}
          </button>
        </span>
      ) : (
        <button type="button" className="cmp-picker__choose" onClick={() => input.current?.click()}>
          <span className="cmp-picker__title">{texts.pick}</span>
          <span className="cmp-picker__hint">{texts.pickHint}</span>
        </button>
      )}
      <input
        ref={input}
        type="file"
        hidden
        accept={accept}
        aria-label={label}
        onChange={(event) => {
          const chosen = event.target.files?.[0];
          if (chosen) onPick(chosen);
          event.target.value = "";
        }}
      />
    </div>
  );
}

function Steps({ steps }: { steps: Step[] }) {
  return (
    <ul className="stages cmp-steps" aria-label={texts.working}>
      {steps.map((step) => (
        <li key={step.label} className={`stage stage--${step.status}`}>
          <span className="stage__mark" aria-hidden="true" />
          <span>{step.label}</span>
          {step.detail.map((line, i) => (
            <span key={i} className="stage__detail">
              {line}
            </span>
          ))}
        </li>
      ))}
    </ul>
  );
}

export function ComparisonWorkspace({ modeTabs, conversationId, onConversationCreated, onListsChanged, onBusyChange }: ComparisonWorkspaceProps) {
  const [oldFile, setOldFile] = useState<File | null>(null);
  const [newFile, setNewFile] = useState<File | null>(null);
  const [steps, setSteps] = useState<Step[] | null>(null);
  const [error, setError] = useState("");
  const [shown, setShown] = useState<Shown | null>(null);
  const [chatId, setChatId] = useState<string | null>(conversationId ?? null);
  const [saving, setSaving] = useState(false);
  const [opening, setOpening] = useState(!!conversationId);
  const live = useRef(true);
  useEffect(() => () => void (live.current = false), []);

  const show = useCallback((stored: StoredComparison) => {
    setShown({ stored, result: compareTexts(stored.oldText, stored.newText) });
  }, []);

  // A stored comparison: its two texts come back and the rows are computed again.
  useEffect(() => {
    if (!conversationId) return;
    void (async () => {
      try {
        const stored = await readComparison(conversationId);
        await loadEngine();
        if (live.current) show(stored);
      } catch (failure) {
        if (live.current) setError(errorText(failure));
      } finally {
        if (live.current) setOpening(false);
      }
    })();
  }, [conversationId, show]);

  useEffect(() => {
    onBusyChange?.(!!steps || !!shown);
  }, [steps, shown, onBusyChange]);

  // Files dropped on the window fill the empty pickers, the old one first.
  const slots = useRef({ oldFile, newFile });
  slots.current = { oldFile, newFile };
  useEffect(() => {
    if (steps || shown || opening) return;
    const over = (event: DragEvent) => {
      if (event.dataTransfer?.types.includes("Files")) event.preventDefault();
    };
    const drop = (event: DragEvent) => {
      const files = Array.from(event.dataTransfer?.files ?? []);
      if (!files.length) return;
      event.preventDefault();
      let { oldFile: first, newFile: second } = slots.current;
      for (const file of files) {
        if (!first) first = file;
        else if (!second) second = file;
      }
      setOldFile(first);
      setNewFile(second);
    };
    window.addEventListener("dragover", over);
    window.addEventListener("drop", drop);
    return () => {
      window.removeEventListener("dragover", over);
      window.removeEventListener("drop", drop);
    };
  }, [steps, shown, opening]);

  const run = async () => {
    if (!oldFile || !newFile) return;
    setError("");
    const progress: Step[] = [];
    const step = (label: string) => {
      progress.push({ label, status: "active", detail: [] });
      setSteps([...progress]);
    };
    const finish = (detail: string[]) => {
      progress[progress.length - 1] = { ...progress[progress.length - 1], status: "done", detail };
      setSteps([...progress]);
    };
    try {
      step(texts.readingOld);
      const oldDocument = await extractFile(oldFile);
      finish(readingDetail(oldDocument));
      await pause();
      step(texts.readingNew);
      const newDocument = await extractFile(newFile);
      finish(readingDetail(newDocument));
      await pause();
      if (!oldDocument.text.trim() && !newDocument.text.trim()) throw new Error(texts.bothBlank);
      step(texts.computing);
      const result = compareTexts(oldDocument.text, newDocument.text);
      finish(resultDetail(result.summary));
      await pause();
      if (!live.current) return;
      const stored: StoredComparison = {
        oldName: oldFile.name,
        newName: newFile.name,
        oldText: oldDocument.text,
        newText: newDocument.text,
        summary: result.summary,
        savedComparison: false,
      };
      setShown({ stored, result });
      setSteps(null);
      try {
        const id = await storeComparison(stored);
        if (!live.current) return;
        setChatId(id);
        onConversationCreated?.(id);
        onListsChanged?.();
      } catch (failure) {
        console.warn("[karsilastir] kayıt yazılamadı", errorText(failure));
      }
    } catch (failure) {
      if (!live.current) return;
      setSteps(null);
      setError(errorText(failure));
    }
  };

  const save = async () => {
    if (!shown) return;
    setSaving(true);
    try {
      let id = chatId;
      if (!id) {
        id = await storeComparison(shown.stored);
        setChatId(id);
        onConversationCreated?.(id);
      }
      await saveComparison(id, shown.stored);
      if (!live.current) return;
      setShown({ ...shown, stored: { ...shown.stored, savedComparison: true } });
      onListsChanged?.();
    } catch (failure) {
      showToast(errorText(failure));
    } finally {
      if (live.current) setSaving(false);
    }
  };

  if (opening) return <CentredSpinner />;

  if (shown) {
    return (
      <div className="workspace workspace--comparison" data-testid="workspace" data-mode="karsilastir">
        <ComparisonView
          oldName={shown.stored.oldName}
          newName={shown.stored.newName}
          oldBlank={!shown.stored.oldText.trim()}
          newBlank={!shown.stored.newText.trim()}
          result={shown.result}
          clauseLimit={comparisonClauseLimit()}
          saved={shown.stored.savedComparison}
          saving={saving}
          onSave={() => void save()}
        />
      </div>
    );
  }

  if (conversationId && error) {
    return (
      <div className="workspace" data-testid="workspace" data-mode="karsilastir">
        <p className="notice notice--error" role="alert">
          {error}
        </p>
      </div>
    );
  }

  return (
    <div className="workspace" data-testid="workspace" data-mode="karsilastir">
      <div className="workspace__hero">
        <h1 className="workspace__title">Bugün hangi hukuki konuda yardımcı olayım?</h1>
        {modeTabs}
        {steps ? (
          <div className="cmp-progress">
            <p className="cmp-progress__title">
              <span className="spinner spinner--small" /> {texts.working}
            </p>
            <Steps steps={steps} />
          </div>
        ) : (
          <div className="cmp-landing">
            <div className="cmp-landing__pickers">
              <Picker label={texts.oldLabel} file={oldFile} onPick={setOldFile} onClear={() => setOldFile(null)} />
              <Picker label={texts.newLabel} file={newFile} onPick={setNewFile} onClear={() => setNewFile(null)} />
            </div>
            <button type="button" className="button button--primary cmp-landing__start" disabled={!oldFile || !newFile} onClick={() => void run()}>
              {texts.start}
            </button>
            {error && (
              <p className="notice notice--error" role="alert">
                {error}
              </p>
            )}
          </div>
        )}
        <p className="workspace__notice">Belgeler bu cihazda karşılaştırılır; metinleri hiçbir yere gönderilmez.</p>
      </div>
    </div>
  );
}
