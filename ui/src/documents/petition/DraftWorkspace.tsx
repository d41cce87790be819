// The "dilekce" and "sozlesme" modes: the landing composer, then the A4-like page with the draft
// (blocks while it streams, an editable page once it stands) beside the petition assistant.
import { Fragment, type ReactNode, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { getChatWithMessages } from "../../assistant/conversations/store";
import type { ModeViewProps } from "../../assistant/workspace/Workspace";
import { findPlaceholders, viewBlocks, type ViewBlock } from "../../engine/petition";
import { exportDraftAsUdf } from "../udf/export";
import { DraftSession } from "./draftSession";
import { uyapGonderimDestekli } from "./uyapHandoff";
import { taslakDosyaAdi, yazdirmaBasligi, type TaslakTuru } from "./outputNames";
import "./petition.css";

const hint =
  "Eksik bilgileri buraya yazabilirsiniz: “davacı Ali Veli, TC 123…”, soru sorabilirsiniz: “hangi mahkemeye veririm?” ya da düzeltme isteyebilirsiniz: “neticeyi daha sert yaz”.";

function Highlighted({ text }: { text: string }) {
  const parts: ReactNode[] = [];
  let at = 0;
  for (const p of findPlaceholders(text)) {
    if (p.start > at) parts.push(text.slice(at, p.start));
    parts.push(
      <mark key={p.start} className="draft-blank" title={`Doldurulması gereken alan: ${p.name}`}>
        {text.slice(p.start, p.end)}
      </mark>,
    );
    at = p.end;
  }
  parts.push(text.slice(at));
  return <>{parts}</>;
}

function Block({ block }: { block: ViewBlock }) {
  switch (block.kind) {
    case "spacer":
      return <div className="draft-spacer" />;
    case "court":
      return <p className="draft-court"><Highlighted text={block.text} /></p>;
    case "heading":
      return <p className="draft-heading"><Highlighted text={block.text} /></p>;
    case "label":
      return (
        <div className="draft-label">
          <span className="draft-label__name">{block.text} :</span>
          <span className="draft-label__value">
            <Highlighted text={[block.value, ...block.lines.map((l) => l.trim())].filter(Boolean).join("\n")} />
          </span>
        </div>
      );
    case "signature":
      return <div className="draft-signature">{block.lines.map((l, i) => <div key={i}><Highlighted text={l.trim()} /></div>)}</div>;
    default:
      return <p className={block.kind === "item" ? "draft-item" : "draft-paragraph"}><Highlighted text={block.lines.join("\n")} /></p>;
  }
}

export function DraftWorkspace({ mode, modeTabs, initialText = "", conversationId, onConversationCreated }: ModeViewProps & { mode: TaslakTuru }) {
  const [session] = useState(() => new DraftSession({ tur: mode, onChatCreated: onConversationCreated }));
  const s = useSyncExternalStore(session.subscribe, session.getState);
  const [input, setInput] = useState(initialText);
  const [editing, setEditing] = useState(false);
  const [showVersions, setShowVersions] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  useEffect(() => () => session.cancel(), [session]);
  // The extension marks the page once it has loaded, which may be after this screen opened.
  const [uyapOk, setUyapOk] = useState(uyapGonderimDestekli);
  useEffect(() => {
    const again = setTimeout(() => setUyapOk(uyapGonderimDestekli()), 1500);
    return () => clearTimeout(again);
  }, []);
  useEffect(() => {
    if (!conversationId || conversationId === session.getState().chatId) return;
    let live = true;
    void getChatWithMessages(conversationId, (t) => t)
      .then(({ chat }) => live && session.open(chat))
      .catch(() => live && setNotice("Bu sohbet bulunamadı."));
    return () => {
      live = false;
    };
  }, [session, conversationId]);
  const blocks = useMemo(() => viewBlocks(s.draftText), [s.draftText]);
  const label = mode === "sozlesme" ? "Sözleşme" : "Dilekçe";
  const send = () => {
    session.send(input);
    setInput("");
  };
  const composer = (placeholder: string) => (
    <div className="composer">
      <textarea className="composer__input" rows={3} aria-label="Mesaj" placeholder={placeholder} value={input} onChange={(e) => setInput(e.target.value)}
        onKeyDown={(e) => { if (e.key === "Enter" && !e.shiftKey) { e.preventDefault(); send(); } }} />
      <div className="composer__bar composer__bar--end">
        <span className="composer__hint">Kişisel veriler gönderilmeden önce maskelenir.</span>
        <button type="button" className="button button--primary" disabled={s.running || !input.trim()} onClick={send}>Gönder</button>
      </div>
    </div>
  );

  if (!s.messages.length && !s.draftText) {
    return (
      <div className="workspace" data-testid="workspace">
        <div className="workspace__hero">
          <h1 className="workspace__title">{mode === "sozlesme" ? "Hangi sözleşmeyi hazırlayalım?" : "Hangi dilekçeyi hazırlayalım?"}</h1>
          {modeTabs}
          {composer("Olayı anlatın; dilekçenizi hazırlayalım.")}
        </div>
      </div>
    );
  }

  const placeholdersLeft = new Set(findPlaceholders(s.draftText).map((p) => p.field)).size;
  const confirmBlanks = (what: string) =>
    placeholdersLeft === 0 || window.confirm(`Dilekçede ${placeholdersLeft} boş sarı alan var\n\n${what}`);
  const done = s.version > 0 && !s.streaming && !s.running;
  const download = async (kind: "docx" | "udf") => {
    const name = taslakDosyaAdi(mode, s.version, kind);
    if (!confirmBlanks(`İndirilen ${kind === "udf" ? "UDF" : "Word"} dosyasında köşeli parantezli yer tutucular kalacak. UYAP'a yüklemeden önce bunları doldurmanız gerekir.`)) return;
    try {
      if (kind === "docx") (await import("./docxExport")).exportDraftAsDocx(s.draftText, name);
      else exportDraftAsUdf(s.draftText, name);
      setNotice(`${name} indirildi`);
    } catch {
      setNotice(`${kind === "udf" ? "UDF" : "Word"} dosyası hazırlanamadı. Sayfayı yenileyip tekrar deneyin; sürerse metni kopyalayıp bize bildirin.`);
    }
    setTimeout(() => setNotice(null), 4000);
  };
  const print = async () => {
    if (!confirmBlanks("Yazdırılan belgede köşeli parantezli yer tutucular kalacak.")) return;
    try {
      await (await import("./pdfYazdir")).dilekceyiYazdir(s.draftText, yazdirmaBasligi(mode, s.version));
    } catch (error) {
      setNotice(error instanceof Error && error.message === "Yazdırma penceresi açılamadı." ? error.message : "PDF hazırlanamadı.");
    }
  };
  const sendToUyap = async () => {
    if (!confirmBlanks("Köşeli parantezli yer tutucular dilekçede kalacak. UYAP’a göndermeden önce bunları doldurmanız gerekir.")) return;
    const { uyapaGonderimeHazirla } = await import("./uyapHandoff");
    const sonuc = await uyapaGonderimeHazirla(s.draftText, null).catch(() => ({ ok: false as const, hata: "Dilekçe eklentiye iletilemedi." }));
    setNotice(
      sonuc.ok
        ? "Dilekçe " +
            (sonuc.uyapSekmesi ? "UYAP sekmenize iletildi" : "eklentiye iletildi. UYAP Avukat Portalı’nı açın") +
            ". Dosyanın Evrak Gönder ekranında paneldeki “Dosya seçme alanına koyun”a basın; Gönder’e siz basarsınız." +
            (sonuc.dosyaBagli ? "" : " Dilekçe bir müvekkil dosyasına bağlı değil; doğru UYAP dosyasında olduğunuzu kontrol edin.")
        : sonuc.hata || "Dilekçe eklentiye iletilemedi.",
    );
    setTimeout(() => setNotice(null), 9000);
  };
  const save = async () => {
    if (s.saved) {
      if (!(await session.setSaved(null))) setNotice("Kayıttan çıkarılamadı");
      return;
    }
    const first = s.draftText.split("\n").find((l) => l.trim())?.trim().slice(0, 80) ?? "";
    const name = window.prompt("Dilekçe adı", first);
    if (name === null || !name.trim()) return;
    setNotice((await session.setSaved(name.slice(0, 120))) ? "Dilekçe kaydedildi" : "Dilekçe kaydedilemedi");
    setTimeout(() => setNotice(null), 2200);
  };

  return (
    <div className="draft-workspace" data-testid="draft-workspace">
      <section className="draft-sheet-area">
        <header className="draft-header">
          <h2>{label} Taslağı{s.version > 0 ? ` · v${s.version}` : ""}</h2>
          {s.streaming && <span className="draft-status">Yazılıyor</span>}
          {done && (
            <div className="draft-actions">
              <button type="button" className="button button--ghost" onClick={() => setShowVersions((v) => !v)}>Sürümler</button>
              <button type="button" className="button button--ghost" onClick={() => void save()}
                title={s.saved ? "Kayıtlı (Kayıtlı Dilekçeler'den çıkarmak için tekrar tıklayın)" : "Bu dilekçeye ad verin, sol menüdeki Kayıtlı Dilekçeler listesinde görünsün"}>
                {s.saved ? "Kayıtlı" : "Kaydet"}
              </button>
              <button type="button" className="button button--ghost" onClick={() => void download("docx")}>Word’e indirin</button>
              <button type="button" className="button button--ghost" onClick={() => void download("udf")}>UDF indirin</button>
              {mode === "dilekce" && uyapOk && (
                <button type="button" className="button button--ghost" onClick={() => void sendToUyap()}>UYAP’a gönderin</button>
              )}
              <button type="button" className="button button--ghost" onClick={() => void print()}>PDF / Yazdır</button>
              {mode === "dilekce" && <button type="button" className="button button--ghost" disabled title="E-imza ile imzalama yakında eklenecek">E-imza (yakında)</button>}
            </div>
          )}
        </header>
        {showVersions && (
          <div className="draft-versions" role="menu">
            {s.versions.length === 0 ? (
              <p>Henüz önceki sürüm yok. Yapay zekâ metni yeniden yazdığında önceki hâli burada saklanır.</p>
            ) : (
              s.versions.map((v) => (
                <button key={`${v.v}-${v.at}`} type="button" role="menuitem" className="draft-version" onClick={() => { session.restore(v); setShowVersions(false); }}>
                  <strong>Sürüm {v.v}</strong>{" "}
                  <span>{new Date(v.at).toLocaleString("tr-TR", { timeZone: "Europe/Istanbul", day: "numeric", month: "short", hour: "2-digit", minute: "2-digit" })}</span>
                  <span className="draft-version__text">{v.text.slice(0, 140)}</span>
                </button>
              ))
            )}
          </div>
        )}
        {notice && <p className="notice" role="status">{notice}</p>}
        {s.warning && <p className="notice notice--warn" role="status">{s.warning}</p>}
        {s.error ? (
          <div className="draft-error" role="alert">
            <p>{s.error}</p>
          </div>
        ) : (
          <div className="draft-sheet" data-testid="draft-sheet">
            {!s.draftText && <p className="draft-waiting">{label}niz birazdan burada belirecek</p>}
            {done && editing ? (
              <textarea className="draft-editor" aria-label="Taslak metni" value={s.draftText} autoFocus
                onChange={(e) => session.edit(e.target.value)} onBlur={() => { session.commitEdit(); setEditing(false); }} />
            ) : (
              <div className="draft-blocks" onClick={() => done && setEditing(true)}>
                {blocks.map((b, i) => <Fragment key={i}><Block block={b} /></Fragment>)}
              </div>
            )}
          </div>
        )}
      </section>
      <aside className="draft-panel" aria-label={`${label} asistanı`}>
        <h3>Dilekçe asistanı</h3>
        <div className="draft-panel__messages">
          {s.messages.length === 0 && <p className="draft-panel__hint">{hint}</p>}
          {s.messages.map((m) => m.text && <p key={m.id} className={`draft-msg draft-msg--${m.role}`}>{m.text}</p>)}
        </div>
        {composer("Dilekçede değişiklik isteyin veya soru sorun…")}
      </aside>
    </div>
  );
}

export default function DilekceView(props: ModeViewProps) {
  return <DraftWorkspace {...props} mode="dilekce" />;
}

export function SozlesmeView(props: ModeViewProps) {
  return <DraftWorkspace {...props} mode="sozlesme" />;
}
