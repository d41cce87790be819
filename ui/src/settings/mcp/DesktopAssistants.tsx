// "Bu bilgisayardaki asistanlar" (desktop host only): the assistant programs found on this computer,
// with the service's entry written into or removed from their configuration files by the host.
// One action at a time; after each the list is read again, since the files are the truth.
import { useCallback, useEffect, useState } from "react";
import { mcpIstemcileri, mcpKaldir, mcpKur, type McpClientStatus } from "../../bridge";
import { logAction } from "../../core/backend/telemetry";
import { Spinner } from "../../core/ui/Spinner";
import { consentTooltip } from "./ConnectList";

interface RowMessage {
  text: string;
  error: boolean;
}

export function DesktopAssistants({ url, keyed, consented }: { url: string; keyed: boolean; consented: boolean }) {
  const [records, setRecords] = useState<McpClientStatus[] | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [messages, setMessages] = useState<Record<string, RowMessage>>({});

  const rescan = useCallback(async () => {
    setRecords(await mcpIstemcileri().catch(() => []));
  }, []);
  useEffect(() => {
    void rescan();
  }, [rescan]);

  const act = async (record: McpClientStatus, install: boolean) => {
    setBusy(record.id);
    let message: RowMessage;
    try {
      if (install) {
        await mcpKur(record.id, url);
        void logAction("mcp_kurulum", { istemci: record.id, yol: "dosya", anahtarli: keyed });
        message = {
          text: `Eklendi. ${record.ad} açıksa kapatıp yeniden açın.${keyed ? "" : " İlk kullanımda tarayıcıda Doravek AI girişi açılır, “İzin ver” deyin."}`,
          error: false,
        };
      } else {
        await mcpKaldir(record.id);
        message = { text: "Kaldırıldı.", error: false };
      }
    } catch (error) {
      message = { text: error instanceof Error ? error.message : String(error), error: true };
    }
    setMessages((all) => ({ ...all, [record.id]: message }));
    await rescan();
    setBusy(null);
  };

  const found = records?.filter((r) => r.bulundu) ?? [];
  return (
    <section className="settings-section" data-testid="mcp-desktop">
      <h2>Bu bilgisayardaki asistanlar</h2>
      {records === null ? (
        <p className="mcp-waiting">
          <Spinner label="Bilgisayarınızdaki asistanlar taranıyor" /> Bilgisayarınızdaki asistanlar taranıyor
        </p>
      ) : found.length === 0 ? (
        <p className="mcp-hint">Bu bilgisayarda desteklenen bir asistan uygulaması bulunamadı.</p>
      ) : (
        <ul className="mcp-list">
          {found.map((record) => (
            <li key={record.id} className="mcp-item mcp-native" data-assistant={record.id}>
              <span className="mcp-avatar" aria-hidden="true">
                {record.ad.slice(0, 1)}
              </span>
              <div className="mcp-item__body">
                <strong>
                  {record.ad} {record.kurulu && <span className="mcp-badge">kurulu</span>}
                </strong>
                <code className="mcp-path" title={record.yol}>
                  {record.yol}
                </code>
                {record.not && <span className="mcp-hint">{record.not}</span>}
                {messages[record.id] && (
                  <span className={messages[record.id].error ? "mcp-error" : "mcp-success"} role={messages[record.id].error ? "alert" : "status"}>
                    {messages[record.id].text}
                  </span>
                )}
              </div>
              <div className="mcp-row-actions">
                <button
                  className="button button--ghost"
                  disabled={busy !== null || !consented}
                  title={consented ? undefined : consentTooltip}
                  onClick={() => void act(record, true)}
                >
                  {busy === record.id && <Spinner label="İşleniyor" />}
                  {record.kurulu ? "Güncelle" : "Kur"}
                </button>
                {record.kurulu && (
                  <button className="icon-button" disabled={busy !== null} aria-label={`${record.ad} bağlantısını kaldır`} title="Kaldır" onClick={() => void act(record, false)}>
                    ×
                  </button>
                )}
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
