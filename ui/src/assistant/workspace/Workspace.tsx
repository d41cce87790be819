// The assistant workspace. The conversation engine fills it; until then it offers the modes and
// the composer so the frame reads as the product it will be.
import { useState } from "react";
import { modeLabels, type Mode } from "../../core/shell/views";

const offeredModes: Mode[] = ["sohbet", "karar", "mevzuat", "dilekce", "sozlesme"];

export function Workspace({ mode, onModeChange, initialText = "" }: { mode: Mode; onModeChange: (mode: Mode) => void; initialText?: string }) {
  const [text, setText] = useState(initialText);
  return (
    <div className="workspace" data-testid="workspace">
      <div className="workspace__hero">
        <h1 className="workspace__title">Bugün hangi hukuki konuda yardımcı olayım?</h1>
        <div className="mode-tabs" role="tablist">
          {offeredModes.map((m) => (
            <button key={m} role="tab" aria-selected={m === mode} className={`mode-tab${m === mode ? " mode-tab--active" : ""}`} onClick={() => onModeChange(m)}>
              {modeLabels[m]}
            </button>
          ))}
        </div>
        <div className="composer">
          <textarea
            className="composer__input"
            rows={3}
            placeholder="Sorunuzu yazın; ilgili içtihat ve mevzuatla yanıtlayalım."
            value={text}
            onChange={(e) => setText(e.target.value)}
          />
          <div className="composer__bar">
            <span className="composer__hint">Kişisel veriler gönderilmeden önce maskelenir.</span>
            <button className="button button--primary" disabled>
              Gönder
            </button>
          </div>
        </div>
        <p className="workspace__notice">Yapay zeka hata yapabilir, kaynağından doğrulayın.</p>
      </div>
    </div>
  );
}
