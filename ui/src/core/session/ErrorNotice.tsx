import { captchaDiagnostic } from "./captcha";

/** An error line of the sign-in screens; a failed security check also names the captcha's last failure. */
export function ErrorNotice({ text }: { text: string }) {
  if (!text) return null;
  const diagnostic = text.includes("Güvenlik doğrulaması") ? captchaDiagnostic() : null;
  return (
    <p className="notice notice--error" role="alert">
      {text}
      {diagnostic && <span className="notice__detail">Teşhis kodu: {diagnostic}</span>}
    </p>
  );
}
