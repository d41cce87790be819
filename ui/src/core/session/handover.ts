// A session handed over in the address fragment (`#velmira_session=1&access_token=…`), used when
// the service's web pages open the application for a signed-in user.
import { backend } from "../backend/client";

export async function takeSessionHandover(location: Location = window.location, history: History = window.history) {
  const fragment = new URLSearchParams(location.hash.replace(/^#/, ""));
  if (fragment.get("velmira_session") !== "1") return;
  const accessToken = fragment.get("access_token");
  const refreshToken = fragment.get("refresh_token");
  if (accessToken && refreshToken) {
    const timeout = new Promise<never>((_, reject) => setTimeout(() => reject(new Error("setsession-timeout")), 4000));
    try {
      await Promise.race([backend.auth.setSession({ access_token: accessToken, refresh_token: refreshToken }), timeout]);
    } catch (error) {
      console.warn("[boot] oturum devri başarısız", error instanceof Error ? error.message : error);
    }
  }
  const next = fragment.get("next") === "admin" ? "#admin" : "";
  history.replaceState(history.state, "", location.pathname + location.search + next);
}
