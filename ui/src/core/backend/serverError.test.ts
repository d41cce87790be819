import { describe, expect, it, vi } from "vitest";
import { blockedAccountText } from "../session/messages";
import { readServerError, setBannedHandler } from "./serverError";
import { cleanProps } from "./eventProps";

const respond = (status: number, body: string) => new Response(body, { status });

describe("readServerError", () => {
  vi.spyOn(console, "warn").mockImplementation(() => {});

  it("keeps the server's text and only the codes the interface acts on", async () => {
    expect(await readServerError(respond(403, '{"error":"Yetkiniz yok","code":"role"}'))).toEqual({
      message: "Yetkiniz yok",
      code: "role",
    });
    expect(await readServerError(respond(400, '{"error":"Olmadı","code":"quota"}'))).toEqual({ message: "Olmadı" });
  });

  it("gives the generic text with the status for a body that is not JSON", async () => {
    expect(await readServerError(respond(502, "<html>Bad gateway</html>"))).toEqual({
      message: "Sunucuda bir sorun oluştu, lütfen tekrar deneyin. (kod 502)",
    });
  });

  it("starts the forced sign-out for banned accounts", async () => {
    const banned = vi.fn();
    setBannedHandler(banned);
    expect(await readServerError(respond(403, '{"error":"x","code":"banned"}'))).toEqual({
      message: blockedAccountText(),
      code: "banned",
    });
    expect(banned).toHaveBeenCalledOnce();
  });
});

describe("cleanProps", () => {
  it("keeps the first 12 usable entries and drops the rest", () => {
    const props: Record<string, unknown> = {};
    for (let i = 0; i < 14; i++) props[`k${i}`] = i;
    expect(Object.keys(cleanProps(props))).toEqual(Array.from({ length: 12 }, (_, i) => `k${i}`));
  });

  it("drops values that are not short texts, finite numbers or booleans, without counting them", () => {
    const props: Record<string, unknown> = {
      long: "x".repeat(65),
      empty: "",
      nested: { a: 1 },
      nothing: null,
      inf: Infinity,
      ok: "y".repeat(64),
      n: 2.6,
      b: false,
    };
    for (let i = 0; i < 10; i++) props[`k${i}`] = "v";
    const cleaned = cleanProps(props);
    expect(cleaned).toMatchObject({ ok: "y".repeat(64), n: 3, b: false });
    expect(Object.keys(cleaned)).toHaveLength(12);
    expect(cleaned).not.toHaveProperty("long");
  });
});
