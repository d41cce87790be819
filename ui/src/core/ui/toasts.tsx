// Toasts: short messages that stack and leave on their own.
import { useSyncExternalStore } from "react";

export type ToastKind = "warn" | "success";
export type ToastPosition = "bottom" | "center";

interface Toast {
  id: number;
  message: string;
  kind: ToastKind;
  position: ToastPosition;
}

let toasts: Toast[] = [];
let nextId = 1;
const listeners = new Set<() => void>();
const publish = () => listeners.forEach((listener) => listener());

export function showToast(
  message: string,
  { durationMs = 3600, kind = "warn", position = "bottom" }: { durationMs?: number; kind?: ToastKind; position?: ToastPosition } = {},
): void {
  const toast: Toast = { id: nextId++, message, kind, position };
  toasts = [...toasts, toast];
  publish();
  setTimeout(() => {
    toasts = toasts.filter((t) => t.id !== toast.id);
    publish();
  }, durationMs);
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function ToastHost() {
  const current = useSyncExternalStore(subscribe, () => toasts);
  return (
    <>
      {(["bottom", "center"] as const).map((position) => (
        <div key={position} className={`toast-stack toast-stack--${position}`} role="status" aria-live="polite">
          {current
            .filter((toast) => toast.position === position)
            .map((toast) => (
              <div key={toast.id} className={`toast toast--${toast.kind}`}>
                {toast.message}
              </div>
            ))}
        </div>
      ))}
    </>
  );
}
