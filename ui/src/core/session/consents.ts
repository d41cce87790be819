// Consents asked at sign-up, and the choices carried across a Google sign-up.
import { config } from "../config";
import { readJson, session } from "../../data/storage";

export interface ConsentValues {
  terms: boolean;
  kvkkNotice: boolean;
  transferAbroad: boolean;
}

export const consentKinds = ["terms", "kvkk_notice", "transfer_abroad"] as const;
export const pendingConsentsKey = "doravek.pending_consents";
const pendingMaxAgeMs = 30 * 60_000;

export function consentProblem(values: ConsentValues): string | null {
  if (!values.terms)
    return "Devam etmek için Kullanım Koşulları, Yasal Uyarı ve Gizlilik Politikasını okuyup onaylamanız gerekiyor.";
  if (!values.kvkkNotice) return "Devam etmek için KVKK Aydınlatma Metnini okuduğunuzu onaylamanız gerekiyor.";
  if (!values.transferAbroad)
    return (
      "Altyapımız yurt dışında olduğu için bu onay olmadan hesap açılamıyor. Onay vermek istemiyorsanız " +
      config.supportEmail +
      " adresinden bize yazın."
    );
  return null;
}

export function storePendingConsents(values: ConsentValues, now = Date.now()): void {
  session.set(pendingConsentsKey, JSON.stringify({ version: config.consentVersion, at: now, values }));
}

/** Reads and removes the pending choices; stale, foreign-version or malformed ones count as none. */
export function takePendingConsents(now = Date.now()): ConsentValues | null {
  const stored = readJson<{ version?: unknown; at?: unknown; values?: Partial<ConsentValues> }>("session", pendingConsentsKey);
  session.remove(pendingConsentsKey);
  if (!stored || stored.version !== config.consentVersion || typeof stored.at !== "number") return null;
  if (now - stored.at > pendingMaxAgeMs || !stored.values) return null;
  const { terms, kvkkNotice, transferAbroad } = stored.values;
  if (typeof terms !== "boolean" || typeof kvkkNotice !== "boolean" || typeof transferAbroad !== "boolean") return null;
  return { terms, kvkkNotice, transferAbroad };
}

export const consentsComplete = (values: ConsentValues | null): boolean =>
  !!values && values.terms && values.kvkkNotice && values.transferAbroad;

export const signUpMetadata = (values: ConsentValues) => ({
  consent_version: config.consentVersion,
  consent_terms: values.terms,
  consent_kvkk_notice: values.kvkkNotice,
  consent_transfer_abroad: values.transferAbroad,
});
