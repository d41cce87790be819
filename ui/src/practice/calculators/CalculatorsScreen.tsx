// The calculators page: deadlines, fees, interest, sentence execution, labour receivables and the
// enforcement-file cover account. The arithmetic lives in the engine; this page reads the inputs,
// shows every figure with a copy button and keeps the lawyer aware of what is estimated.
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { allCalculatorsInMaintenance, calculatorsInMaintenance, type CalcTab } from "./maintenance";
import type { ScreenProps } from "../../core/shell/screens";
import { logClientEvent } from "../../core/backend/telemetry";
import { openInSystemBrowser } from "../../core/hostAccess";
import { siteOrigin } from "../../core/shell/siteOrigin";
import { showToast } from "../../core/ui/toasts";
import {
  attorneyFee,
  courtFees,
  coverAccount,
  coverAccountText,
  coverInterestLabel,
  formatAmount,
  interest,
  isCalcError,
  isCoverError,
  labourReceivables,
  parseAmount,
  parseDecimalComma,
  sentenceCategories,
  sentenceDurationText,
  sentenceExecution,
  sentenceNotes,
  vat,
  type CoverInputs,
  type CoverInterestType,
  type PenaltyKind,
  type Recidivism,
  type SpecialStatus,
} from "../../engine/calculators";
import { deadlineFor, deadlineRules, recessQuestion, type DeadlineCategory } from "../../engine/deadlines";
import {
  aautYear,
  feeYear,
  interestTypeLabel,
  isEstimated,
  laborYear,
  type InterestType,
  type LegalSnapshot,
} from "../../engine/legalData";
import { useLegalData } from "../legalData/backendTables";
import { longTrDate, previousDay, todayIstanbul, trDate, yearsBefore } from "./dates";
import "./calculators.css";
import { readJson, session } from "../../data/storage";
import { onWindowEvent } from "../../core/windowEvents";


const tabs: { id: CalcTab; label: string }[] = [
  { id: "sure", label: "Süre" },
  { id: "harc", label: "Harç & Ücret" },
  { id: "faiz", label: "Faiz" },
  { id: "infaz", label: "İnfaz" },
  { id: "iscilik", label: "İşçilik" },
  { id: "kapak", label: "İcra kapak" },
];


const prefillKey = "doravek:kapakOnDolu";

const tl = (value: number) => `${formatAmount(value)} TL`;

function sourceWording(snapshot: LegalSnapshot): string {
  if (snapshot.source === "server") return "sunucudan güncellendi";
  if (snapshot.source === "cache") return "daha önce indirilen tarife";
  return "uygulamayla gelen tarife";
}

// ---------- shared pieces ----------

function CopyButton({ value }: { value: string }) {
  const [done, setDone] = useState(false);
  useEffect(() => {
    if (!done) return;
    const timer = setTimeout(() => setDone(false), 1200);
    return () => clearTimeout(timer);
  }, [done]);
  return (
    <button
      type="button"
      className="calc-copy"
      title="Kopyala"
      aria-label="Kopyala"
      onClick={() => {
        void navigator.clipboard?.writeText(value).then(() => setDone(true), () => undefined);
      }}
    >
      {done ? "✓" : "⧉"}
    </button>
  );
}

function Figure({ label, value, detail, strong, testId }: { label: ReactNode; value: string; detail?: ReactNode; strong?: boolean; testId?: string }) {
  return (
    <div className={strong ? "calc-figure calc-figure--strong" : "calc-figure"}>
      <div className="calc-figure__label">
        {label}
        {detail ? <span className="calc-figure__detail">{detail}</span> : null}
      </div>
      <div className="calc-figure__value">
        <span data-testid={testId}>{value}</span>
        <CopyButton value={value} />
      </div>
    </div>
  );
}

function Field({ label, children, hint }: { label: string; children: ReactNode; hint?: ReactNode }) {
  return (
    <label className="field calc-field">
      <span className="field__label">{label}</span>
      {children}
      {hint ? <span className="calc-hint">{hint}</span> : null}
    </label>
  );
}

function Choice<T extends string>({ options, value, onChange, label }: { options: { id: T; label: string }[]; value: T; onChange: (v: T) => void; label: string }) {
  return (
    <div className="calc-choice" role="group" aria-label={label}>
      {options.map((o) => (
        <button key={o.id} type="button" className={o.id === value ? "calc-chip calc-chip--on" : "calc-chip"} aria-pressed={o.id === value} onClick={() => onChange(o.id)}>
          {o.label}
        </button>
      ))}
    </div>
  );
}

function Disclaimer({ sources, verifiedAt }: { sources: string; verifiedAt: string | null }) {
  const openNotice = () => {
    const url = `${siteOrigin()}/yasal-uyari#hesaplama`;
    openInSystemBrowser(url).catch(() => window.open(url, "_blank", "noopener"));
  };
  return (
    <div className="calc-disclaimer">
      <strong>Resmî verilerden kontrol edin.</strong>{" "}
      Bu hesaplama bilgi amaçlıdır; resmî bir tespit ya da hukuki görüş değildir. Sonucu kullanmadan önce {sources} ile karşılaştırın.
      {verifiedAt ? ` Hesapta kullanılan oran ve tutarlar ${trDate(verifiedAt.slice(0, 10))} itibarıyla resmî kaynaklarla karşılaştırılmıştır.` : ""}{" "}
      Nihai değerlendirme ve sorumluluk kullanıcıya aittir.{" "}
      <button type="button" className="calc-link" onClick={openNotice}>
        Yasal Uyarı
      </button>
    </div>
  );
}

