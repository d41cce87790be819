// Sign-in, sign-up and the application frame, against the real host and the local backend.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, defaultPassword, uniqueEmail } from "./harness/app";
import { HostDriver } from "./harness/host";


async function signIn(page: Page, email: string, password: string) {
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Şifre", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Giriş yap", exact: true }).click();
}

const alertText = (page: Page) => page.getByRole("alert").first().innerText();

describe("sign-in and the application frame", () => {
  let app: AppDriver;
  const member = uniqueEmail("uye");

  beforeAll(async () => {
    app = await AppDriver.start();
  });
  afterAll(async () => {
    expect(await app?.stop()).toBe(0);
  });

  it("checks the sign-up form in order before anything is sent", async () => {
    const page = await app.open();
    await page.getByRole("button", { name: "Hesabınız yok mu? Kayıt olun", exact: true }).click();
    await expect(page.getByRole("heading").first().innerText()).resolves.toBe("Doravek AI'a başlayın");
    const submit = () => page.getByRole("button", { name: "Kayıt ol", exact: true }).click();
    const cases: [Record<string, string>, string][] = [
      [{}, "İsim ve soyisim gerekli."],
      [{ İsim: "Ayşe", Soyisim: "Yılmaz" }, "Email ve şifre gerekli."],
      [{ Email: "a@ornek.com", "Şifre": "kısa1" }, "Şifre en az 8 karakter olmalı."],
      [{ "Şifre": "12345678" }, "Şifre en az bir harf ve bir rakam içermeli."],
      [{ "Şifre": "şşşşşşş1", "Şifre (tekrar)": "başka" }, "Şifreler aynı değil."],
      [{ "Şifre (tekrar)": "şşşşşşş1" }, "Devam etmek için Kullanım Koşulları, Yasal Uyarı ve Gizlilik Politikasını okuyup onaylamanız gerekiyor."],
    ];
    for (const [fields, message] of cases) {
      for (const [label, value] of Object.entries(fields)) await page.getByLabel(label, { exact: true }).fill(value);
      await submit();
      await expect(alertText(page)).resolves.toBe(message);
    }
    await page.close();
  });

  it("signs up, confirms the e-mailed code and lands in the frame", async () => {
    const page = await app.open();
    await app.signUp(page, member);
    await page.getByLabel("Doğrulama kodu").fill(await app.latestCode(member, "signup"));
    await page.getByRole("button", { name: "Doğrula", exact: true }).click();
    await page.getByTestId("app-root").waitFor();
    await expect(page.getByTestId("workspace").isVisible()).resolves.toBe(true);
    await page.close();
  });

  it("refuses a wrong password in Turkish", async () => {
    const page = await app.open();
    await signIn(page, member, "YanlisSifre1");
    await expect(alertText(page)).resolves.toBe("Email veya şifre hatalı.");
    await page.close();
  });

  it("sends an unconfirmed account to the code step with a fresh code", async () => {
    const pending = uniqueEmail("bekleyen");
    const first = await app.open();
    await app.signUp(first, pending);
    await first.close();
    const page = await app.open();
    await signIn(page, pending, defaultPassword);
    await page.getByText("E-postanız henüz doğrulanmamış. Adresinize 6 haneli bir kod gönderdik.").waitFor();
    await page.getByLabel("Doğrulama kodu").fill(await app.latestCode(pending, "signup"));
    await page.getByRole("button", { name: "Doğrula", exact: true }).click();
    await page.getByTestId("app-root").waitFor();
    await page.close();
  });

  it("resets a forgotten password with the e-mailed code", async () => {
    const page = await app.open();
    await page.getByRole("button", { name: "Şifremi unuttum", exact: true }).click();
    await page.getByLabel("Email").fill(member);
    await page.getByRole("button", { name: "Kod gönder", exact: true }).click();
    await page.getByRole("heading", { name: "Kodu girin" }).waitFor();
    await page.getByLabel("Doğrulama kodu").fill(await app.latestCode(member, "recovery"));
    await page.getByRole("button", { name: "Devam et", exact: true }).click();
    await page.getByRole("heading", { name: "Yeni şifrenizi belirleyin" }).waitFor();
    await page.getByLabel("Yeni şifre", { exact: true }).fill("YeniŞifre99");
    await page.getByLabel("Yeni şifre (tekrar)").fill("YeniŞifre99");
    await page.getByRole("button", { name: "Şifreyi kaydet", exact: true }).click();
    await page.getByTestId("app-root").waitFor();
    await page.close();

    const again = await app.open();
    await signIn(again, member, "YeniŞifre99");
    await again.getByTestId("app-root").waitFor();
    await again.close();
  });

  it("restores the view after a reload, and back always returns to the workspace", async () => {
    const page = await app.open();
    await signIn(page, member, "YeniŞifre99");
    await page.getByTestId("app-root").waitFor();
    await page.getByRole("button", { name: /^Takvim/ }).click();
    await page.locator('[data-view="calendar"]').waitFor();
    await page.reload();
    await page.locator('[data-view="calendar"]').waitFor();
    await page.getByRole("button", { name: /^Dosyalarım/ }).click();
    await page.locator('[data-view="caseFiles"]').waitFor();
    await page.goBack();
    await page.locator('[data-view="workspace"]').waitFor();
    await page.close();
  });
});

