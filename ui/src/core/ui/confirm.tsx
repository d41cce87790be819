// The confirmation dialog: `confirm({...})` resolves true or false.
import { useSyncExternalStore } from "react";
import { Modal } from "./Modal";

export interface ConfirmOptions {
  title: string;
  description?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  tone?: "default" | "danger";
}

interface Pending extends ConfirmOptions {
  resolve: (answer: boolean) => void;
}

let pending: Pending | null = null;
const listeners = new Set<() => void>();
const publish = () => listeners.forEach((listener) => listener());

export function confirm(options: ConfirmOptions): Promise<boolean> {
  pending?.resolve(false);
  return new Promise((resolve) => {
    pending = { ...options, resolve };
    publish();
  });
}

function answer(value: boolean) {
  const current = pending;
  pending = null;
  publish();
  current?.resolve(value);
}

export function ConfirmHost() {
  const current = useSyncExternalStore(
    (listener) => (listeners.add(listener), () => listeners.delete(listener)),
    () => pending,
  );
  if (!current) return null;
  return (
    <Modal title={current.title} onClose={() => answer(false)}>
      {current.description && <p className="modal__text">{current.description}</p>}
      <div className="modal__actions">
        <button className="button button--ghost" onClick={() => answer(false)}>
          {current.cancelLabel ?? "Vazgeç"}
        </button>
        <button
          className={`button ${current.tone === "danger" ? "button--danger" : "button--primary"}`}
          onClick={() => answer(true)}
          autoFocus
        >
          {current.confirmLabel ?? "Onayla"}
        </button>
      </div>
    </Modal>
  );
}
