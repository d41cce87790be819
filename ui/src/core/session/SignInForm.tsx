// The sign-in form shown inside the desktop host: sign in, sign up, the e-mail code, and the
// three steps of a password reset.
import { useEffect, useState, type FormEvent, type ReactNode } from "react";
import { backend } from "../backend/client";
import { config } from "../config";
import { Spinner } from "../ui/Spinner";
import { captchaToken } from "./captcha";
import { consentProblem, signUpMetadata, storePendingConsents, type ConsentValues } from "./consents";
import { ConsentChecks } from "./ConsentChecks";
import { ErrorNotice } from "./ErrorNotice";
import { startGoogleSignIn } from "./googleSignIn";
import { authMessage, codeMessage, disposableAddressText, refusedAddressText } from "./messages";
import { passwordProblem } from "./passwordRules";
import { setChoosingPassword } from "./recoveryFlow";

export type FormState = "giris" | "kayit" | "kod" | "sifre-email" | "sifre-kod" | "sifre-yeni";

function headings(state: FormState, email: string): { title: string; subtitle: string } {
  switch (state) {
    case "giris":
      return { title: "Tekrar hoş geldiniz", subtitle: "Hesabınıza giriş yapın." };
    case "kayit":
      return { title: "Doravek AI'a başlayın", subtitle: config.signUpTagline };
    case "kod":
      return { title: "E-postanızı doğrulayın", subtitle: `${email} adresine 6 haneli bir kod gönderdik.` };
    case "sifre-email":
      return { title: "Şifrenizi sıfırlayın", subtitle: "Email adresinize 6 haneli bir doğrulama kodu gönderelim." };
    case "sifre-kod":
      return { title: "Kodu girin", subtitle: `${email} adresine gönderdiğimiz 6 haneli kod.` };
    case "sifre-yeni":
      return { title: "Yeni şifrenizi belirleyin", subtitle: "Bundan sonra bu şifreyle giriş yapacaksınız." };
  }
}

function useCountdown(): [number, () => void] {
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    if (seconds <= 0) return;
    const timer = setTimeout(() => setSeconds((s) => s - 1), 1000);
    return () => clearTimeout(timer);
  }, [seconds]);
  return [seconds, () => setSeconds(60)];
}

async function rpcTrue(name: string, email: string): Promise<boolean> {
  const { data, error } = await backend.rpc(name, { p_email: email });
  return !error && data === true;
}

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error ?? ""));