describe("Google sign-in and account standing in the desktop window", () => {
  let app: AppDriver;

  beforeAll(async () => {
    app = await AppDriver.start();
  });
  afterAll(async () => {
    expect(await app?.stop()).toBe(0);
  });

  /** Starts a Google sign-in from the form; answers the address opened in the system browser. */
  async function startGoogle(page: Page, onSignUp: boolean) {
    if (onSignUp) {
      await page.getByRole("button", { name: "Hesabınız yok mu? Kayıt olun", exact: true }).click();
      for (const consent of await page.getByRole("checkbox").all()) await consent.check();
    }
    const opened = app.nextExternalOpen();
    await page.getByRole("button", { name: onSignUp ? "Google ile kayıt ol" : "Google ile giriş yap", exact: true }).click();
    await page.getByText("Tarayıcı açıldı. Google ile giriş yaptıktan sonra uygulamaya otomatik dönersiniz.").waitFor();
    return opened;
  }

  async function googleSignIn(page: Page, email: string, onSignUp: boolean) {
    return app.googleCallback(await startGoogle(page, onSignUp), email);
  }

  it("takes a link carrying a ready session only while a sign-in started here is pending", async () => {
    const page = await app.open();
    const { access_token, refresh_token } = await app.confirmedSession(uniqueEmail("hazir-oturum"));
    const link = `doravek://callback#access_token=${access_token}&refresh_token=${refresh_token}`;
    const ignored = page.waitForEvent("console", (message) => message.text().includes("oturum bağlantısı yok sayıldı"));
    expect(await HostDriver.secondStart(app.host, [link])).toBe(0);
    await ignored;
    expect(await page.getByTestId("app-root").count()).toBe(0);
    await page.getByRole("button", { name: "Giriş yap", exact: true }).waitFor();

    await startGoogle(page, true);
    expect(await HostDriver.secondStart(app.host, [link])).toBe(0);
    await page.getByTestId("app-root").waitFor();
    await page.close();
  });

  it("signs up with Google through a second copy forwarding the callback, consents carried over", async () => {
    const page = await app.open();
    const callback = await googleSignIn(page, uniqueEmail("google"), true);
    expect(await HostDriver.secondStart(app.host, [callback])).toBe(0);
    await page.getByTestId("app-root").waitFor();
    await page.close();
  });

  it("asks for the consents again when the pending ones are older than 30 minutes", async () => {
    const page = await app.open();
    const callback = await googleSignIn(page, uniqueEmail("eski-riza"), true);
    await page.evaluate(() => {
      const pending = JSON.parse(sessionStorage.getItem("doravek.pending_consents")!) as { at: number };
      pending.at -= 31 * 60_000;
      sessionStorage.setItem("doravek.pending_consents", JSON.stringify(pending));
    });
    expect(await HostDriver.secondStart(app.host, [callback])).toBe(0);
    await page.getByRole("heading", { name: "Son bir adım" }).waitFor();
    await page.getByRole("button", { name: "Onayla ve devam et", exact: true }).click();
    await expect(alertText(page)).resolves.toMatch(/^Devam etmek için Kullanım Koşulları/);
    for (const consent of await page.getByRole("checkbox").all()) await consent.check();
    await page.getByRole("button", { name: "Onayla ve devam et", exact: true }).click();
    await page.getByTestId("app-root").waitFor();
    await page.close();
  });

  it("signs a banned account out and shows why on the sign-in form", async () => {
    const page = await app.open();
    const email = uniqueEmail("yasakli");
    const callback = await googleSignIn(page, email, true);
    expect(await HostDriver.secondStart(app.host, [callback])).toBe(0);
    await page.getByTestId("app-root").waitFor();
    await app.banUser(await app.signedInUserId(page));
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await page.getByText(/^Hesabınız donduruldu ya da kapatıldı, şu an giriş yapamazsınız\./).waitFor();
    await page.getByRole("button", { name: "Bizimle iletişime geçin", exact: true }).waitFor();
    expect(await page.getByRole("button", { name: "Hesabınız yok mu? Kayıt olun", exact: true }).count()).toBe(0);
    await page.close();
  });
});
