// A verified recovery code signs the user in before the new password is chosen. While that step
// is open, the gate keeps the sign-in form on screen instead of opening the application.
import { useSyncExternalStore } from "react";

let choosingPassword = false;
const listeners = new Set<() => void>();

export function setChoosingPassword(value: boolean): void {
  if (choosingPassword === value) return;
  choosingPassword = value;
  listeners.forEach((listener) => listener());
}

export function useChoosingPassword(): boolean {
  return useSyncExternalStore(
    (listener) => (listeners.add(listener), () => listeners.delete(listener)),
    () => choosingPassword,
  );
}
