import { describe, expect, it } from "vitest";
import { accountGone } from "./accountGone";

describe("accountGone", () => {
  it.each([
    [{ name: "AuthApiError", status: 403, code: "user_banned", message: "User is banned" }, true],
    [{ name: "AuthApiError", status: 404, code: "user_not_found", message: "x" }, true],
    [{ name: "AuthApiError", status: 401, code: "", message: "User from sub claim in JWT does not exist" }, true],
    [{ name: "AuthSessionMissingError", status: 400, message: "Auth session missing!" }, true],
    [{ name: "AuthApiError", status: 500, code: "user_banned", message: "banned" }, false],
    [{ name: "AuthRetryableFetchError", status: 0, message: "Failed to fetch" }, false],
    [{ name: "AuthApiError", status: 403, code: "bad_jwt", message: "invalid JWT" }, false],
  ])("%j → %s", (error, expected) => {
    expect(accountGone(error)).toBe(expected);
  });
});
