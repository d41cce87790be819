// The Gazette alerts of the signed-in user for a look-back period: shown from the cache at once,
// refreshed in the background, reloaded when the user changes.
import { useCallback, useEffect, useState } from "react";
import { backend } from "../../core/backend/client";
import { cachedAlerts, clearAlertCache, dismissAlert, loadAlerts, restoreAlerts, subscribeAlerts, type RgAlert } from "./rgAlerts";

export function useRgAlerts({ lookbackDays = 60, limit = 20 }: { lookbackDays?: number; limit?: number } = {}) {
  const key = `${lookbackDays}|${limit}`;
  const [uid, setUid] = useState<string | null>(null);
  const [alerts, setAlerts] = useState<RgAlert[]>([]);
  const [dismissedCount, setDismissedCount] = useState(0);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    void backend.auth.getSession().then(({ data }) => setUid(data.session?.user.id ?? null));
    const { data } = backend.auth.onAuthStateChange((event, session) => {
      if (event === "SIGNED_IN" || event === "SIGNED_OUT" || event === "USER_UPDATED") clearAlertCache();
      setUid(session?.user.id ?? null);
    });
    return () => data.subscription.unsubscribe();
  }, []);

  const show = useCallback(() => {
    if (!uid) return;
    const cached = cachedAlerts(uid, key);
    if (cached) {
      setAlerts(cached.alerts);
      setDismissedCount(cached.dismissedItemIds.length);
    }
  }, [uid, key]);

  useEffect(() => {
    if (!uid) return;
    show();
    const unsubscribe = subscribeAlerts(show);
    setLoading(true);
    loadAlerts(uid, lookbackDays, limit)
      .catch((error: unknown) => console.warn("rg alerts yüklenemedi:", error))
      .finally(() => setLoading(false));
    return unsubscribe;
  }, [uid, key, lookbackDays, limit, show]);

  const dismiss = useCallback((itemId: string) => uid && void dismissAlert(uid, itemId), [uid]);
  const restore = useCallback(async () => {
    if (!uid) return;
    await restoreAlerts(uid, key);
    setLoading(true);
    await loadAlerts(uid, lookbackDays, limit).catch((error: unknown) => console.warn("rg alerts yüklenemedi:", error));
    setLoading(false);
  }, [uid, key, lookbackDays, limit]);

  return { alerts, loading, dismiss, dismissedCount, restore };
}
