// The user's keys: display prefix, which assistants connected with it, when it was made and used,
// and deletion (which ends every connection made with it).
import { connectionChips, keyUsageLine } from "../../engine/connectors";
import type { McpClientRow, McpKeyRow } from "./api";
import { shownDay, shownDayAndTime } from "./dates";

function Chips({ rows, now }: { rows: McpClientRow[]; now: number }) {
  if (rows.length === 0) return <span className="mcp-hint">Henüz asistan bağlanmadı</span>;
  const chips = connectionChips(
    rows.map((r) => ({ client_name: r.client_name, last_seen: Date.parse(r.last_seen_at) })),
    now,
  );
  return (
    <span className="mcp-chips">
      {chips.map((chip) => (
        <span key={chip.label} className="mcp-chip" title={`Son bağlantı: ${shownDayAndTime(chip.lastSeen)} · ${chip.names.join(", ")}`}>
          {chip.connected ? (
            <>
              <span className="mcp-dot" aria-hidden="true" />
              {chip.label} bağlı
            </>
          ) : (
            `${chip.label} · ${shownDay(chip.lastSeen)}`
          )}
        </span>
      ))}
    </span>
  );
}

export function KeyList({ keys, connections, onDelete }: { keys: McpKeyRow[]; connections: McpClientRow[] | null; onDelete: (key: McpKeyRow) => void }) {
  const now = Date.now();
  return (
    <ul className="mcp-list" data-testid="mcp-keys">
      {keys.map((key) => (
        <li key={key.id} className="mcp-item mcp-key">
          <div className="mcp-item__body">
            <code className="mcp-key__prefix">{key.key_prefix === "oauth" ? "asistan girişi" : key.key_prefix}</code>
            {connections && <Chips rows={connections.filter((c) => c.key_id === key.id)} now={now} />}
            <span className="mcp-hint">
              {keyUsageLine(
                {
                  created: shownDay(key.created_at),
                  last_used: key.last_used_at ? shownDay(key.last_used_at) : null,
                  used_day: key.used_day,
                  used_today: key.used_today,
                },
                now,
              )}
            </span>
          </div>
          <button className="button button--ghost mcp-danger" onClick={() => onDelete(key)}>
            Anahtarı sil
          </button>
        </li>
      ))}
    </ul>
  );
}
