// "Dosyalarım": the list of case files, the editor, and one case's page with its documents,
// timeline and AI-use log.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { ScreenProps } from "../../core/shell/screens";
import { confirm } from "../../core/ui/confirm";
import { showToast } from "../../core/ui/toasts";
import { local } from "../../data/storage";
import { backend } from "../../core/backend/client";
import { onWindowEvent } from "../../core/windowEvents";
import {
  addNote,
  archiveCaseFile,
  caseTimeline,
  createCaseFile,
  deleteCaseFile,
  deleteDocument,
  documentDownloadUrl,
  getCaseFile,
  listCaseAiLog,
  listCaseFiles,
  listDocuments,
  logCaseActivity,
  myOfficeName,
  setCaseAiVerification,
  setVisibility,
  unarchiveCaseFile,
  updateCaseFile,
  uploadDocument,
  type CaseDocumentRow,
  type CaseFields,
  type CaseFileListRow,
  type CaseFileRow,
  type TimelineItem,
} from "./caseFilesApi";
import {
  aiLogCsv,
  aiLogFileName,
  aiModeLabels,
  documentGroup,
  documentGroupLabels,
  sensitiveSuggestion,
  sensitiveSuggestionText,
  trDateTime,
  type AiLogEntry,
  type DocumentGroup,
} from "./caseFileRules";
import { readZip } from "./zipImport";
import { takeRequestedCase } from "./openCase";
import "./caseFiles.css";

const trDay = (iso: string) => new Date(iso).toLocaleDateString("tr-TR", { timeZone: "Europe/Istanbul" });
const lowerTr = (s: string | null | undefined) => (s ?? "").toLocaleLowerCase("tr-TR");

export default function CaseFilesScreen(_props: ScreenProps) {
  const [openId, setOpenId] = useState<string | null>(() => takeRequestedCase());
  const [editing, setEditing] = useState<CaseFileRow | "new" | null>(null);
  useEffect(
    () =>
      onWindowEvent("doravek:dosya-ac", (detail) => {
        if (typeof detail.id === "string") setOpenId(detail.id);
      }),
    [],
  );

  if (editing)
    return (
      <CaseEditor
        initial={editing === "new" ? null : editing}
        onDone={(saved) => {
          setEditing(null);
          if (saved) setOpenId(saved.id);
        }}
      />
    );
  if (openId) return <CaseDetail id={openId} onBack={() => setOpenId(null)} onEdit={setEditing} />;
  return <CaseList onOpen={setOpenId} onNew={() => setEditing("new")} />;
}

