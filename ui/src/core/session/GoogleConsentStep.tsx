// After a Google sign-in started from this window, the consents are recorded (or asked for)
// before the application opens.
import { useEffect, useRef, useState } from "react";
import { session } from "../../data/storage";
import { backend } from "../backend/client";
import { config } from "../config";
import { CentredSpinner } from "../ui/Spinner";
import { ConsentChecks } from "./ConsentChecks";
import { consentKinds, consentProblem, consentsComplete, takePendingConsents, type ConsentValues } from "./consents";
import { googlePendingKey } from "./googleSignIn";

async function recordConsents(values: ConsentValues) {
  const granted = [values.terms, values.kvkkNotice, values.transferAbroad];
  for (const [index, kind] of consentKinds.entries()) {
    if (!granted[index]) continue;
    const { error } = await backend.rpc("set_consent", { p_kind: kind, p_version: config.consentVersion, p_granted: true });
    if (error) console.warn("[GoogleDonus] rıza kaydı yazılamadı", error.message);
  }
}

async function consentsOnRecord(): Promise<boolean> {
  const { data, error } = await backend
    .from("user_consents")
    .select("kind")
    .eq("version", config.consentVersion)
    .eq("granted", true);
  if (error || !data) return false;
  const kinds = new Set(data.map((row: { kind: string }) => row.kind));
  return consentKinds.every((kind) => kinds.has(kind));
}

export const googleConsentPending = () => session.get(googlePendingKey) === "1";

export function GoogleConsentStep({ onDone }: { onDone: () => void }) {
  const [asking, setAsking] = useState(false);
  const [values, setValues] = useState<ConsentValues>({ terms: false, kvkkNotice: false, transferAbroad: false });
  const [error, setError] = useState("");

  // The pending choices are taken once; the gate may re-render meanwhile with a new `onDone`.
  const done = useRef(onDone);
  done.current = onDone;
  useEffect(() => {
    let cancelled = false;
    (async () => {
      const pending = takePendingConsents();
      if (consentsComplete(pending)) {
        await recordConsents(pending!);
      } else if (!(await consentsOnRecord())) {
        if (!cancelled) setAsking(true);
        return;
      }
      session.remove(googlePendingKey);
      if (!cancelled) done.current();
    })();
    return () => {
      cancelled = true;
    };
  }, []);

  if (!asking) return <CentredSpinner />;
  const confirmAll = async () => {
    const missing = consentProblem(values);
    if (missing) return setError(missing);
    await recordConsents(values);
    session.remove(googlePendingKey);
    onDone();
  };
  const cancel = async () => {
    session.remove(googlePendingKey);
    await backend.auth.signOut({ scope: "local" });
  };
  return (
    <div className="gate-panel">
      <section className="auth">
        <h1 className="auth__title">Son bir adım</h1>
        <p className="auth__subtitle">
          Google doğrulaması tamam. Hesabınızı kullanmaya başlamadan önce aşağıdaki onaylar gerekiyor.
        </p>
        {error && (
          <p className="notice notice--error" role="alert">
            {error}
          </p>
        )}
        <ConsentChecks values={values} onChange={setValues} />
        <button className="button button--primary button--wide" onClick={confirmAll}>
          Onayla ve devam et
        </button>
        <div className="auth__links">
          <button className="link-button" onClick={cancel}>
            Vazgeç, çıkış yap
          </button>
        </div>
      </section>
    </div>
  );
}
