// The one way server functions are called: POST with the public key and the current token.
import { config } from "../config";
import { requestToken } from "./client";
import { readServerError, ServerError } from "./serverError";

export const emptyResponseMessage = "Sunucudan yanıt alınamadı. Tekrar deneyin.";

/** The bare request: any answer, 2xx or not, is the caller's to read; a dropped connection throws. */
export function postServerFunction(name: string, body: object, token: string, signal?: AbortSignal): Promise<Response> {
  return fetch(`${config.backendUrl}/functions/v1/${name}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}`, apikey: config.anonKey },
    body: JSON.stringify(body),
    signal,
  });
}

/**
 * Calls `/functions/v1/<name>` and returns the raw 2xx response (a JSON object or an event
 * stream, which the caller reads). A non-2xx answer throws a `ServerError`.
 */
export async function callServerFunction(
  name: string,
  body: object,
  signal?: AbortSignal,
): Promise<Response> {
  const response = await postServerFunction(name, body, await requestToken(), signal);
  if (!response.ok) throw new ServerError(await readServerError(response));
  if (!response.body) throw new ServerError({ message: emptyResponseMessage });
  return response;
}

export async function callServerFunctionJson<T>(name: string, body: object, signal?: AbortSignal): Promise<T> {
  const response = await callServerFunction(name, body, signal);
  return (await response.json()) as T;
}

const networkPattern = /network|fetch|load failed|connection|bağlantı/i;

/** A dropped connection, as opposed to a refusal by the server or a cancellation. */
export function isConnectionDrop(error: unknown): boolean {
  if (error instanceof DOMException && error.name === "AbortError") return false;
  if (error instanceof TypeError) return true;
  const message = error instanceof Error ? error.message : String(error ?? "");
  return networkPattern.test(message) && !/abort|cancel/i.test(message);
}
