// Sending the assistant's streaming functions. `morun-sohbet` and `morun-research` read their
// refusals inline and need a real session; `morun-counter` goes through the general caller.
import { backend } from "../../core/backend/client";
import { callServerFunction, emptyResponseMessage, postServerFunction } from "../../core/backend/serverFunction";
import { ServerError, type ServerCode } from "../../core/backend/serverError";

/** Sending failed before the server answered: the connection itself. */
export class BaglantiHatasi extends Error {
  constructor(message = "Sunucuya ulaşılamadı.") {
    super(message);
    this.name = "BaglantiHatasi";
  }
}

const keptCodes: Record<string, readonly ServerCode[]> = {
  "morun-sohbet": ["login_required"],
  "morun-research": ["login_required", "role"],
};

async function accessToken(): Promise<string | null> {
  try {
    const { data } = await backend.auth.getSession();
    return data.session?.access_token ?? null;
  } catch {
    return null;
  }
}

/** A non-2xx answer of the conversation functions: the server's text and the codes they act on. */
async function inlineError(name: string, response: Response): Promise<ServerError> {
  let text = "";
  try {
    text = await response.text();
  } catch {
    /* unreadable: the generic message */
  }
  let message = text.trim();
  let code: ServerCode | undefined;
  try {
    const body = JSON.parse(text) as Record<string, unknown>;
    message = typeof body.error === "string" ? body.error : "";
    if (typeof body.code === "string" && (keptCodes[name] ?? []).includes(body.code as ServerCode)) code = body.code as ServerCode;
  } catch {
    /* not JSON: the body's text is the message */
  }
  return new ServerError({ message: message || `Sunucuda bir sorun oluştu, lütfen tekrar deneyin. (kod ${response.status})`, code });
}

/** Starts `morun-sohbet` or `morun-research`; resolves with the streaming body. */
export async function startConversationCall(name: "morun-sohbet" | "morun-research", body: object, signal: AbortSignal): Promise<ReadableStream<Uint8Array>> {
  const token = await accessToken();
  if (!token) throw new ServerError({ message: "Giriş gerekli.", code: "login_required" });
  let response: Response;
  try {
    response = await postServerFunction(name, body, token, signal);
  } catch (error) {
    if (signal.aborted) throw error;
    throw name === "morun-sohbet" ? new BaglantiHatasi() : error;
  }
  if (!response.ok) throw await inlineError(name, response);
  if (!response.body) throw new ServerError({ message: emptyResponseMessage });
  return response.body;
}

/** Starts `morun-counter` through the general caller; a network failure keeps its message. */
export async function startCounterCall(body: object, signal: AbortSignal): Promise<ReadableStream<Uint8Array>> {
  try {
    const response = await callServerFunction("morun-counter", body, signal);
    return response.body!;
  } catch (error) {
    if (error instanceof ServerError || signal.aborted) throw error;
    throw new Error((error instanceof Error && error.message) || "Bağlantı hatası");
  }
}
