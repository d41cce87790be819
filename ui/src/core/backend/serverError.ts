// Failed server-function responses become one record: a Turkish message for the user and, when
// the server named one of the codes the interface acts on, that code.
import { blockedAccountText } from "../session/messages";

export type ServerCode = "login_required" | "role" | "banned";
const knownCodes: readonly string[] = ["login_required", "role", "banned"];

export interface ServerErrorRecord {
  message: string;
  code?: ServerCode;
}

export class ServerError extends Error {
  readonly code?: ServerCode;
  constructor(record: ServerErrorRecord) {
    super(record.message);
    this.name = "ServerError";
    this.code = record.code;
  }
}

type BannedHandler = () => void;
let onBanned: BannedHandler = () => {};
/** The session installs the forced sign-out here; kept as a hook to avoid an import cycle. */
export function setBannedHandler(handler: BannedHandler): void {
  onBanned = handler;
}

export async function readServerError(response: Response): Promise<ServerErrorRecord> {
  let body: unknown = undefined;
  try {
    body = JSON.parse(await response.text());
  } catch {
    /* not JSON: an empty message */
  }
  const fields = typeof body === "object" && body !== null ? (body as Record<string, unknown>) : {};
  const text = typeof fields.error === "string" ? fields.error : "";
  const code = typeof fields.code === "string" && knownCodes.includes(fields.code) ? (fields.code as ServerCode) : undefined;
  console.warn("sunucu hatası", response.status, text);
  if (code === "banned") onBanned();
  const message =
    code === "banned"
      ? blockedAccountText()
      : text || `Sunucuda bir sorun oluştu, lütfen tekrar deneyin. (kod ${response.status})`;
  return code ? { message, code } : { message };
}
