// The calculators page in the real host and Chromium: one worked example per tab, read back from
// the figures the lawyer sees.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppDriver, uniqueEmail } from "./harness/app";

const shown = (page: Page, testId: string) => page.getByTestId(testId).innerText();

describe("calculators page", () => {
  let app: AppDriver;
  let page: Page;

  beforeAll(async () => {
    app = await AppDriver.start();
    page = await app.open();
    await app.signUpAndEnter(page, uniqueEmail("hesap"));
    await page.getByRole("button", { name: "Süre hesaplayıcı" }).first().click();
    await page.getByTestId("calculators").waitFor();
  });
  afterAll(async () => {
    await page?.close();
    expect(await app?.stop()).toBe(0);
  });

  const tab = (name: string) => page.getByRole("tab", { name, exact: true }).click();

  it("offers the six tabs in order and computes a deadline from a typed start date", async () => {
    await expect(page.getByRole("tab").allInnerTexts()).resolves.toEqual(["Süre", "Harç & Ücret", "Faiz", "İnfaz", "İşçilik", "İcra kapak"]);
    await expect(page.getByRole("heading", { level: 1 }).innerText()).resolves.toBe("Süre hesaplayıcı");
    await page.getByRole("button", { name: /Cevap dilekçesi süresi/ }).click();
    await page.getByLabel("Başlangıç tarihi (tebliğ, öğrenme vb.)").fill("2026-03-07");
    await expect(page.getByText("Başlangıç tarihi hafta sonuna denk geliyor.").isVisible()).resolves.toBe(true);
    await page.getByLabel("Başlangıç tarihi (tebliğ, öğrenme vb.)").fill("2026-03-02");
    await expect(shown(page, "sure-sonu")).resolves.toBe("16 Mart 2026 Pazartesi");
    await expect(page.getByText("Başlangıçtan itibaren toplam 14 takvim günü.").isVisible()).resolves.toBe(true);
  });

  it("computes court fees at the fixed minimum, the stepped attorney fee and its VAT", async () => {
    await tab("Harç & Ücret");
    const reported = page.waitForRequest(
      (r) => r.method() === "POST" && r.url().includes("/rest/v1/client_events") && /"calc":"harc"[^}]*"edited":true|"edited":true[^}]*"calc":"harc"/.test(r.postData() ?? ""),
    );
    const value = page.getByLabel("Dava değeri (TL)");
    await value.fill("1.000");
    const fees = await Promise.all(["karar-harci", "pesin-harc", "toplam-pesin", "bakiye-harc"].map((id) => shown(page, id)));
    expect(fees).toEqual(["732,00 TL", "183,00 TL", "915,00 TL", "549,00 TL"]);
    await value.fill("1.000.000");
    await expect(shown(page, "vekalet-ucreti")).resolves.toBe("156.000,00 TL");
    await expect(shown(page, "kdv")).resolves.toBe("31.200,00 TL");
    await expect(shown(page, "kdv-toplam")).resolves.toBe("187.200,00 TL");
    const sent = JSON.parse((await reported).postData() ?? "null") as { event: string; props: Record<string, unknown> } | { event: string; props: Record<string, unknown> }[];
    const row = Array.isArray(sent) ? sent[0] : sent;
    expect(row.event).toBe("calc_result");
    expect(row.props).toMatchObject({ calc: "harc", edited: true, ok: true, kdv: 20, matrah: "vekalet" });
    expect(row.props.feeYear).toEqual(expect.any(Number));
    // The tariff in use carries no verification, so the result says so, and names where it came from.
    await expect(page.getByText("Hesapta kullanılan harç ve AAÜT tarifesi").isVisible()).resolves.toBe(true);
    await expect(
      page.getByText(/^Harç \d{4} · AAÜT \d{4} tarifesi kullanılıyor \((sunucudan güncellendi|daha önce indirilen tarife|uygulamayla gelen tarife)\)\./).isVisible(),
    ).resolves.toBe(true);
  });

  it("splits statutory interest at the rate change and reports an impossible range", async () => {
    await tab("Faiz");
    await page.getByLabel("Anapara (TL)").fill("100.000");
    await page.getByLabel("Başlangıç", { exact: true }).fill("2024-05-01");
    await page.getByLabel("Bitiş", { exact: true }).fill("2024-07-01");
    await expect(shown(page, "toplam-faiz")).resolves.toBe("2.736,99 TL");
    await expect(shown(page, "anapara-faiz")).resolves.toBe("102.736,99 TL");
    const rows = await page.getByTestId("faiz-donemler").locator("tbody tr").allInnerTexts();
    expect(rows.map((r) => r.replace(/\s+/g, " ").trim())).toEqual([
      "01.05.2024 – 31.05.2024 (31 gün) %9 764,38 TL",
      "01.06.2024 – 30.06.2024 (30 gün) %24 1.972,60 TL",
    ]);
    await page.getByLabel("Bitiş", { exact: true }).fill("2024-04-01");
    await expect(page.getByRole("alert").filter({ hasText: "Hesaplama yapılamadı" }).innerText()).resolves.toContain(
      "Bitiş tarihi başlangıçtan sonra olmalı.",
    );
  });

  it("gives the release dates of a ten-year sentence", async () => {
    await tab("İnfaz");
    await page.getByLabel("Cezaevine giriş tarihi").fill("2026-01-01");
    await expect(shown(page, "ks")).resolves.toBe("01.01.2031 · cezaevinde 1826 gün");
    await expect(shown(page, "ds")).resolves.toBe("01.01.2030");
    await expect(shown(page, "ceza-bitis")).resolves.toBe("01.01.2036");
  });

  it("caps severance at the ceiling and keeps the full wage elsewhere", async () => {
    await tab("İşçilik");
    await page.getByLabel("İşe giriş").fill("2020-01-01");
    await page.getByLabel("Çıkış").fill("2025-01-01");
    await page.getByLabel("Brüt aylık ücret (TL)").fill("300.000");
    await expect(shown(page, "hizmet-suresi")).resolves.toBe("5 yıl 0 ay 0 gün");
    await expect(page.getByText(/\(tavana takıldı\)/).isVisible()).resolves.toBe(true);
    // Eight weeks of notice on the full daily wage of 10 000.
    await expect(shown(page, "ihbar")).resolves.toBe("560.000,00 TL");
    await page.getByLabel("Brüt aylık ücret (TL)").fill("0");
    await expect(page.getByRole("alert").innerText()).resolves.toContain("Brüt aylık ücret pozitif olmalı.");
    // An exit before the first half year the ceiling is known for: refused, not computed.
    await page.getByLabel("Brüt aylık ücret (TL)").fill("300.000");
    await page.getByLabel("İşe giriş").fill("2014-01-01");
    await page.getByLabel("Çıkış").fill("2018-10-01");
    await expect(page.getByRole("alert").innerText()).resolves.toContain("kıdem tazminatı tavanı kayıtlı değil (01.01.2019 öncesi)");
  });

  it("accrues a contractual rate on the cover account and opens on the kapak event", async () => {
    await tab("Süre");
    await page.evaluate(() => window.dispatchEvent(new CustomEvent("doravek:kapak-ac")));
    // A window event is not a user input, so React renders the switch a moment later: wait for it.
    await page.getByRole("heading", { level: 1, name: "İcra kapak hesaplayıcı", exact: true }).waitFor();
    await page.getByLabel("Asıl alacak (TL)").fill("100.000");
    await page.getByLabel("Takip tarihi").fill("2025-01-01");
    await page.getByLabel("Hesap tarihi").fill("2026-01-01");
    await page.getByLabel("Faiz türü").selectOption("sabit");
    await page.getByLabel("Yıllık oran (%)").fill("24");
    await expect(shown(page, "takip-sonrasi-faiz")).resolves.toBe("24.000,00 TL");
    await expect(shown(page, "kalan-borc")).resolves.toBe("124.000,00 TL");
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(page.url()).origin });
    await page.getByTestId("kalan-borc").locator("..").getByTitle("Kopyala").click();
    await expect(page.evaluate(() => navigator.clipboard.readText())).resolves.toBe("124.000,00 TL");
    await expect(page.getByTestId("kalan-borc").locator("..").getByTitle("Kopyala").innerText()).resolves.toBe("✓");
    await tab("Harç & Ücret");
    await page.setViewportSize({ width: 980, height: 640 });
    await page.screenshot({ path: "/tmp/calc-screen.png" });
  });

  it("refuses a file dropped on a screen that takes none, so the window does not open the file in its place", async () => {
    // A synthetic drop has no default action to observe; whether the page cancelled it is what decides.
    const cancelled = await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(["dilekçe"], "dilekce.txt", { type: "text/plain" }));
      const target = document.querySelector("[data-testid=calculators]")!;
      const over = !target.dispatchEvent(new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: transfer }));
      const drop = !target.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: transfer }));
      return { over, drop };
    });
    expect(cancelled).toEqual({ over: true, drop: true });
    await expect(page.getByTestId("calculators").isVisible()).resolves.toBe(true);
  });

  it("takes a UYAP prefill once, on the kapak tab, and copies the text account with the file's name first", async () => {
    await page.getByRole("button", { name: "Sohbete dönün", exact: true }).click();
    await page.getByTestId("calculators").waitFor({ state: "detached" });
    await page.evaluate(() => {
      const prefill = { asilAlacak: 50000, islemisFaiz: 0, masraf: 1200, vekaletUcreti: 800, takipTarihi: "2025-03-01", tahsilatlar: [{ tarih: "2025-02-01", tutar: 2000 }], kunye: "İstanbul 3. İcra Dairesi 2025/123" };
      sessionStorage.setItem("doravek:kapakOnDolu", JSON.stringify(prefill));
      window.dispatchEvent(new CustomEvent("doravek:kapak-ac"));
    });
    await page.getByRole("heading", { level: 1, name: "İcra kapak hesaplayıcı", exact: true }).waitFor();
    await expect(page.getByText("UYAP’tan: İstanbul 3. İcra Dairesi 2025/123. Takip tarihini ve faiz türünü kontrol edin.").isVisible()).resolves.toBe(true);
    await expect(page.evaluate(() => sessionStorage.getItem("doravek:kapakOnDolu"))).resolves.toBeNull();
    await page.getByLabel("Hesap tarihi").fill("2025-03-01");
    // The collection before the enforcement date counts on that date and pays the 2 000 of costs first.
    await expect(shown(page, "kalan-borc")).resolves.toBe("50.000,00 TL");
    await page.getByRole("button", { name: "Hesabı kopyalayın", exact: true }).click();
    await page.getByText("Kapak hesabı kopyalandı.").waitFor();
    const lines = (await page.evaluate(() => navigator.clipboard.readText())).split("\n");
    expect(lines.slice(0, 2)).toEqual(["İstanbul 3. İcra Dairesi 2025/123", "KAPAK HESABI (01.03.2025 itibarıyla)"]);
  });
});