function CaseList({ onOpen, onNew }: { onOpen: (id: string) => void; onNew: () => void }) {
  const [rows, setRows] = useState<CaseFileListRow[] | null>(null);
  const [archived, setArchived] = useState(false);
  const [query, setQuery] = useState("");
  const [me, setMe] = useState<string | null>(null);
  const [failure, setFailure] = useState("");
  useEffect(() => {
    void backend.auth.getSession().then(({ data }) => setMe(data.session?.user.id ?? null));
  }, []);
  useEffect(() => {
    let live = true;
    listCaseFiles({ includeArchived: archived })
      .then((r) => live && (setRows(r), setFailure("")))
      .catch((e: Error) => live && setFailure(e.message));
    return () => {
      live = false;
    };
  }, [archived]);
  const shown = useMemo(() => {
    const q = lowerTr(query.trim());
    return (rows ?? []).filter((r) => !q || lowerTr(r.name).includes(q) || lowerTr(r.client_name).includes(q));
  }, [rows, query]);
  return (
    <div className="case-screen">
      <div className="case-header">
        <h1 className="case-title">Dosyalarım</h1>
        <button type="button" className="button button--primary" onClick={onNew}>Yeni dosya</button>
      </div>
      <div className="case-toolbar">
        <input className="field__input case-search" type="search" placeholder="Dosya adı veya müvekkil ara" value={query} onChange={(e) => setQuery(e.target.value)} />
        <label className="case-check">
          <input type="checkbox" checked={archived} onChange={(e) => setArchived(e.target.checked)} /> Arşivlenmişleri de gösterin
        </label>
      </div>
      {failure && <p className="case-error">{failure}</p>}
      {rows && rows.length === 0 && <p className="case-empty">Henüz dosya yok. “Yeni” ile ekleyebilirsiniz.</p>}
      {rows && rows.length > 0 && shown.length === 0 && <p className="case-empty">Eşleşen dosya yok.</p>}
      <ul className="case-list">
        {shown.map((r) => (
          <li key={r.id}>
            <button type="button" className="case-row" onClick={() => onOpen(r.id)}>
              <span className="case-row__name">
                {r.name}
                {r.status === "archived" && " · Arşiv"}
                {r.status === "closed" && " · Kapalı"}
                {r.visibility === "org" && " · Büro"}
              </span>
              <span className="case-row__meta">
                {[r.client_name, r.subject].filter(Boolean).join(" — ")}
                {r.visibility === "org" && me && r.user_id !== me ? " · meslektaşınızın dosyası" : ""}
              </span>
              <span className="case-row__date">{trDay(r.updated_at)}</span>
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

const editorFields: { key: keyof CaseFields; label: string; placeholder?: string; long?: boolean }[] = [
  { key: "name", label: "Dosya adı", placeholder: "örn: Ahmet Y. - İş Davası" },
  { key: "client_name", label: "Müvekkil" },
  { key: "opposing_party", label: "Karşı taraf" },
  { key: "court", label: "Mahkeme" },
  { key: "file_no", label: "Esas / dosya no" },
  { key: "subject", label: "Konu / dava türü", placeholder: "kıdem tazminatı, kira tahliye, trafik kazası tazminatı" },
  { key: "description", label: "Notlarınız", long: true },
];

function CaseEditor({ initial, onDone }: { initial: CaseFileRow | null; onDone: (saved: CaseFileRow | null) => void }) {
  const [fields, setFields] = useState<Record<string, string>>(() =>
    Object.fromEntries(editorFields.map((f) => [f.key, (initial?.[f.key] as string | null) ?? ""])),
  );
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const save = async () => {
    if (!fields.name.trim()) return setError("Dosya adı boş bırakılamaz.");
    setBusy(true);
    try {
      if (initial) {
        const clean = Object.fromEntries(Object.entries(fields).map(([k, v]) => [k, k === "name" ? v.trim() : v.trim() || null]));
        await updateCaseFile(initial.id, clean);
        logCaseActivity(initial.id, "case_update");
        onDone({ ...initial, ...clean });
      } else {
        onDone(await createCaseFile(fields as unknown as CaseFields));
      }
    } catch (e) {
      setError((e as Error).message);
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="case-screen">
      <div className="case-header">
        <h1 className="case-title">{initial ? "Dosyayı düzenleyin" : "Yeni dosya"}</h1>
      </div>
      <form className="case-form" onSubmit={(e) => (e.preventDefault(), void save())}>
        {editorFields.map((f) => (
          <label key={f.key} className="field">
            <span className="field__label">{f.label}</span>
            {f.long ? (
              <textarea className="field__input" rows={4} value={fields[f.key]} onChange={(e) => setFields({ ...fields, [f.key]: e.target.value })} />
            ) : (
              <input className="field__input" placeholder={f.placeholder} value={fields[f.key]} onChange={(e) => setFields({ ...fields, [f.key]: e.target.value })} />
            )}
          </label>
        ))}
        {error && <p className="case-error" role="alert">{error}</p>}
        <div className="case-actions">
          <button type="submit" className="button button--primary" disabled={busy}>Kaydet</button>
          <button type="button" className="button" onClick={() => onDone(null)}>Vazgeç</button>
        </div>
      </form>
    </div>
  );
}

type Tab = "genel" | "uyap" | "zaman" | "denetim";
const tabs: [Tab, string][] = [["genel", "Genel"], ["uyap", "UYAP"], ["zaman", "Zaman çizelgesi"], ["denetim", "Denetim izi"]];
const DISMISS_KEY = "doravek.hassasOneriKapali";

function CaseDetail({ id, onBack, onEdit }: { id: string; onBack: () => void; onEdit: (row: CaseFileRow) => void }) {
  const [row, setRow] = useState<CaseFileRow | null | undefined>(undefined);
  const [docs, setDocs] = useState<CaseDocumentRow[]>([]);
  const [tab, setTab] = useState<Tab>("genel");
  const [me, setMe] = useState<string | null>(null);
  const [office, setOffice] = useState<string | null>(null);
  const [generation, setGeneration] = useState(0);
  const reload = useCallback(() => setGeneration((g) => g + 1), []);

  useEffect(() => {
    logCaseActivity(id, "open");
    void backend.auth.getSession().then(({ data }) => setMe(data.session?.user.id ?? null));
    void myOfficeName().then(setOffice);
  }, [id]);
  useEffect(() => {
    let live = true;
    Promise.all([getCaseFile(id), listDocuments(id)])
      .then(([r, d]) => live && (setRow(r), setDocs(d)))
      .catch((e: Error) => live && (setRow(null), showToast(e.message)));
    return () => {
      live = false;
    };
  }, [id, generation]);
  // Live changes of the case, its documents and its shares; a change reloads after 250 ms of quiet.
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const later = () => {
      clearTimeout(timer);
      timer = setTimeout(reload, 250);
    };
    const channel = backend
      .channel(`case-file-${id}`)
      .on("postgres_changes", { event: "*", schema: "public", table: "case_files", filter: `id=eq.${id}` }, later)
      .on("postgres_changes", { event: "*", schema: "public", table: "case_documents", filter: `case_file_id=eq.${id}` }, later)
      .subscribe();
    return () => {
      clearTimeout(timer);
      void backend.removeChannel(channel);
    };
  }, [id, reload]);

  if (row === undefined) return <div className="case-screen"><p className="case-empty">Yükleniyor…</p></div>;
  if (row === null)
    return (
      <div className="case-screen">
        <button type="button" className="case-back" onClick={onBack}>← Dosyalarım</button>
        <p className="case-empty">Dosya bulunamadı.</p>
      </div>
    );
  const owner = me !== null && row.user_id === me;
  const particulars: [string, string | null][] = [
    ["Müvekkil", row.client_name],
    ["Karşı taraf", row.opposing_party],
    ["Mahkeme", row.court],
    ["Esas / dosya no", row.file_no],
    ["Konu / dava türü", row.subject],
  ];

  const toggleSensitive = async () => {
    if (row.sensitive) {
      const sure = await confirm({ title: "Hassas mod kapatılsın mı?", confirmLabel: "Kapat" });
      if (!sure) return;
    }
    try {
      await updateCaseFile(row.id, { sensitive: !row.sensitive });
      reload();
    } catch (e) {
      showToast((e as Error).message);
    }
  };
  const share = async () => {
    if (row.visibility === "org") {
      await setVisibility(row.id, "private").catch((e: Error) => showToast(e.message));
      return reload();
    }
    const sure = await confirm({
      title: "Dosya büroyla paylaşılsın mı?",
      description: `${office} üyeleri bu dosyayı ve belgelerini görebilir ve düzenleyebilir. Menfaat çatışması riski varsa paylaşmayın.`,
      confirmLabel: "Paylaş",
    });
    if (!sure) return;
    try {
      await setVisibility(row.id, "org");
      logCaseActivity(row.id, "share", office ?? "");
      reload();
    } catch (e) {
      showToast((e as Error).message);
    }
  };
  const archive = async () => {
    if (row.status === "archived") {
      await unarchiveCaseFile(row.id).catch((e: Error) => showToast(e.message));
      return reload();
    }
    const sure = await confirm({ title: "Dosya arşivlensin mi?", description: "Arşivlenen dosyayı istediğiniz zaman geri çıkarabilirsiniz.", confirmLabel: "Arşivle" });
    if (sure) await archiveCaseFile(row.id).then(reload, (e: Error) => showToast(e.message));
  };
  const remove = async () => {
    const sure = await confirm({
      title: "Dosya silinsin mi?",
      description: "Belgeler ve bağlı sohbet bağlantıları da kaybolur. Bu işlem geri alınamaz.",
      confirmLabel: "Sil",
      tone: "danger",
    });
    if (sure) await deleteCaseFile(row.id).then(onBack, (e: Error) => showToast(e.message));
  };

  return (
    <div className="case-screen">
      <button type="button" className="case-back" onClick={onBack}>← Dosyalarım</button>
      <div className="case-header">
        <h1 className="case-title">
          {row.name}
          {row.sensitive && <span className="case-badge">Hassas</span>}
          {row.visibility === "org" && <span className="case-badge case-badge--soft">Büro</span>}
        </h1>
        <div className="case-actions">
          <button type="button" className="button" onClick={() => onEdit(row)}>Düzenle</button>
          {owner && office && (
            <button type="button" className="button" onClick={() => void share()}>{row.visibility === "org" ? "Paylaşımı kapatın" : "Büroyla paylaşın"}</button>
          )}
          <button type="button" className="button" onClick={() => void archive()}>{row.status === "archived" ? "Arşivden çıkarın" : "Arşivle"}</button>
          {owner && <button type="button" className="button button--danger" onClick={() => void remove()}>Sil</button>}
        </div>
      </div>
      <div className="case-tabs" role="tablist">
        {tabs.map(([key, label]) => (
          <button key={key} type="button" role="tab" aria-selected={tab === key} className={`case-tab${tab === key ? " case-tab--on" : ""}`} onClick={() => setTab(key)}>
            {label}
          </button>
        ))}
      </div>
      {tab === "genel" && (
        <>
          <SensitiveSuggestion row={row} onAccept={() => void toggleSensitive()} />
          <dl className="case-particulars">
            {particulars.filter(([, v]) => v).map(([k, v]) => (
              <div key={k}>
                <dt>{k}</dt>
                <dd>{v}</dd>
              </div>
            ))}
          </dl>
          {row.description && <p className="case-description">{row.description}</p>}
          <label className="case-check">
            <input type="checkbox" checked={row.sensitive} onChange={() => void toggleSensitive()} /> Hassas mod (belgeler yapay zekâya gönderilmez)
          </label>
          <Documents caseId={row.id} docs={docs} onChange={reload} />
        </>
      )}
      {tab === "uyap" && <p className="case-empty">Bu dosya için UYAP kaydı gösterilmiyor.</p>}
      {tab === "zaman" && <Timeline caseId={row.id} shared={row.visibility === "org"} generation={generation} />}
      {tab === "denetim" && <AiLog caseId={row.id} caseName={row.name} />}
    </div>
  );
}

function SensitiveSuggestion({ row, onAccept }: { row: CaseFileRow; onAccept: () => void }) {
  const [dismissed, setDismissed] = useState(() => (JSON.parse(local.get(DISMISS_KEY) ?? "[]") as string[]).includes(row.id));
  const category = sensitiveSuggestion(row);
  if (!category || row.sensitive || dismissed) return null;
  const dismiss = () => {
    let list: string[] = [];
    try {
      list = JSON.parse(local.get(DISMISS_KEY) ?? "[]") as string[];
    } catch {
      list = [];
    }
    local.set(DISMISS_KEY, JSON.stringify([...list.filter((x) => x !== row.id), row.id].slice(-500)));
    setDismissed(true);
  };
  return (
    <div className="case-suggest" role="note">
      <p>{sensitiveSuggestionText(category)}</p>
      <button type="button" className="button button--primary" onClick={onAccept}>Hassas moda alın</button>
      <button type="button" className="button" onClick={dismiss}>Gerek yok</button>
    </div>
  );
}

const VIEW_KEY = "doravek:belgeGorunum";

function Documents({ caseId, docs, onChange }: { caseId: string; docs: CaseDocumentRow[]; onChange: () => void }) {
  const [view, setView] = useState<"tur" | "sira">(() => (local.get(VIEW_KEY) === "sira" ? "sira" : "tur"));
  const [progress, setProgress] = useState("");
  const [skipped, setSkipped] = useState<{ name: string; reason: string }[]>([]);
  const [noteOpen, setNoteOpen] = useState(false);
  const [note, setNote] = useState({ title: "", text: "" });
  const input = useRef<HTMLInputElement>(null);
  const zipInput = useRef<HTMLInputElement>(null);

  const upload = async (files: FileList | null) => {
    if (!files?.length) return;
    for (const [i, file] of Array.from(files).entries()) {
      setProgress(`Yükleniyor (${i + 1}/${files.length}): ${file.name}`);
      try {
        await uploadDocument(caseId, file);
      } catch (e) {
        showToast((e as Error).message || "Belge yüklenemedi. Tekrar deneyin.");
      }
    }
    setProgress("");
    onChange();
  };
  const importZip = async (file: File | undefined) => {
    if (!file) return;
    const reasons: { name: string; reason: string }[] = [];
    try {
      const entries = readZip(new Uint8Array(await file.arrayBuffer()));
      const taken = entries.filter((e) => e.bytes);
      let index = 0;
      let imported = 0;
      for (const entry of entries) {
        if (!entry.bytes) {
          reasons.push({ name: entry.name, reason: entry.reason ?? "yükleme hatası" });
          continue;
        }
        index += 1;
        const name = entry.name.split("/").pop() ?? entry.name;
        setProgress(`UYAP paketi aktarılıyor · ${index}/${taken.length} · ${name}`);
        try {
          await uploadDocument(caseId, new File([entry.bytes as BlobPart], name), "ZIP paketi");
          imported += 1;
        } catch (e) {
          reasons.push({ name: entry.name, reason: (e as Error).message || "yükleme hatası" });
        }
      }
      showToast(`${imported} belge aktarıldı, ${reasons.length} atlandı.`, { kind: "success" });
    } catch (e) {
      showToast((e as Error).message);
    }
    setSkipped(reasons);
    setProgress("");
    onChange();
  };
  const download = async (doc: CaseDocumentRow) => {
    try {
      const url = await documentDownloadUrl(doc);
      if (!url) return showToast("Bu belgenin orijinal dosyası saklanmamış.");
      logCaseActivity(caseId, "doc_download", doc.name);
      const a = document.createElement("a");
      a.href = url;
      a.rel = "noopener";
      a.click();
    } catch (e) {
      showToast((e as Error).message);
    }
  };
  const remove = async (doc: CaseDocumentRow) => {
    const sure = await confirm({ title: "Belge silinsin mi?", description: doc.name, confirmLabel: "Sil", tone: "danger" });
    if (sure) await deleteDocument(doc).then(onChange, (e: Error) => showToast(e.message));
  };
  const saveNote = async () => {
    try {
      await addNote(caseId, note.title, note.text);
      setNote({ title: "", text: "" });
      setNoteOpen(false);
      onChange();
    } catch (e) {
      showToast((e as Error).message);
    }
  };

  const groups = useMemo(() => {
    if (view === "sira") return [["", docs] as [string, CaseDocumentRow[]]];
    const by = new Map<DocumentGroup, CaseDocumentRow[]>();
    for (const d of docs) by.set(documentGroup(d), [...(by.get(documentGroup(d)) ?? []), d]);
    return (Object.keys(documentGroupLabels) as DocumentGroup[]).filter((g) => by.has(g)).map((g) => [documentGroupLabels[g], by.get(g)!] as [string, CaseDocumentRow[]]);
  }, [docs, view]);

  return (
    <section className="case-docs">
      <div className="case-docs__head">
        <h2>Belgeler</h2>
        <div className="case-actions">
          <button type="button" className="button button--primary" onClick={() => input.current?.click()}>Belge yükleyin</button>
          <button type="button" className="button" onClick={() => zipInput.current?.click()}>UYAP paketi (ZIP) aktarın</button>
          <button type="button" className="button" onClick={() => setNoteOpen(!noteOpen)}>Not ekleyin</button>
          <select className="field__input case-view" value={view} onChange={(e) => (setView(e.target.value as "tur" | "sira"), local.set(VIEW_KEY, e.target.value))} aria-label="Görünüm">
            <option value="tur">Türe göre</option>
            <option value="sira">Tarih sırasıyla</option>
          </select>
        </div>
        <input ref={input} type="file" multiple hidden data-testid="belge-dosyasi" onChange={(e) => (void upload(e.target.files), (e.target.value = ""))} />
        <input ref={zipInput} type="file" accept=".zip" hidden data-testid="zip-dosyasi" onChange={(e) => (void importZip(e.target.files?.[0]), (e.target.value = ""))} />
      </div>
      {progress && <p className="case-progress" role="status">{progress}</p>}
      {skipped.length > 0 && (
        <div className="case-skipped">
          <strong>Atlanan dosyalar</strong>
          <ul>{skipped.map((s) => <li key={s.name}>{s.name}: {s.reason}</li>)}</ul>
        </div>
      )}
      {noteOpen && (
        <form className="case-note" onSubmit={(e) => (e.preventDefault(), void saveNote())}>
          <input className="field__input" placeholder="Başlık" value={note.title} onChange={(e) => setNote({ ...note, title: e.target.value })} />
          <textarea className="field__input" rows={4} placeholder="Not" value={note.text} onChange={(e) => setNote({ ...note, text: e.target.value })} />
          <button type="submit" className="button button--primary">Notu kaydedin</button>
        </form>
      )}
      {docs.length === 0 && <p className="case-empty">Bu dosyada henüz belge yok.</p>}
      {groups.map(([label, list]) => (
        <div key={label || "hepsi"} className="case-group">
          {label && <h3>{label}</h3>}
          <ul className="case-doclist">
            {list.map((d) => (
              <li key={d.id} className="case-doc">
                <span className="case-doc__name">{d.name}</span>
                <span className="case-doc__meta">
                  {trDay(d.created_at)}
                  {d.pages ? ` · ${d.pages} sayfa` : ""}
                  {d.pages && d.ocr_pages != null && d.pages - d.ocr_pages > 0 ? ` · ${d.pages - d.ocr_pages} sayfa okunamadı` : ""}
                  {d.truncated ? " · metin kırpıldı" : ""}
                  {d.kaynak ? ` · ${d.kaynak}` : ""}
                </span>
                {d.storage_path && <button type="button" className="button button--small" onClick={() => void download(d)}>Orijinal dosyayı indir</button>}
                <button type="button" className="button button--small" onClick={() => void remove(d)}>Sil</button>
              </li>
            ))}
          </ul>
        </div>
      ))}
    </section>
  );
}

function Timeline({ caseId, shared, generation }: { caseId: string; shared: boolean; generation: number }) {
  const [items, setItems] = useState<TimelineItem[] | null>(null);
  useEffect(() => {
    caseTimeline(caseId, { shared }).then(setItems, (e: Error) => (showToast(e.message), setItems([])));
  }, [caseId, shared, generation]);
  if (!items) return <p className="case-empty">Yükleniyor…</p>;
  if (items.length === 0)
    return <p className="case-empty">Bu dosyada henüz bir olay yok. Belge eklediğinizde, sohbet açtığınızda veya karar / mevzuat / analiz kaydettiğinizde burada kronolojik olarak görünür.</p>;
  return (
    <ol className="case-timeline">
      {items.map((item, i) => (
        <li key={i}>
          <span className="case-timeline__date">{trDateTime(item.at)}</span>
          <span className="case-timeline__title">{item.title}</span>
          <span className="case-timeline__sub">{item.subtitle}</span>
        </li>
      ))}
    </ol>
  );
}

function AiLog({ caseId, caseName }: { caseId: string; caseName: string }) {
  const [entries, setEntries] = useState<AiLogEntry[] | null>(null);
  const [failed, setFailed] = useState(false);
  const [noteFor, setNoteFor] = useState<string | null>(null);
  const [noteText, setNoteText] = useState("");
  const load = useCallback(() => {
    listCaseAiLog(caseId).then((e) => (setEntries(e), setFailed(false)), () => setFailed(true));
  }, [caseId]);
  useEffect(load, [load]);
  const save = async (entry: AiLogEntry, verified: boolean, note: string | null) => {
    try {
      await setCaseAiVerification(entry.id, verified, note);
      setNoteFor(null);
      load();
    } catch {
      showToast("Kaydedilemedi.");
    }
  };
  const exportCsv = () => {
    const blob = new Blob([aiLogCsv(entries ?? [], caseName, new Date())], { type: "text/csv;charset=utf-8" });
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = aiLogFileName(caseName);
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10_000);
  };
  const verified = (entries ?? []).filter((e) => e.verified).length;
  return (
    <section className="case-ailog">
      <div className="case-docs__head">
        <h2>Yapay zeka kullanım kaydı</h2>
        {entries && entries.length > 0 && <button type="button" className="button" onClick={exportCsv}>Dışa aktar</button>}
      </div>
      <p className="case-hint">Bu dosyada yapay zekayı ne zaman, ne amaçla kullandığınız burada tutulur. Çıktıyı denetledikçe işaretleyin; nihai değerlendirme ve sorumluluk avukata aittir.</p>
      {failed && <p className="case-error">Kayıt okunamadı.</p>}
      {entries && entries.length === 0 && (
        <div className="case-empty">
          <p>Bu dosyada henüz yapay zeka kullanılmadı.</p>
          <p>Dosyayı seçip sohbet, dilekçe veya analiz çalıştırdığınızda kayıt burada birikir.</p>
        </div>
      )}
      {entries && entries.length > 0 && (
        <>
          <p className="case-counts">
            {entries.length} kayıt · {verified} doğrulandı
            {entries.length - verified > 0 && ` · ${entries.length - verified} kayıt denetlenmeyi bekliyor`}
          </p>
          <ul className="case-doclist">
            {entries.map((e) => (
              <li key={e.id} className="case-log">
                <div className="case-log__head">
                  <strong>{aiModeLabels[e.mode] ?? e.mode}</strong>
                  <span>{trDateTime(e.created_at)}</span>
                  {e.verified && <span className="case-badge case-badge--ok">Doğrulandı</span>}
                </div>
                <p className="case-log__summary">{e.summary}</p>
                <p className="case-log__meta">
                  {e.source_count} kaynak{e.model ? ` · ${e.model}` : ""} ·{" "}
                  <span title="Yapay zekâya gönderilmeden gizlenen kişisel veri sayısı">{e.masked_count} alan maskelendi</span>
                </p>
                {e.verified_note && <p className="case-log__note">{e.verified_note}</p>}
                {noteFor === e.id ? (
                  <form className="case-note" onSubmit={(ev) => (ev.preventDefault(), void save(e, e.verified, noteText))}>
                    <textarea className="field__input" rows={3} value={noteText} onChange={(ev) => setNoteText(ev.target.value)}
                      placeholder="Neyi doğruladınız, neyi değiştirdiniz? (ör. atıflar Yargıtay portalından teyit edildi, 2. paragraf çıkarıldı)" />
                    <button type="submit" className="button button--primary button--small">Kaydet</button>
                  </form>
                ) : (
                  <div className="case-actions">
                    {e.verified ? (
                      <button type="button" className="button button--small" onClick={() => void save(e, false, e.verified_note)}>İşareti kaldır</button>
                    ) : (
                      <button type="button" className="button button--small" onClick={() => void save(e, true, e.verified_note)}>Doğrulandı olarak işaretleyin</button>
                    )}
                    <button type="button" className="button button--small" onClick={() => (setNoteFor(e.id), setNoteText(e.verified_note ?? ""))}>
                      {e.verified_note ? "Notu düzenleyin" : "Doğrulama notu ekleyin"}
                    </button>
                  </div>
                )}
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
