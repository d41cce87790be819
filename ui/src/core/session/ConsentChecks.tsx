import type { ConsentValues } from "./consents";

export function ConsentChecks({ values, onChange }: { values: ConsentValues; onChange: (next: ConsentValues) => void }) {
  const check = (key: keyof ConsentValues, label: string) => (
    <label className="check">
      <input type="checkbox" checked={values[key]} onChange={(e) => onChange({ ...values, [key]: e.target.checked })} />
      <span>{label}</span>
    </label>
  );
  return (
    <fieldset className="consents">
      {check("terms", "Kullanım Koşulları, Yasal Uyarı ve Gizlilik Politikasını okudum, onaylıyorum.")}
      {check("kvkkNotice", "KVKK Aydınlatma Metnini okudum.")}
      {check("transferAbroad", "Verilerimin yurt dışındaki altyapıda işlenmesine açık rıza veriyorum.")}
    </fieldset>
  );
}