function UnverifiedResult({ what, source }: { what: string; source: string }) {
  return (
    <p className="calc-warn" role="note">
      Hesapta kullanılan {what} <em>doğrulanmamış</em> tahmini değerler içeriyor. Sonucu kullanmadan önce {source}'ndan teyit edin.
    </p>
  );
}
function UnverifiedInput({ what, source }: { what: string; source: string }) {
  return (
    <p className="calc-warn calc-warn--soft">
      {what.charAt(0).toLocaleUpperCase("tr-TR") + what.slice(1)} tahmini değerlerdir, doğrulanmamıştır. Kesin sonuç için {source}'ndaki güncel tarifeyi kontrol edin.
    </p>
  );
}

/** Reports each distinct set of inputs once (the first as the opening), after typing settles. */
function useCalcEvent(calc: CalcTab, inputsKey: string, ok: boolean, context: Record<string, string | number | boolean | null>) {
  const first = useRef<string | null>(null);
  const logged = useRef(new Set<string>());
  const contextKey = JSON.stringify(context);
  useEffect(() => {
    if (first.current === null) first.current = inputsKey;
    if (logged.current.has(inputsKey)) return;
    const timer = setTimeout(() => {
      logged.current.add(inputsKey);
      void logClientEvent("calc_result", { calc, edited: inputsKey !== first.current, ok, ...JSON.parse(contextKey) });
    }, 800);
    return () => clearTimeout(timer);
  }, [calc, inputsKey, ok, contextKey]);
}

// Unreadable numbers become -1 rather than NaN: NaN would cross to the engine as null, while -1
// gets the tool's own "must be positive" message (and counts as 0 where negatives are ignored).
const num = (text: string) => {
  const n = Number(text.trim() === "" ? 0 : text.replace(",", "."));
  return Number.isFinite(n) ? n : -1;
};

// ---------- Süre ----------

const categories: DeadlineCategory[] = ["HMK", "CMK", "İİK", "İYUK", "Vergi", "AYM", "AİHM", "KVKK", "Tüketici"];
const unitWord = { gun: "gün", hafta: "hafta", ay: "ay" } as const;

function dayWarnings(iso: string, snapshot: LegalSnapshot): string[] {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (!m) return [];
  const out: string[] = [];
  const weekday = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]))).getUTCDay();
  if (weekday === 0 || weekday === 6) out.push("Başlangıç tarihi hafta sonuna denk geliyor.");
  const holiday = snapshot.holidays[iso];
  if (holiday) out.push(`Başlangıç günü resmî tatil: ${holiday.name}.`);
  const md = iso.slice(5);
  if (md >= "07-20" && md <= "08-31")
    out.push("Başlangıç tarihi adli tatil içinde. Süreler adli tatilde de işler; yalnız son gün tatile rastlarsa uzama söz konusu olabilir.");
  return out;
}

function DeadlineTool({ snapshot }: { snapshot: LegalSnapshot }) {
  const rules = useMemo(() => deadlineRules(), []);
  const [category, setCategory] = useState<DeadlineCategory>("HMK");
  const [ruleId, setRuleId] = useState(() => rules.find((r) => r.category === "HMK")?.id ?? "");
  const [start, setStart] = useState(todayIstanbul());
  const [recess, setRecess] = useState(false);
  const listed = rules.filter((r) => r.category === category);
  const rule = rules.find((r) => r.id === ruleId) ?? listed[0];
  const question = rule ? recessQuestion(rule) : null;
  const result = rule ? deadlineFor(rule, start, { adliTatileTabi: recess }) : null;

  const pickCategory = (c: DeadlineCategory) => {
    setCategory(c);
    const list = rules.filter((r) => r.category === c);
    if (!list.some((r) => r.id === ruleId)) setRuleId(list[0]?.id ?? "");
  };
  useCalcEvent("sure", JSON.stringify([ruleId, start, recess]), result !== null, { category, rule: rule?.id ?? null, adliTabi: recess });

  return (
    <div className="calc-grid">
      <section className="calc-inputs">
        <Choice label="Kategori" options={categories.map((c) => ({ id: c, label: c }))} value={category} onChange={pickCategory} />
        <ul className="calc-rules">
          {listed.map((r) => (
            <li key={r.id}>
              <button type="button" className={r.id === rule?.id ? "calc-rule calc-rule--on" : "calc-rule"} onClick={() => setRuleId(r.id)}>
                <span>{r.name}</span>
                <span className="calc-muted">{r.legalRef}</span>
              </button>
            </li>
          ))}
        </ul>
        <Field label="Başlangıç tarihi (tebliğ, öğrenme vb.)">
          <input className="field__input" type="date" value={start} onChange={(e) => setStart(e.target.value)} />
        </Field>
        {dayWarnings(start, snapshot).map((w) => (
          <p key={w} className="calc-warn calc-warn--soft">{w}</p>
        ))}
        {question ? (
          <label className="calc-check">
            <input type="checkbox" checked={recess} onChange={(e) => setRecess(e.target.checked)} /> {question.soru}
            <span className="calc-hint">
              İşaretlerseniz adli tatilde (20 Temmuz - 31 Ağustos) biten süre {question.dayanak} uyarınca 31 Ağustos'tan itibaren {question.sure} uzatılır. Emin değilseniz işaretlemeyin; sonuç erken tarihte kalır.
            </span>
          </label>
        ) : (
          <p className="calc-hint">Bu süre adli tatil nedeniyle uzamaz.</p>
        )}
      </section>
      <section className="calc-result">
        {rule ? (
          <div className="calc-card">
            <div className="calc-muted">{rule.category}</div>
            <div className="calc-card__title">
              {rule.name} <span className="calc-muted">· {rule.legalRef}</span>
            </div>
            <div>Başlangıç: {rule.startEvent}</div>
            <div>Süre: {rule.amount === 0 ? "Belirli bir gün/hafta yok" : `${rule.amount} ${unitWord[rule.unit]}`}</div>
            {rule.notes ? <p className="calc-hint">{rule.notes}</p> : null}
          </div>
        ) : null}
        {result ? (
          <>
            <Figure label="Süre sonu" value={longTrDate(result.endDate)} strong testId="sure-sonu" />
            <p>Başlangıçtan itibaren toplam {result.totalCalendarDays} takvim günü.</p>
            {result.notlar.map((n) => (
              <p key={n} className="calc-hint">{n}</p>
            ))}
          </>
        ) : (
          <p className="calc-empty">{rule && rule.amount === 0 ? "Bu sürenin sabit bir gün/hafta uzunluğu yoktur." : "Geçerli bir başlangıç tarihi seçin."}</p>
        )}
        <Disclaimer sources="ilgili kanun maddesi" verifiedAt={null} />
      </section>
    </div>
  );
}

