// Google sign-in inside the desktop host: the authorisation URL opens in the system browser and the
// answer comes back as a `doravek://callback?code=…` deep link.
import { session } from "../../data/storage";
import { backend } from "../backend/client";
import { openInSystemBrowser } from "../hostAccess";
import { authMessage } from "./messages";

export const googlePendingKey = "doravek.google_bekliyor";

export async function startGoogleSignIn(): Promise<{ error?: string }> {
  try {
    const { data, error } = await backend.auth.signInWithOAuth({
      provider: "google",
      options: { redirectTo: "doravek://callback", skipBrowserRedirect: true },
    });
    if (error) return { error: authMessage(error.message, "Google girişi başlatılamadı, tekrar deneyin.") };
    if (!data?.url) return { error: "Google yönlendirme adresi alınamadı." };
    session.set(googlePendingKey, "1");
    await openInSystemBrowser(data.url);
    return {};
  } catch (thrown) {
    return { error: authMessage(thrown instanceof Error ? thrown.message : "", "Google girişi başlatılamadı, tekrar deneyin.") };
  }
}
