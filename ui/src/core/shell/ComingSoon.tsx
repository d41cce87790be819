import type { ScreenProps } from "./screens";

export function ComingSoon({ title, onBackToWorkspace }: ScreenProps & { title: string }) {
  return (
    <div className="screen screen--coming" data-testid="coming-soon">
      <h1 className="screen__title">{title}</h1>
      <p className="screen__text">Bu bölüm hazırlanıyor. Çok yakında burada olacak.</p>
      <button className="button button--ghost" onClick={onBackToWorkspace}>
        Asistana dön
      </button>
    </div>
  );
}
