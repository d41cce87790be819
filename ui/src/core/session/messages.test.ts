import { describe, expect, it, vi } from "vitest";
import { authMessage, blockedAccountText, codeMessage, disposableAddressText, officeRoleTexts, refusedAddressText } from "./messages";

describe("authMessage", () => {
  it.each([
    ["User is banned", blockedAccountText()],
    ["AuthApiError: user_banned", blockedAccountText()],
    ["Database error saving new user", refusedAddressText()],
    ["Invalid login credentials", "Email veya şifre hatalı."],
    ["invalid credentials", "Email veya şifre hatalı."],
    ["Email not confirmed", expect.stringContaining("Bu hesap henüz doğrulanmadı")],
    ["captcha protection: request disallowed", expect.stringContaining("Güvenlik doğrulaması tamamlanamadı.")],
    ["For security purposes, you can only request this after 41 seconds.", "Çok sık denendi. Bir dakika bekleyip tekrar deneyin."],
    ["Email rate limit exceeded", "Çok sık denendi. Bir dakika bekleyip tekrar deneyin."],
    ["Too many requests", "Çok sık denendi. Bir dakika bekleyip tekrar deneyin."],
    ["access_denied", "Google girişi tamamlanmadı. Tekrar denemek için giriş ekranına dönün."],
    ["User cancelled", "Google girişi tamamlanmadı. Tekrar denemek için giriş ekranına dönün."],
    ["User already registered", "Bu email ile zaten bir hesap var."],
  ])("maps %s", (text, expected) => {
    expect(authMessage(text)).toEqual(expected);
  });

  it("falls back, logging texts it does not know", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(authMessage("something odd", "Giriş yapılamadı.")).toBe("Giriş yapılamadı.");
    expect(warn).toHaveBeenCalledWith("[auth] çevrilmemiş hata:", "something odd");
    expect(authMessage("")).toBe("Giriş tamamlanamadı, lütfen tekrar deneyin.");
    warn.mockRestore();
  });

  it("puts the support address into the blocked-account texts", () => {
    expect(blockedAccountText()).toMatch(/düşünüyorsanız \S+@\S+ adresine yazabilirsiniz\.$/);
  });
});

describe("codeMessage", () => {
  it.each([
    ["Tek kullanımlık adres", disposableAddressText],
    ["User already registered", "Bu email ile zaten bir hesap var."],
    ["Token has expired or is invalid", 'Kod hatalı veya süresi dolmuş. "Tekrar gönder" ile yeni kod isteyebilirsiniz.'],
    ["email rate limit exceeded", "Çok sık denendi. Bir dakika bekleyip tekrar deneyin."],
    ["Password should be at least 6 characters", "Şifre yeterince güçlü değil."],
    ["Invalid login credentials", 'Kod hatalı veya süresi dolmuş. "Tekrar gönder" ile yeni kod isteyebilirsiniz.'],
    ["User is banned", blockedAccountText()],
  ])("maps %s", (text, expected) => {
    expect(codeMessage(text)).toBe(expected);
  });

  it("falls back to its own text", () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(codeMessage("boom")).toBe("İşlem tamamlanamadı, lütfen tekrar deneyin.");
  });
});

describe("office-role dialog", () => {
  it.each([
    ["uretim", "Dilekçe ve sözleşme üretimi rolünde kapalı"],
    ["site", "Site taraması rolünde kapalı"],
    ["derin", "Derin araştırma rolünde kapalı"],
    ["baska", "Bu işlem rolünde kapalı"],
  ])("titles %s", (kind, title) => {
    expect(officeRoleTexts(kind).title).toBe(title);
  });
});
