import type { User } from "@supabase/supabase-js";

export type GateState = "checking" | "anon" | "unverified" | "authed";

export function gateStateOf(user: User | null | undefined): Exclude<GateState, "checking"> {
  if (!user || user.is_anonymous || !user.email) return "anon";
  if (!user.email_confirmed_at) return "unverified";
  return "authed";
}
