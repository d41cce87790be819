// What the interface does with the codes of a server error record: a refreshed session for
// `login_required`, the office-role dialog for `role`; `banned` is already being signed out.
import { useSyncExternalStore } from "react";
import { officeRoleTexts, type OfficeRoleKind } from "../session/messages";
import { Modal } from "../ui/Modal";
import { showToast } from "../ui/toasts";
import { backend } from "./client";
import type { ServerCode } from "./serverError";
import { logClientEvent } from "./telemetry";

export type RoleKind = OfficeRoleKind;

let openKind: RoleKind | null = null;
const listeners = new Set<() => void>();
const publish = () => listeners.forEach((listener) => listener());

export function openRoleDialog(kind: RoleKind): void {
  openKind = kind;
  publish();
}

export function RoleDialogHost() {
  const kind = useSyncExternalStore(
    (listener) => (listeners.add(listener), () => listeners.delete(listener)),
    () => openKind,
  );
  if (kind === null) return null;
  const close = () => {
    openKind = null;
    publish();
  };
  const text = officeRoleTexts(kind);
  return (
    <Modal title={text.title} onClose={close}>
      <p className="modal__text">{text.body}</p>
      <div className="modal__actions">
        <button className="button button--primary" onClick={close} autoFocus>
          Anladım
        </button>
      </div>
    </Modal>
  );
}

/** Handles the code of a server error record; true when the caller shows nothing of its own. */
export function handleServerCode(code: ServerCode | string | undefined, context: { kind?: RoleKind; feature?: string } = {}): boolean {
  if (!code) return false;
  if (code === "banned") return true;
  if (code === "login_required") {
    void logClientEvent("oturum_yenile", { feature: context.feature ?? context.kind }, { dedupeKey: "oturum_yenile", windowMs: 30_000 });
    void backend.auth.refreshSession().catch(() => {});
    showToast("Oturumunuz yenilendi, lütfen işlemi tekrar deneyin.");
    return true;
  }
  if (code === "role") {
    openRoleDialog(context.kind ?? "");
    return true;
  }
  return false;
}
