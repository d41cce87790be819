// The consent asked before any assistant is connected: what reaches an assistant goes to its vendor.
import { useState } from "react";
import { shownDay } from "./dates";

export function ConsentPanel({ consent, onGive }: { consent: Date | null | undefined; onGive: () => Promise<string | null> }) {
  const [ticked, setTicked] = useState(false);
  const [saving, setSaving] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  if (consent === undefined) return null;
  if (consent) return <p className="mcp-consent-line">Dış asistan bilgilendirmesini {shownDay(consent)} tarihinde onayladınız.</p>;
  const give = async () => {
    setSaving(true);
    setProblem(await onGive());
    setSaving(false);
  };
  return (
    <div className="mcp-consent" data-testid="mcp-consent">
      <label className="switch-row">
        <input type="checkbox" checked={ticked} onChange={(e) => setTicked(e.target.checked)} />
        <span>
          Asistanıma giden sonuçların (karar ve mevzuat metinleri, dosyalarımdaki belgelerin maskelenmiş içeriği) o asistanın
          sağlayıcısına gittiğini ve onun koşullarına tabi olduğunu biliyorum. Hassas moddaki dosyaların belgeleri asistana hiç
          gönderilmez.
        </span>
      </label>
      <div className="mcp-row-actions">
        <button className="button button--primary" disabled={!ticked || saving} onClick={() => void give()}>
          Onaylıyorum
        </button>
        <span className="mcp-hint">Onaydan sonra kurulum düğmeleri açılır.</span>
      </div>
      {problem && <p className="mcp-error">{problem}</p>}
    </div>
  );
}