export function SignInForm({ registrationHidden = false }: { registrationHidden?: boolean }) {
  const [state, setStateRaw] = useState<FormState>("giris");
  const [firstName, setFirstName] = useState("");
  const [lastName, setLastName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [repeat, setRepeat] = useState("");
  const [code, setCode] = useState("");
  const [consents, setConsents] = useState<ConsentValues>({ terms: false, kvkkNotice: false, transferAbroad: false });
  const [error, setError] = useState("");
  const [info, setInfo] = useState("");
  const [busy, setBusy] = useState(false);
  const [countdown, startCountdown] = useCountdown();

  const setState = (next: FormState) => {
    setStateRaw(next);
    setError("");
    setInfo("");
    setCode("");
  };

  const run = (action: () => Promise<void>) => async (event?: FormEvent) => {
    event?.preventDefault();
    if (busy) return;
    setBusy(true);
    setError("");
    try {
      await action();
    } catch (thrown) {
      setError(authMessage(errorText(thrown)));
    } finally {
      setBusy(false);
    }
  };

  const signIn = run(async () => {
    if (!email.trim() || !password) return setError("Email ve şifre gerekli.");
    const { error: failure } = await backend.auth.signInWithPassword({
      email: email.trim(),
      password,
      options: { captchaToken: await captchaToken("login") },
    });
    if (!failure) return;
    const text = failure.message.toLowerCase();
    if (text.includes("email not confirmed")) {
      try {
        await backend.auth.resend({ type: "signup", email: email.trim(), options: { captchaToken: await captchaToken("resend") } });
      } catch {
        /* the user can ask again */
      }
      startCountdown();
      setState("kod");
      setInfo("E-postanız henüz doğrulanmamış. Adresinize 6 haneli bir kod gönderdik.");
      return;
    }
    if ((text.includes("invalid login") || text.includes("invalid credentials")) && (await rpcTrue("email_kayit_yasakli", email.trim())))
      return setError(refusedAddressText());
    setError(authMessage(failure.message, "Giriş yapılamadı, lütfen tekrar deneyin."));
  });

  const signUp = run(async () => {
    if (!firstName.trim() || !lastName.trim()) return setError("İsim ve soyisim gerekli.");
    if (!email.trim() || !password) return setError("Email ve şifre gerekli.");
    const weak = passwordProblem(password, repeat) ?? consentProblem(consents);
    if (weak) return setError(weak);
    const address = email.trim();
    if (await rpcTrue("email_domain_blocked", address)) return setError(disposableAddressText);
    if (await rpcTrue("email_kayit_yasakli", address)) return setError(refusedAddressText());
    const { data, error: failure } = await backend.auth.signUp({
      email: address,
      password,
      options: {
        captchaToken: await captchaToken("signup"),
        data: { full_name: `${firstName.trim()} ${lastName.trim()}`, ...signUpMetadata(consents) },
      },
    });
    if (failure) return setError(codeMessage(failure.message));
    if (data.session) return; // the gate takes over
    if (data.user && data.user.identities?.length === 0)
      return setError("Bu email ile zaten bir hesap var. Giriş yapmayı deneyin.");
    startCountdown();
    setState("kod");
  });

  const verifySignUpCode = run(async () => {
    if (code.length !== 6) return setError("Maildeki 6 haneli kodu girin.");
    const { error: failure } = await backend.auth.verifyOtp({ email: email.trim(), token: code, type: "signup" });
    if (failure) setError(codeMessage(failure.message));
  });

  const resendSignUpCode = run(async () => {
    if (countdown > 0) return;
    const { error: failure } = await backend.auth.resend({
      type: "signup",
      email: email.trim(),
      options: { captchaToken: await captchaToken("resend") },
    });
    if (failure) return setError(codeMessage(failure.message));
    startCountdown();
  });

  const requestReset = run(async () => {
    if (!email.trim()) return setError("Email gerekli.");
    const { error: failure } = await backend.auth.resetPasswordForEmail(email.trim(), {
      captchaToken: await captchaToken("recovery"),
    });
    if (failure) return setError(codeMessage(failure.message));
    startCountdown();
    setState("sifre-kod");
  });

  const verifyResetCode = run(async () => {
    if (code.length !== 6) return setError("Maildeki 6 haneli kodu girin.");
    setChoosingPassword(true);
    const { error: failure } = await backend.auth.verifyOtp({ email: email.trim(), token: code, type: "recovery" });
    if (failure) {
      setChoosingPassword(false);
      return setError(codeMessage(failure.message));
    }
    setPassword("");
    setRepeat("");
    setState("sifre-yeni");
  });

  const setNewPassword = run(async () => {
    const weak = passwordProblem(password, repeat);
    if (weak) return setError(weak);
    const { error: failure } = await backend.auth.updateUser({ password });
    if (failure) return setError(codeMessage(failure.message));
    setChoosingPassword(false);
  });

  const google = run(async () => {
    if (state === "kayit") {
      const missing = consentProblem(consents);
      if (missing) return setError(missing);
      storePendingConsents(consents);
    }
    const outcome = await startGoogleSignIn();
    if (outcome.error) setError(outcome.error);
    else setInfo("Tarayıcı açıldı. Google ile giriş yaptıktan sonra uygulamaya otomatik dönersiniz.");
  });

  const { title, subtitle } = headings(state, email.trim());
  const field = (label: string, value: string, set: (v: string) => void, type = "text", autoComplete?: string) => (
    <label className="field">
      <span className="field__label">{label}</span>
      <input className="field__input" type={type} value={value} autoComplete={autoComplete} onChange={(e) => set(e.target.value)} />
    </label>
  );
  const codeField = (
    <label className="field">
      <span className="field__label">Doğrulama kodu</span>
      <input
        className="field__input field__input--code"
        inputMode="numeric"
        autoComplete="one-time-code"
        value={code}
        maxLength={6}
        onChange={(e) => setCode(e.target.value.replace(/\D/g, "").slice(0, 6))}
      />
    </label>
  );
  const submit = (label: string) => (
    <button className="button button--primary button--wide" type="submit" disabled={busy}>
      {busy ? <Spinner /> : label}
    </button>
  );
  const link = (label: string, onClick: () => void, disabled = false): ReactNode => (
    <button type="button" className="link-button" onClick={onClick} disabled={disabled}>
      {label}
    </button>
  );

  let body: ReactNode;
  switch (state) {
    case "giris":
      body = (
        <form onSubmit={signIn} noValidate>
          {field("Email", email, setEmail, "email", "email")}
          {field("Şifre", password, setPassword, "password", "current-password")}
          {submit("Giriş yap")}
          <button type="button" className="button button--google button--wide" onClick={() => google()} disabled={busy}>
            Google ile giriş yap
          </button>
          <div className="auth__links">
            {link("Şifremi unuttum", () => setState("sifre-email"))}
            {!registrationHidden && link("Hesabınız yok mu? Kayıt olun", () => setState("kayit"))}
          </div>
        </form>
      );
      break;
    case "kayit":
      body = (
        <form onSubmit={signUp} noValidate>
          <div className="field-row">
            {field("İsim", firstName, setFirstName, "text", "given-name")}
            {field("Soyisim", lastName, setLastName, "text", "family-name")}
          </div>
          {field("Email", email, setEmail, "email", "email")}
          {field("Şifre", password, setPassword, "password", "new-password")}
          {field("Şifre (tekrar)", repeat, setRepeat, "password", "new-password")}
          <ConsentChecks values={consents} onChange={setConsents} />
          {submit("Kayıt ol")}
          <button type="button" className="button button--google button--wide" onClick={() => google()} disabled={busy}>
            Google ile kayıt ol
          </button>
          <div className="auth__links">{link("Zaten hesabınız var mı? Giriş yapın", () => setState("giris"))}</div>
        </form>
      );
      break;
    case "kod":
      body = (
        <form onSubmit={verifySignUpCode} noValidate>
          {codeField}
          {submit("Doğrula")}
          <p className="auth__hint">Gelen kutusunda yoksa spam klasörünü de kontrol edin.</p>
          <div className="auth__links">
            {link(countdown > 0 ? `Tekrar gönder (${countdown})` : "Tekrar gönder", () => resendSignUpCode(), countdown > 0)}
            {link("Girişe dön", () => setState("giris"))}
          </div>
        </form>
      );
      break;
    case "sifre-email":
      body = (
        <form onSubmit={requestReset} noValidate>
          {field("Email", email, setEmail, "email", "email")}
          {submit("Kod gönder")}
          <div className="auth__links">{link("Girişe dön", () => setState("giris"))}</div>
        </form>
      );
      break;
    case "sifre-kod":
      body = (
        <form onSubmit={verifyResetCode} noValidate>
          {codeField}
          {submit("Devam et")}
          <div className="auth__links">{link("Girişe dön", () => setState("giris"))}</div>
        </form>
      );
      break;
    case "sifre-yeni":
      body = (
        <form onSubmit={setNewPassword} noValidate>
          {field("Yeni şifre", password, setPassword, "password", "new-password")}
          {field("Yeni şifre (tekrar)", repeat, setRepeat, "password", "new-password")}
          {submit("Şifreyi kaydet")}
        </form>
      );
      break;
  }

  return (
    <section className="auth" aria-labelledby="auth-title" data-state={state}>
      <h1 id="auth-title" className="auth__title">
        {title}
      </h1>
      <p className="auth__subtitle">{subtitle}</p>
      {info && <p className="notice notice--info">{info}</p>}
      <ErrorNotice text={error} />
      {body}
    </section>
  );
}
