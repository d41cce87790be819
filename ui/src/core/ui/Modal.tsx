import { useEffect, useRef, type ReactNode } from "react";

let openModals = 0;
/** Whether any dialog is on screen (the feedback prompt waits while one is). */
export const anyDialogOpen = (): boolean => openModals > 0;

interface ModalProps {
  title: string;
  children: ReactNode;
  onClose?: () => void;
  width?: number;
  labelledBy?: string;
}

export function Modal({ title, children, onClose, width = 440 }: ModalProps) {
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    openModals++;
    panel.current?.focus();
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && onClose?.();
    window.addEventListener("keydown", onKey);
    return () => {
      openModals--;
      window.removeEventListener("keydown", onKey);
    };
  }, [onClose]);
  return (
    <div className="modal-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose?.()}>
      <div className="modal" role="dialog" aria-modal="true" aria-label={title} style={{ maxWidth: width }} tabIndex={-1} ref={panel}>
        <h2 className="modal__title">{title}</h2>
        {children}
      </div>
    </div>
  );
}
