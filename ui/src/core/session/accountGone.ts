// Whether an answer of the authentication service means the account or its session is gone.
import type { AuthError } from "@supabase/supabase-js";

export function accountGone(error: Pick<AuthError, "message" | "status" | "name"> & { code?: string }): boolean {
  // The client library turns the service's 403 `session_not_found` into this error, dropping the
  // status; the session it names was valid a moment ago, so it counts as the service's answer.
  if (error.name === "AuthSessionMissingError") return true;
  const status = error.status ?? 0;
  if (![401, 403, 404].includes(status)) return false;
  const code = error.code ?? "";
  const message = (error.message ?? "").toLowerCase();
  return (
    ["user_banned", "user_not_found", "session_not_found"].includes(code) ||
    ["banned", "does not exist", "not found"].some((needle) => message.includes(needle))
  );
}