// ---------- Harç & Ücret ----------

function FeesTool({ snapshot }: { snapshot: LegalSnapshot }) {
  const year = Number(todayIstanbul().slice(0, 4));
  const fy = feeYear(snapshot, year);
  const ay = aautYear(snapshot, year);
  const rates = snapshot.feeRates[String(fy)] ?? {};
  const steps = snapshot.aautSteps[String(ay)] ?? [];
  const [valueText, setValueText] = useState("100000");
  const [vatFrom, setVatFrom] = useState<"vekalet" | "manuel">("vekalet");
  const [manualText, setManualText] = useState("10000");
  const [rate, setRate] = useState<"1" | "10" | "20">("20");
  const value = parseAmount(valueText);
  const fees = value > 0 ? courtFees(value, rates) : null;
  const fee = value > 0 ? attorneyFee(value, steps) : null;
  const base = vatFrom === "vekalet" ? (fee?.vekalet_ucreti ?? 0) : parseAmount(manualText);
  const tax = vat(base, Number(rate));
  const unverified = snapshot.unverified.fees || snapshot.unverified.aaut;
  const dates = [snapshot.verifiedAt.fees, snapshot.verifiedAt.aaut];
  const verifiedAt = dates[0] && dates[1] ? (dates[0] < dates[1] ? dates[0] : dates[1]) : null;
  useCalcEvent("harc", JSON.stringify([valueText, vatFrom, manualText, rate]), fees !== null, { feeYear: fy, aautYear: ay, kdv: Number(rate), matrah: vatFrom });

  return (
    <div className="calc-grid">
      <section className="calc-inputs">
        <Field label="Dava değeri (TL)" hint="Konusu para olmayan davalarda dava değerini boş bırakıp Avukatlık Asgari Ücret Tarifesi (AAÜT) maktu listesine bakın.">
          <input className="field__input" inputMode="decimal" value={valueText} onChange={(e) => setValueText(e.target.value)} />
        </Field>
        {unverified ? <UnverifiedInput what="harç ve AAÜT tarifesi" source="Resmî Gazete" /> : null}
        <p className="calc-hint">
          Harç {fy} · AAÜT {ay} tarifesi kullanılıyor ({sourceWording(snapshot)}). Maktu harçlar ve AAÜT her yıl Resmî Gazete'de güncellenir.
        </p>
        <h3 className="calc-subtitle">KDV</h3>
        <Choice label="Matrah" options={[{ id: "vekalet", label: "Vekalet ücreti" }, { id: "manuel", label: "Manuel" }]} value={vatFrom} onChange={setVatFrom} />
        {vatFrom === "manuel" ? (
          <Field label="Matrah (TL)">
            <input className="field__input" inputMode="decimal" value={manualText} onChange={(e) => setManualText(e.target.value)} />
          </Field>
        ) : null}
        <Choice label="KDV oranı" options={[{ id: "1", label: "%1" }, { id: "10", label: "%10" }, { id: "20", label: "%20" }]} value={rate} onChange={setRate} />
      </section>
      <section className="calc-result">
        {unverified ? <UnverifiedResult what="harç ve AAÜT tarifesi" source="Resmî Gazete" /> : null}
        {fees ? (
          <div className="calc-block">
            <Figure label="Karar ve ilam harcı" value={tl(fees.karar_ve_ilam_harci)} testId="karar-harci" />
            <Figure label="Peşin harç (1/4)" value={tl(fees.pesin_harc)} testId="pesin-harc" />
            <Figure label="Başvurma harcı" detail="maktu" value={tl(fees.basvurma_harci)} />
            <Figure label="Toplam peşin ödeme" value={tl(fees.toplam_pesin)} strong testId="toplam-pesin" />
            <Figure label="Karar sonrası bakiye" value={tl(fees.bakiye_harc)} testId="bakiye-harc" />
            <p className="calc-hint">Maktu alt sınır: {tl(rates.maktu_karar_harci ?? 0)}. 492 sayılı Harçlar Kanunu (1) sayılı tarife.</p>
          </div>
        ) : null}
        <h3 className="calc-subtitle">Avukatlık asgari ücreti</h3>
        {fee ? (
          <div className="calc-block">
            {fee.detay.map((row) => (
              <Figure key={row.dilim} label={row.dilim} value={tl(row.tutar)} />
            ))}
            <Figure label="Vekalet ücreti" value={tl(fee.vekalet_ucreti)} strong testId="vekalet-ucreti" />
            <p className="calc-hint">TBB Avukatlık Asgari Ücret Tarifesi {ay}, kademeli hesap. Tarife yıllık güncellenir; Resmi Gazete'den doğrulayın.</p>
          </div>
        ) : (
          <p className="calc-empty">Bir dava değeri girin.</p>
        )}
        <div className="calc-block">
          <Figure label="Matrah" value={tl(tax.matrah)} />
          <Figure label={`KDV (%${tax.oran})`} value={tl(tax.kdv)} testId="kdv" />
          <Figure label="Toplam (KDV dahil)" value={tl(tax.toplam)} strong testId="kdv-toplam" />
          <p className="calc-hint">Avukatlık hizmetlerinde standart oran %20.</p>
        </div>
        <Disclaimer sources="Resmî Gazete'deki harç tarifesi ve TBB Avukatlık Asgari Ücret Tarifesi" verifiedAt={verifiedAt} />
      </section>
    </div>
  );
}

