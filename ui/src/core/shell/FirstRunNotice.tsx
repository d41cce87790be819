import { useEffect, useRef, useState } from "react";
import { local } from "../../data/storage";
import { config } from "../config";
import { Modal } from "../ui/Modal";
import { keys } from "./views";

export function FirstRunNotice({ onOpenText }: { onOpenText: (which: "yasal-uyari" | "kullanim-kosullari") => void }) {
  const [accepted, setAccepted] = useState(local.get(keys.disclaimerAccepted) === "1");
  const accept = useRef<HTMLButtonElement>(null);
  // The dialog takes focus when it opens; the answer most people give is then one Enter away.
  useEffect(() => {
    if (accepted) return;
    const frame = requestAnimationFrame(() => accept.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [accepted]);
  if (accepted) return null;
  return (
    <Modal title={`${config.shortName}'a hoş geldiniz`}>
      <p className="modal__text">
        Asistan, Türk hukukunda araştırma ve dilekçe yazımını hızlandırır; bir avukatın yerini tutmaz. Bu tür tüm araçlar
        gibi zaman zaman yanılabilir: önemli sonuçları kaynağından doğrulayın.
      </p>
      <p className="modal__text">
        Devam ederek{" "}
        <button className="link-button" onClick={() => onOpenText("yasal-uyari")}>
          Yasal Uyarı
        </button>{" "}
        ve{" "}
        <button className="link-button" onClick={() => onOpenText("kullanim-kosullari")}>
          Kullanım Koşulları
        </button>
        'nı kabul etmiş olursunuz.
      </p>
      <div className="modal__actions">
        <button
          className="button button--primary"
          ref={accept}
          onClick={() => {
            local.set(keys.disclaimerAccepted, "1");
            setAccepted(true);
          }}
        >
          Okudum, anladım
        </button>
      </div>
    </Modal>
  );
}
