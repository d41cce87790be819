import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "../../engine/index";
import { extractUdfText } from "./container";
import { boyutSinifi, dilekceDosyaAdi, exportDraftAsUdf } from "./export";

beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("../../engine/wasm/engine.wasm", import.meta.url))));
});

describe("exporting a petition as UDF", () => {
  it("offers the file under its name and records the action with a size class", async () => {
    // Node has no document to click a link in: the download step is handed in, the rest is real.
    const logged: [string, Record<string, string>][] = [];
    const offered: { blob: Blob; name: string }[] = [];
    const deps = {
      log: (name: string, props: Record<string, string>) => logged.push([name, props]),
      download: (blob: Blob, name: string) => offered.push({ blob, name }),
    };
    expect(exportDraftAsUdf("BAŞLIK\nmetin", "Cevap dilekçesi", deps)).toBe("Cevap dilekçesi.udf");
    expect(exportDraftAsUdf("x", "dava.UDF", deps)).toBe("dava.UDF");
    expect(offered.map((o) => o.name)).toEqual(["Cevap dilekçesi.udf", "dava.UDF"]);
    expect(offered[0].blob.type).toBe("application/octet-stream");
    expect(extractUdfText(new Uint8Array(await offered[0].blob.arrayBuffer()))).toBe("BAŞLIK\nmetin");
    expect(logged).toEqual([
      ["export_udf", { chars: "kisa" }],
      ["export_udf", { chars: "kisa" }],
    ]);
  });

  it("classes sizes at 5,000 and 20,000 characters", () => {
    const sized = (n: number) => boyutSinifi("a".repeat(n));
    expect([sized(5000), sized(5001), sized(20000), sized(20001)]).toEqual(["kisa", "orta", "orta", "uzun"]);
    expect(boyutSinifi("😀".repeat(2501))).toBe("orta"); // UTF-16 units, as JavaScript counts
  });

  it("names the file with today's date in Istanbul", () => {
    // 22:30 UTC on 4 March is already 5 March in Istanbul (UTC+3).
    const lateEvening = new Date(Date.UTC(2026, 2, 4, 22, 30));
    expect(dilekceDosyaAdi("metin", undefined, lateEvening)).toBe("Dilekçe 05.03.2026.udf");
    expect(dilekceDosyaAdi("İTİRAZ DİLEKÇESİ\nmetin", "2025/77 Esas", lateEvening)).toBe(
      "İTİRAZ DİLEKÇESİ 2025-77 Esas 05.03.2026.udf",
    );
  });
});