// ---------- Faiz ----------

const interestTypes: InterestType[] = ["yasal", "kanuni_temerrut", "ticari_temerrut", "avans"];

function InterestTool({ snapshot }: { snapshot: LegalSnapshot }) {
  const today = todayIstanbul();
  const [principalText, setPrincipalText] = useState("100000");
  const [start, setStart] = useState(yearsBefore(today, 1));
  const [end, setEnd] = useState(today);
  const [type, setType] = useState<InterestType>("yasal");
  const ready = principalText.trim() !== "" && start !== "" && end !== "";
  const result = ready ? interest(principalText, start, end, type, snapshot.interestRates) : null;
  const estimated = isEstimated(snapshot.interestRates, type);
  useCalcEvent("faiz", JSON.stringify([principalText, start, end, type]), result !== null && !isCalcError(result), { tur: type });

  return (
    <div className="calc-grid">
      <section className="calc-inputs">
        <Field label="Anapara (TL)">
          <input className="field__input" inputMode="decimal" value={principalText} onChange={(e) => setPrincipalText(e.target.value)} />
        </Field>
        <div className="field-row">
          <Field label="Başlangıç">
            <input className="field__input" type="date" value={start} onChange={(e) => setStart(e.target.value)} />
          </Field>
          <Field label="Bitiş">
            <input className="field__input" type="date" value={end} onChange={(e) => setEnd(e.target.value)} />
          </Field>
        </div>
        <Choice label="Faiz türü" options={interestTypes.map((t) => ({ id: t, label: interestTypeLabel(t) }))} value={type} onChange={setType} />
        <p className="calc-hint">Oranlar tahmini değerlerdir. Kesin sonuç için Resmi Gazete'deki güncel yasal faiz oranını ve TCMB avans oranını doğrulayın.</p>
      </section>
      <section className="calc-result">
        {estimated ? (
          <p className="calc-warn" role="note">
            Bu faiz türünün oran tablosu <em>doğrulanmamış</em> tahmini değerler içeriyor. Sonucu kullanmadan önce oranı Resmî Gazete ya da TCMB duyurusundan teyit edin.
          </p>
        ) : null}
        {result === null ? (
          <p className="calc-empty">Anapara ve geçerli bir tarih aralığı girin.</p>
        ) : isCalcError(result) ? (
          <div className="calc-error" role="alert">
            <strong>Hesaplama yapılamadı</strong>
            <div>{result.mesaj}</div>
          </div>
        ) : (
          <>
            <Figure label="Toplam faiz" value={tl(result.toplamFaiz)} strong testId="toplam-faiz" />
            <Figure label="Anapara + faiz" value={tl(result.toplam)} testId="anapara-faiz" />
            {result.uyari ? <p className="calc-warn calc-warn--soft">{result.uyari}</p> : null}
            <h3 className="calc-subtitle">Dönem dökümü</h3>
            <table className="calc-table" data-testid="faiz-donemler">
              <thead>
                <tr>
                  <th>Dönem</th>
                  <th>Oran</th>
                  <th>Tutar</th>
                </tr>
              </thead>
              <tbody>
                {result.dilimler.map((s) => (
                  <tr key={s.baslangic}>
                    <td>
                      {trDate(s.baslangic)} – {trDate(previousDay(s.bitis))} ({s.gunSayisi} gün)
                    </td>
                    <td>%{formatAmount(s.oran * 100).replace(/,00$/, "")}</td>
                    <td>{tl(s.tutar)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </>
        )}
        <p className="calc-hint">Basit faiz formülü uygulanır (anapara × oran × gün/365).</p>
        <Disclaimer sources="Resmî Gazete'deki yasal faiz oranı ve TCMB avans oranı" verifiedAt={snapshot.verifiedAt.interest} />
      </section>
    </div>
  );
}

// ---------- İnfaz ----------

const penaltyKinds: { id: PenaltyKind; label: string }[] = [
  { id: "sureli", label: "Süreli hapis" },
  { id: "muebbet", label: "Müebbet" },
  { id: "agir_muebbet", label: "Ağırlaştırılmış müebbet" },
];
const recidivisms: { id: Recidivism; label: string }[] = [
  { id: "yok", label: "Yok" },
  { id: "ilk", label: "Tekerrür (ilk)" },
  { id: "ikinci", label: "İkinci defa tekerrür (hükümde belirtilmiş)" },
];
const specials: { id: SpecialStatus; label: string }[] = [
  { id: "yok", label: "Yok" },
  { id: "kadin_0_6", label: "0-6 yaş grubunda çocuğu olan kadın" },
  { id: "agir_hasta", label: "Ağır hasta, engelli veya kocama (rapora bağlı)" },
  { id: "yas70", label: "70 yaşını bitirmiş" },
  { id: "yas65_agir_hasta", label: "65 yaşını bitirmiş ve ağır hasta, engelli veya kocama" },
];

function SentenceTool({ snapshot }: { snapshot: LegalSnapshot }) {
  const cats = useMemo(() => sentenceCategories(), []);
  const notes = useMemo(() => sentenceNotes(), []);
  const [sucTuru, setSucTuru] = useState("genel");
  const [cezaTuru, setCezaTuru] = useState<PenaltyKind>("sureli");
  const [yil, setYil] = useState("10");
  const [ay, setAy] = useState("0");
  const [gun, setGun] = useState("0");
  const [birden, setBirden] = useState(false);
  const [giris, setGiris] = useState(todayIstanbul());
  const [mahsup, setMahsup] = useState("0");
  const [sucTarihi, setSucTarihi] = useState("");
  const [orgut, setOrgut] = useState(false);
  const [tekerrur, setTekerrur] = useState<Recidivism>("yok");
  const [ozel, setOzel] = useState<SpecialStatus>("yok");
  const result = sentenceExecution({
    sucTuru,
    cezaTuru,
    cezaYil: num(yil),
    cezaAy: num(ay),
    cezaGun: num(gun),
    birdenFazlaCeza: birden,
    hapisBaslangic: giris,
    mahsupGun: num(mahsup),
    sucTarihi: sucTarihi || null,
    orgutFaaliyeti: orgut,
    tekerrur,
    ozelDurum: ozel,
  });
  const category = cats.find((c) => c.id === sucTuru);
  const groups = [...new Set(cats.map((c) => c.group))];
  useCalcEvent("infaz", JSON.stringify([sucTuru, cezaTuru, yil, ay, gun, birden, giris, mahsup, sucTarihi, orgut, tekerrur, ozel]), !isCalcError(result), {});

  return (
    <div className="calc-grid">
      <section className="calc-inputs">
        <Field label="Suç türü">
          <select className="field__input" value={sucTuru} onChange={(e) => setSucTuru(e.target.value)}>
            {groups.map((g) => (
              <optgroup key={g} label={g}>
                {cats.filter((c) => c.group === g).map((c) => (
                  <option key={c.id} value={c.id}>{c.label}</option>
                ))}
              </optgroup>
            ))}
          </select>
        </Field>
        {category?.note ? <p className="calc-hint">{category.note}</p> : null}
        <Choice label="Ceza türü" options={penaltyKinds} value={cezaTuru} onChange={setCezaTuru} />
        {cezaTuru === "sureli" ? (
          <div className="field-row">
            <Field label="Yıl"><input className="field__input" inputMode="numeric" value={yil} onChange={(e) => setYil(e.target.value)} /></Field>
            <Field label="Ay"><input className="field__input" inputMode="numeric" value={ay} onChange={(e) => setAy(e.target.value)} /></Field>
            <Field label="Gün"><input className="field__input" inputMode="numeric" value={gun} onChange={(e) => setGun(e.target.value)} /></Field>
          </div>
        ) : null}
        <label className="calc-check">
          <input type="checkbox" checked={birden} onChange={(e) => setBirden(e.target.checked)} />{" "}
          {cezaTuru === "sureli" ? "Birden fazla cezanın toplamı (içtima edilmiş cezalar)" : "Bu cezayla birlikte başka müebbet veya süreli ceza da infaz ediliyor"}
        </label>
        <div className="field-row">
          <Field label="Cezaevine giriş tarihi"><input className="field__input" type="date" value={giris} onChange={(e) => setGiris(e.target.value)} /></Field>
          <Field label="Mahsup (gün)" hint={notes.form[1]}><input className="field__input" inputMode="numeric" value={mahsup} onChange={(e) => setMahsup(e.target.value)} /></Field>
        </div>
        <Field label="Suç tarihi" hint={notes.form[0]}>
          <input className="field__input" type="date" value={sucTarihi} onChange={(e) => setSucTarihi(e.target.value)} />
        </Field>
        <label className="calc-check">
          <input type="checkbox" checked={orgut} onChange={(e) => setOrgut(e.target.checked)} /> Suç örgütü kurma/yönetme (TCK 220) veya örgüt faaliyeti çerçevesinde işlenen suç
        </label>
        <Field label="Tekerrür">
          <select className="field__input" value={tekerrur} onChange={(e) => setTekerrur(e.target.value as Recidivism)}>
            {recidivisms.map((r) => <option key={r.id} value={r.id}>{r.label}</option>)}
          </select>
        </Field>
        <Field label="Özel durum">
          <select className="field__input" value={ozel} onChange={(e) => setOzel(e.target.value as SpecialStatus)}>
            {specials.map((r) => <option key={r.id} value={r.id}>{r.label}</option>)}
          </select>
        </Field>
      </section>
      <section className="calc-result">
        {isCalcError(result) ? (
          <div className="calc-error" role="alert"><strong>Hesaplama yapılamadı</strong><div>{result.mesaj}</div></div>
        ) : (
          <>
            {result.ks ? (
              <Figure label="Koşullu salıverilme" detail={`${result.ks.yazi} · ${result.ks.dayanak}`} value={`${trDate(result.ks.tarih)} · cezaevinde ${result.ks.gun} gün`} strong testId="ks" />
            ) : (
              <Figure label="Koşullu salıverilme" value="Uygulanmaz" strong testId="ks" />
            )}
            {result.ds ? <Figure label="Denetimli serbestlik" detail={`${result.ds.aciklama} · ${result.ds.dayanak}`} value={trDate(result.ds.tarih)} testId="ds" /> : null}
            {result.dsErken ? (
              <>
                <Figure label="Koşullara bağlı erken denetimli serbestlik" detail={result.dsErken.dayanak} value={trDate(result.dsErken.tarih)} />
                <p className="calc-hint">{result.dsErken.kosul}</p>
              </>
            ) : null}
            {result.cezaBitis ? <Figure label="Ceza bitiş tarihi (hakederek tahliye)" value={trDate(result.cezaBitis)} testId="ceza-bitis" /> : null}
            {result.toplamGun !== null ? <p>Toplam infaz süresi: {sentenceDurationText(result.toplamGun)}</p> : null}
            {result.uygulananlar.length ? <ul className="calc-list">{result.uygulananlar.map((t) => <li key={t}>{t}</li>)}</ul> : null}
            {result.uyarilar.map((t) => <p key={t} className="calc-warn calc-warn--soft">{t}</p>)}
          </>
        )}
        <ul className="calc-list calc-hint">{notes.sonuc.map((t) => <li key={t}>{t}</li>)}</ul>
        <Disclaimer sources="infaz savcılığının düzenlediği müddetname" verifiedAt={snapshot.verifiedAt.infaz} />
      </section>
    </div>
  );
}

// ---------- İşçilik ----------

function LabourTool({ snapshot }: { snapshot: LegalSnapshot }) {
  const today = todayIstanbul();
  const [giris, setGiris] = useState(yearsBefore(today, 5));
  const [cikis, setCikis] = useState(today);
  const [ucret, setUcret] = useState("30000");
  const [izin, setIzin] = useState("0");
  const [fm, setFm] = useState("0");
  const [ht, setHt] = useState("0");
  const [gt, setGt] = useState("0");
  const exitYear = Number(cikis.slice(0, 4)) || Number(today.slice(0, 4));
  const constants = snapshot.laborConstants[String(laborYear(snapshot, exitYear))];
  const ready = giris !== "" && cikis !== "" && ucret.trim() !== "" && constants !== undefined;
  const result = ready
    ? labourReceivables(
        { giris, cikis, brutUcret: parseAmount(ucret) || -1, izinGun: num(izin), fmSaat: num(fm), haftaTatiliSaat: num(ht), genelTatilSaat: num(gt) },
        constants,
      )
    : null;
  useCalcEvent("iscilik", JSON.stringify([giris, cikis, ucret, izin, fm, ht, gt]), result !== null && !isCalcError(result), {
    izin: num(izin) > 0,
    mesai: num(fm) > 0,
    tatil: num(ht) > 0 || num(gt) > 0,
  });

  return (
    <div className="calc-grid">
      <section className="calc-inputs">
        <div className="field-row">
          <Field label="İşe giriş"><input className="field__input" type="date" value={giris} onChange={(e) => setGiris(e.target.value)} /></Field>
          <Field label="Çıkış"><input className="field__input" type="date" value={cikis} onChange={(e) => setCikis(e.target.value)} /></Field>
        </div>
        <Field label="Brüt aylık ücret (TL)"><input className="field__input" inputMode="decimal" value={ucret} onChange={(e) => setUcret(e.target.value)} /></Field>
        <Field label="Kullanılmamış yıllık izin (gün)"><input className="field__input" inputMode="numeric" value={izin} onChange={(e) => setIzin(e.target.value)} /></Field>
        <div className="field-row">
          <Field label="FM saat"><input className="field__input" inputMode="decimal" value={fm} onChange={(e) => setFm(e.target.value)} /></Field>
          <Field label="Hafta T. saat"><input className="field__input" inputMode="decimal" value={ht} onChange={(e) => setHt(e.target.value)} /></Field>
          <Field label="Genel T. saat"><input className="field__input" inputMode="decimal" value={gt} onChange={(e) => setGt(e.target.value)} /></Field>
        </div>
        {snapshot.unverified.labor ? <UnverifiedInput what="kıdem tazminatı tavanı" source="Hazine ve Maliye Bakanlığı duyurusu" /> : null}
      </section>
      <section className="calc-result">
        {snapshot.unverified.labor ? <UnverifiedResult what="kıdem tazminatı tavanı" source="Hazine ve Maliye Bakanlığı duyurusu" /> : null}
        {result === null ? (
          <p className="calc-empty">Tarihleri ve brüt ücreti girin.</p>
        ) : isCalcError(result) ? (
          <div className="calc-error" role="alert"><strong>Hesaplama yapılamadı</strong><div>{result.mesaj}</div></div>
        ) : (
          <>
            <h3 className="calc-subtitle">Hizmet süresi &amp; ücret</h3>
            <p data-testid="hizmet-suresi">
              {result.hizmetSuresi.yil} yıl {result.hizmetSuresi.ay} ay {result.hizmetSuresi.gun} gün
            </p>
            <div className="calc-block">
              <Figure label="Günlük brüt" value={tl(result.gunlukUcret)} />
              <Figure label="Saatlik brüt" value={tl(result.saatlikUcret)} />
            </div>
            <div className="calc-block">
              <Figure label="Kıdem tazminatı" detail={`Yıllık birim: ${tl(result.kidem.yillikBirim)}${result.kidem.tavanaTakildi ? " (tavana takıldı)" : ""}`} value={tl(result.kidem.tutar)} testId="kidem" />
              <Figure label="İhbar tazminatı" detail="Günlük ücret × ihbar günü" value={tl(result.ihbar.tutar)} testId="ihbar" />
              <Figure label="Yıllık izin" value={tl(result.yillikIzin.tutar)} />
              <Figure label="Fazla mesai" value={tl(result.fazlaMesai.tutar)} />
              <Figure label="Hafta tatili çalışması" value={tl(result.haftaTatili.tutar)} />
              <Figure label="Genel tatil çalışması" value={tl(result.genelTatili.tutar)} />
              <Figure label="Toplam brüt alacak" value={tl(result.toplam)} strong testId="iscilik-toplam" />
            </div>
          </>
        )}
        <p className="calc-hint">Hesap yalnızca brüt tutarları verir. Vergi/SGK kesintileri ve net dönüşüm dahil değildir. Kıdem tavanı yıllık iki kez güncellenir.</p>
        <Disclaimer sources="Hazine ve Maliye Bakanlığı'nın kıdem tavanı duyurusu" verifiedAt={snapshot.verifiedAt.labor} />
      </section>
    </div>
  );
}

// ---------- İcra kapak ----------

interface CoverPrefillStored {
  asilAlacak?: number;
  islemisFaiz?: number;
  masraf?: number;
  vekaletUcreti?: number;
  takipTarihi?: string;
  tahsilatlar?: { tarih: string; tutar: number }[];
  kunye?: string;
}

function takePrefill(): CoverPrefillStored | null {
  const parsed = readJson<unknown>("session", prefillKey);
  session.remove(prefillKey);
  return parsed && typeof parsed === "object" ? (parsed as CoverPrefillStored) : null;
}

const amountText = (n: number | undefined) => (n && Number.isFinite(n) ? String(n).replace(".", ",") : "");
const coverTypes: CoverInterestType[] = ["yasal", "ticari_temerrut", "avans", "sabit"];

function CoverTool({ snapshot, prefill }: { snapshot: LegalSnapshot; prefill: CoverPrefillStored | null }) {
  const today = todayIstanbul();
  const [asil, setAsil] = useState(amountText(prefill?.asilAlacak));
  const [islemis, setIslemis] = useState(amountText(prefill?.islemisFaiz));
  const [masraf, setMasraf] = useState(amountText(prefill?.masraf));
  const [vekalet, setVekalet] = useState(amountText(prefill?.vekaletUcreti));
  const [takip, setTakip] = useState(prefill?.takipTarihi ?? "");
  const [hesap, setHesap] = useState(today);
  const [type, setType] = useState<CoverInterestType>("yasal");
  const [sabit, setSabit] = useState("");
  const [rows, setRows] = useState<{ tarih: string; tutar: string }[]>(
    (prefill?.tahsilatlar ?? []).map((t) => ({ tarih: t.tarih, tutar: amountText(t.tutar) })),
  );
  const kunye = prefill?.kunye;
  const inputs: CoverInputs = {
    asilAlacak: asil,
    islemisFaiz: islemis,
    masraf,
    vekaletUcreti: vekalet,
    takipTarihi: takip,
    hesapTarihi: hesap,
    faizTuru: type,
    sabitOran: type === "sabit" ? (parseDecimalComma(sabit) ?? 0) / 100 : undefined,
    tahsilatlar: rows,
    kunye,
  };
  const result = coverAccount(inputs, snapshot.interestRates);
  useCalcEvent("kapak", JSON.stringify(inputs), !isCoverError(result), { tur: type });

  const copyAccount = async () => {
    if (isCoverError(result)) return;
    try {
      await navigator.clipboard.writeText(coverAccountText(inputs, result, coverInterestLabel(type, sabit)));
      showToast("Kapak hesabı kopyalandı.", { kind: "success" });
    } catch {
      showToast("Kopyalanamadı; tarayıcı pano iznini engelledi.");
    }
  };

  return (
    <div className="calc-grid">
      <section className="calc-inputs">
        {kunye ? <p className="calc-warn calc-warn--soft">UYAP’tan: {kunye}. Takip tarihini ve faiz türünü kontrol edin.</p> : null}
        <div className="field-row">
          <Field label="Asıl alacak (TL)"><input className="field__input" inputMode="decimal" value={asil} onChange={(e) => setAsil(e.target.value)} /></Field>
          <Field label="İşlemiş faiz (TL)"><input className="field__input" inputMode="decimal" value={islemis} onChange={(e) => setIslemis(e.target.value)} /></Field>
        </div>
        <div className="field-row">
          <Field label="Masraf (TL)"><input className="field__input" inputMode="decimal" value={masraf} onChange={(e) => setMasraf(e.target.value)} /></Field>
          <Field label="Vekalet ücreti (TL)"><input className="field__input" inputMode="decimal" value={vekalet} onChange={(e) => setVekalet(e.target.value)} /></Field>
        </div>
        <div className="field-row">
          <Field label="Takip tarihi"><input className="field__input" type="date" value={takip} onChange={(e) => setTakip(e.target.value)} /></Field>
          <Field label="Hesap tarihi"><input className="field__input" type="date" value={hesap} onChange={(e) => setHesap(e.target.value)} /></Field>
        </div>
        <Field label="Faiz türü">
          <select className="field__input" value={type} onChange={(e) => setType(e.target.value as CoverInterestType)}>
            {coverTypes.map((t) => (
              <option key={t} value={t}>{t === "sabit" ? "Sözleşmedeki sabit oran" : interestTypeLabel(t)}</option>
            ))}
          </select>
        </Field>
        {type === "sabit" ? (
          <Field label="Yıllık oran (%)"><input className="field__input" inputMode="decimal" placeholder="ör. 24" value={sabit} onChange={(e) => setSabit(e.target.value)} /></Field>
        ) : null}
        <h3 className="calc-subtitle">Tahsilatlar</h3>
        {rows.length === 0 ? <p className="calc-hint">Tahsilat yoksa boş bırakın.</p> : null}
        {rows.map((row, i) => (
          <div className="calc-collection" key={i}>
            <input className="field__input" type="date" aria-label="Tahsilat tarihi" value={row.tarih} onChange={(e) => setRows(rows.map((r, j) => (j === i ? { ...r, tarih: e.target.value } : r)))} />
            <input className="field__input" inputMode="decimal" aria-label="Tahsilat tutarı" value={row.tutar} onChange={(e) => setRows(rows.map((r, j) => (j === i ? { ...r, tutar: e.target.value } : r)))} />
            <button type="button" className="button button--ghost" title="Tahsilatı silin" aria-label="Tahsilatı silin" onClick={() => setRows(rows.filter((_, j) => j !== i))}>×</button>
          </div>
        ))}
        <button type="button" className="button button--ghost calc-add" onClick={() => setRows([...rows, { tarih: "", tutar: "" }])}>Ekleyin</button>
      </section>
      <section className="calc-result">
        {isCoverError(result) ? (
          <p className="calc-empty">{result.hata}</p>
        ) : (
          <>
            <div className="calc-block">
              <Figure label="Asıl alacak" value={tl(result.kalan.asil)} />
              <Figure label="İşlemiş faiz (takip öncesi)" value={tl(result.kalan.islemisFaiz)} />
              <Figure label="Takip sonrası faiz" value={tl(result.kalan.takipSonrasiFaiz)} testId="takip-sonrasi-faiz" />
              <Figure label="Masraf ve vekalet ücreti" value={tl(result.kalan.masraf)} />
              <Figure label="Tahsil edilen" value={tl(result.tahsilatToplam)} />
              <Figure label={`Kalan borç · ${trDate(hesap)}`} value={tl(result.kalan.toplam)} strong testId="kalan-borc" />
            </div>
            <button type="button" className="button button--primary" onClick={() => void copyAccount()}>Hesabı kopyalayın</button>
            <h3 className="calc-subtitle">Mahsup adımları (TBK m.100: önce masraf ve faiz, sonra asıl alacak)</h3>
            <table className="calc-table">
              <thead>
                <tr><th>Tarih</th><th>Olay</th><th>Asıl</th><th>Faiz</th><th>Masraf</th></tr>
              </thead>
              <tbody>
                {result.adimlar.map((s, i) => (
                  <tr key={i}>
                    <td>{trDate(s.tarih)}</td><td>{s.olay}</td><td>{formatAmount(s.asil)}</td><td>{formatAmount(s.faiz)}</td><td>{formatAmount(s.masraf)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
            {result.uyarilar.map((t) => <p key={t} className="calc-hint">{t}</p>)}
          </>
        )}
        <Disclaimer sources="UYAP'taki dosya hesabı" verifiedAt={snapshot.verifiedAt.interest} />
      </section>
    </div>
  );
}

// ---------- page ----------

export default function CalculatorsScreen({ onBackToWorkspace, initialTab }: ScreenProps & { initialTab?: CalcTab }) {
  const snapshot = useLegalData();
  const offered = tabs.filter((t) => !calculatorsInMaintenance.has(t.id));
  const [prefill] = useState(() => takePrefill());
  const [tab, setTab] = useState<CalcTab>(() => {
    const wanted = prefill ? "kapak" : (initialTab ?? "sure");
    return offered.some((t) => t.id === wanted) ? wanted : (offered[0]?.id ?? "sure");
  });
  useEffect(() => onWindowEvent("doravek:kapak-ac", () => setTab("kapak")), []);

  if (allCalculatorsInMaintenance()) {
    return (
      <div className="screen calc-screen">
        <h1 className="screen__title">Hesaplama araçları bakımda</h1>
        <p className="screen__text">
          Hesaplayıcılarımızı güncel mevzuat ve Yargıtay kararlarıyla baştan doğruluyoruz. Bu süreçte yanlış sonuç vermemeleri için geçici olarak kapattık. Süre ve tutarlarınızı bu arada resmî kaynaklardan (ilgili kanun maddesi, Resmî Gazete, TCMB, TBB tarifesi) hesaplayın.
        </p>
        <button className="button button--ghost" onClick={onBackToWorkspace}>Sohbete dönün</button>
      </div>
    );
  }
  const label = tabs.find((t) => t.id === tab)?.label ?? "";
  return (
    <div className="calc-screen" data-testid="calculators">
      <header className="calc-header">
        <h1 className="calc-title">{label} hesaplayıcı</h1>
        <button className="button button--ghost" onClick={onBackToWorkspace}>Sohbete dönün</button>
      </header>
      <nav className="calc-tabs" role="tablist">
        {offered.map((t) => (
          <button key={t.id} role="tab" aria-selected={t.id === tab} className={t.id === tab ? "calc-tab calc-tab--on" : "calc-tab"} onClick={() => setTab(t.id)}>
            {t.label}
          </button>
        ))}
      </nav>
      <div className="calc-body" role="tabpanel">
        {tab === "sure" ? <DeadlineTool snapshot={snapshot} /> : null}
        {tab === "harc" ? <FeesTool snapshot={snapshot} /> : null}
        {tab === "faiz" ? <InterestTool snapshot={snapshot} /> : null}
        {tab === "infaz" ? <SentenceTool snapshot={snapshot} /> : null}
        {tab === "iscilik" ? <LabourTool snapshot={snapshot} /> : null}
        {tab === "kapak" ? <CoverTool snapshot={snapshot} prefill={prefill} /> : null}
      </div>
    </div>
  );
}
