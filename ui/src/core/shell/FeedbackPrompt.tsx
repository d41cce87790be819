// Asks once for feedback, when the backend says it is time and no other dialog is open.
import { useEffect, useState } from "react";
import { local } from "../../data/storage";
import { backend } from "../backend/client";
import { config } from "../config";
import { kaliciMaskele } from "../masking";
import { anyDialogOpen, Modal } from "../ui/Modal";
import { keys } from "./views";

export function FeedbackPrompt() {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const [sent, setSent] = useState(false);
  const [sending, setSending] = useState(false);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    if (local.get(keys.feedbackShown) === "1") return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let cancelled = false;
    const tryShow = () => {
      if (cancelled) return;
      if (anyDialogOpen()) {
        timer = setTimeout(tryShow, 20_000);
        return;
      }
      local.set(keys.feedbackShown, "1");
      setOpen(true);
      void backend.rpc("feedback_prompt_mark", { p_ertele: false });
    };
    void backend.rpc("feedback_prompt_state").then(({ data }) => {
      if (data && typeof data === "object" && (data as { goster?: boolean }).goster === true) timer = setTimeout(tryShow, 45_000);
    });
    return () => {
      cancelled = true;
      clearTimeout(timer);
    };
  }, []);

  if (!open) return null;
  const postpone = () => {
    local.set(keys.feedbackShown, "1");
    void backend.rpc("feedback_prompt_mark", { p_ertele: true });
    setOpen(false);
  };
  // The words themselves are stored, with names, numbers and addresses masked on this device; the
  // thanks shows only once the backend has taken them.
  const submit = async () => {
    setSending(true);
    setFailed(false);
    let error: { message: string } | null;
    try {
      ({ error } = await backend.from("feedback").insert({ text: kaliciMaskele(text.trim()).slice(0, 4000), app_version: config.clientInfo }));
    } catch (thrown) {
      error = { message: thrown instanceof Error ? thrown.message : String(thrown) };
    }
    setSending(false);
    if (error) {
      console.warn("[feedback] gönderilemedi", error.message);
      setFailed(true);
      return;
    }
    setSent(true);
    setTimeout(() => setOpen(false), 1600);
  };
  return (
    <Modal title="Doravek AI'ı nasıl buldunuz?" onClose={postpone}>
      {sent ? (
        <p className="modal__text">Teşekkürler! Görüşünüz bize ulaştı.</p>
      ) : (
        <>
          <p className="modal__text">Bu pencere yalnızca bir kez çıkar.</p>
          <textarea className="field__input" rows={4} maxLength={4000} value={text} onChange={(e) => setText(e.target.value)} placeholder="Görüş ve önerileriniz" />
          {failed && (
            <p className="modal__text" role="alert">
              Görüşünüz gönderilemedi. Bağlantınızı kontrol edip tekrar deneyin.
            </p>
          )}
          <div className="modal__actions">
            <button className="button button--ghost" onClick={postpone}>
              Şimdi değil
            </button>
            <button className="button button--primary" onClick={submit} disabled={!text.trim() || sending}>
              Gönder
            </button>
          </div>
        </>
      )}
    </Modal>
  );
}
