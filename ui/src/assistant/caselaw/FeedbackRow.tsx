// "Did this help?" under a decision or an article: one vote per item and context, pressed again to
// clear. Shown to signed-in users with an account (not anonymous sessions).
import { useEffect, useState } from "react";
import { backend } from "../../core/backend/client";
import { showToast } from "../../core/ui/toasts";
import { readFeedback, writeFeedback, type FeedbackTarget } from "./api";

export function FeedbackRow({ target, question = "Bu işinize yaradı mı?" }: { target: FeedbackTarget; question?: string }) {
  const [vote, setVote] = useState<1 | -1 | 0>(0);
  const [allowed, setAllowed] = useState(false);
  const [thanks, setThanks] = useState(false);
  const key = `${target.tur}|${target.hedefId}|${target.baglamAnahtar ?? ""}`;
  useEffect(() => {
    let live = true;
    void backend.auth.getSession().then(({ data }) => {
      const user = data.session?.user;
      if (!live || !user || user.is_anonymous) return;
      setAllowed(true);
      void readFeedback(target).then((v) => live && setVote(v)).catch(() => {});
    });
    return () => {
      live = false;
    };
  }, [key]); // eslint-disable-line react-hooks/exhaustive-deps
  if (!allowed) return null;
  const choose = (oy: 1 | -1) => {
    const next = vote === oy ? 0 : oy;
    const before = vote;
    setVote(next);
    void writeFeedback(target, next)
      .then(() => {
        setThanks(true);
        setTimeout(() => setThanks(false), 2200);
      })
      .catch((error) => {
        setVote(before);
        console.warn("[oy] yazılamadı", error instanceof Error ? error.message : error);
        showToast("Oyunuz kaydedilemedi.");
      });
  };
  return (
    <div className="feedback-row" data-testid="feedback-row">
      <span>{question}</span>
      <button type="button" className={`chip-button${vote === 1 ? " chip-button--on" : ""}`} aria-pressed={vote === 1} onClick={() => choose(1)}>
        Yaradı
      </button>
      <button type="button" className={`chip-button${vote === -1 ? " chip-button--on" : ""}`} aria-pressed={vote === -1} onClick={() => choose(-1)}>
        Yaramadı
      </button>
      {thanks && <span className="feedback-row__thanks">Teşekkürler, not edildi.</span>}
    </div>
  );
}
