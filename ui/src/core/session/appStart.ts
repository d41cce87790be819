// Telemetry run once when the signed-in frame first mounts, and the arrival report at boot.
import { local, session } from "../../data/storage";
import { backend } from "../backend/client";
import { logClientEvent } from "../backend/telemetry";
import { isDesktopHost } from "../hostAccess";
import { alreadyReported, arrivalReportedKey, normaliseSource, readArrival, recordArrival } from "./arrival";

const sidKey = "doravek.sid";
const sidStartKey = "doravek.sid.start";
const deviceKey = "doravek.did";

/** The interface-session id: 8 random base-36 characters, made on first use. */
export function interfaceSessionId(): string {
  let sid = session.get(sidKey);
  if (!sid) {
    const bytes = crypto.getRandomValues(new Uint8Array(8));
    sid = Array.from(bytes, (b) => (b % 36).toString(36)).join("");
    session.set(sidKey, sid);
  }
  return sid;
}

export function deviceId(): string {
  let id = local.get(deviceKey);
  if (!id) {
    id = crypto.randomUUID();
    local.set(deviceKey, id);
  }
  return id;
}

const screenClass = (width: number) => (width < 640 ? "xs" : width < 1024 ? "md" : width < 1440 ? "lg" : "xl");

export async function reportArrivalAtBoot(): Promise<void> {
  const campaign = recordArrival(window.location, document.referrer);
  if (!campaign || alreadyReported(campaign.source, campaign.medium)) return;
  session.set(arrivalReportedKey(campaign.source, campaign.medium), "1");
  await backend.rpc("reklam_gelis_kaydet", {
    p_kaynak: normaliseSource(campaign.source) ?? null,
    p_kanal: normaliseSource(campaign.medium) ?? null,
    p_kampanya: normaliseSource(campaign.campaign) ?? null,
    p_uygulama: "agent",
    p_sayfa: window.location.pathname.slice(0, 80),
    p_mobil: window.matchMedia("(max-width: 767px)").matches,
  });
}

export async function runAppStartTelemetry(): Promise<void> {
  const sid = interfaceSessionId();
  const arrival = readArrival();
  if (session.get(sidStartKey) !== sid) {
    session.set(sidStartKey, sid);
    void logClientEvent(
      "session_start",
      {
        app: "agent",
        sid,
        mobile: window.matchMedia("(max-width: 767px)").matches,
        pwa: window.matchMedia("(display-mode: standalone)").matches,
        desktop: isDesktopHost(),
        screen: screenClass(window.innerWidth),
        ref_host: arrival?.ref_host,
        utm_source: arrival?.utm_source,
        utm_medium: arrival?.utm_medium,
        utm_campaign: arrival?.utm_campaign,
        src: new URLSearchParams(window.location.search).get("src") ?? arrival?.src,
      },
      { dedupeKey: "session_start", windowMs: 60_000 },
    );
  }
  const { data } = await backend.auth.getSession();
  const user = data.session?.user;
  if (!user || user.is_anonymous) return;
  void backend.rpc("register_device", { p_device_id: deviceId() });
  const boundKey = `doravek.reklam.bagli.${user.id}`;
  const accountAgeMs = Date.now() - new Date(user.created_at).getTime();
  if (arrival?.utm_source && accountAgeMs <= 3 * 24 * 60 * 60_000 && local.get(boundKey) !== "1") {
    const { error } = await backend.rpc("reklam_kaynagi_bagla", {
      p_kaynak: normaliseSource(arrival.utm_source) ?? null,
      p_kanal: normaliseSource(arrival.utm_medium) ?? null,
      p_kampanya: normaliseSource(arrival.utm_campaign) ?? null,
    });
    if (!error) local.set(boundKey, "1");
  }
}

let previousPage: string | undefined;
export function logPageView(page: string): void {
  void logClientEvent(
    "page_view",
    { app: "agent", page, prev: previousPage, sid: interfaceSessionId() },
    { dedupeKey: `pv:${page}`, windowMs: 2000 },
  );
  previousPage = page;
}
