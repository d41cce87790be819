import { useEffect, useState } from "react";
import { backend } from "../backend/client";
import { config } from "../config";
import { isDesktopHost } from "../hostAccess";
import { captchaToken } from "./captcha";
import { ErrorNotice } from "./ErrorNotice";
import { authMessage } from "./messages";

export function UnverifiedPanel({ email }: { email: string }) {
  const [code, setCode] = useState("");
  const [error, setError] = useState("");
  const [info, setInfo] = useState("");
  const [countdown, setCountdown] = useState(0);
  useEffect(() => {
    if (countdown <= 0) return;
    const timer = setTimeout(() => setCountdown((s) => s - 1), 1000);
    return () => clearTimeout(timer);
  }, [countdown]);

  const verify = async () => {
    setError("");
    const { error: failure } = await backend.auth.verifyOtp({ email, token: code, type: "signup" });
    if (failure) setError("Kod hatalı veya süresi dolmuş. Yeni kod isteyebilirsiniz.");
  };
  const resend = async () => {
    if (countdown > 0) return;
    setError("");
    const { error: failure } = await backend.auth.resend({ type: "signup", email, options: { captchaToken: await captchaToken("resend") } });
    if (!failure) {
      setCountdown(60);
      setInfo("Yeni kod gönderildi.");
      return;
    }
    const text = failure.message.toLowerCase();
    setError(
      /security purposes|rate limit|too many/.test(text)
        ? "Kod az önce gönderildi, 1 dakika sonra tekrar deneyin."
        : authMessage(failure.message, "Kod gönderilemedi, birazdan tekrar deneyin."),
    );
  };
  const otherAccount = async () => {
    if (isDesktopHost()) await backend.auth.signOut({ scope: "local" });
    else window.location.href = `${config.webOrigin}/giris`;
  };

  return (
    <div className="gate-panel">
      <section className="auth">
        <h1 className="auth__title">E-postanızı doğrulayın</h1>
        <p className="auth__subtitle">
          {email} adresine gönderdiğimiz 6 haneli kodu girmeden uygulamayı kullanamazsınız.
        </p>
        {info && <p className="notice notice--info">{info}</p>}
        <ErrorNotice text={error} />
        <label className="field">
          <span className="field__label">Doğrulama kodu</span>
          <input
            className="field__input field__input--code"
            inputMode="numeric"
            value={code}
            onChange={(e) => setCode(e.target.value.replace(/\D/g, "").slice(0, 6))}
          />
        </label>
        <button className="button button--primary button--wide" onClick={verify}>
          Doğrula
        </button>
        <div className="auth__links">
          <button className="link-button" onClick={resend} disabled={countdown > 0}>
            {countdown > 0 ? `Kodu tekrar gönder (${countdown})` : "Kodu tekrar gönder"}
          </button>
          <button className="link-button" onClick={otherAccount}>
            Başka hesapla girin
          </button>
        </div>
      </section>
    </div>
  );
}
