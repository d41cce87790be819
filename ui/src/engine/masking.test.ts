import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "./index";
import type { WireEvent } from "./conversation";
import { Masker } from "./masking";

// The real WebAssembly build, loaded from Node: the masker's structures cross as JSON.
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

describe("masking through the WebAssembly engine", () => {
  it("masks, keeps the mapping and restores with harmonised endings", () => {
    const masker = new Masker();
    masker.yukle([
      { placeholder: "[KISI_4]", category: "KISI", n: 4, value: "Orhan Veli", value_key: "KISI|orhan veli" },
    ]);
    masker.adlariAyarla("Ayşe Demir", "Kuzey Yapı");
    const masked = masker.gizle("Müvekkil Ayşe Demir'in 2023/145 esas sayılı dosyası; Orhan Veli tanıktır.");
    expect(masked.text).toBe("Müvekkil [MUVEKKIL_1]'in [DOSYA_NO_1] esas sayılı dosyası; [KISI_4] tanıktır.");
    expect(masked.count).toBe(3);
    expect(masker.gizleSorgu("2023/145 esas").text).toBe("2023/145 esas");
    expect(masker.gizleOpt(undefined)).toBeUndefined();

    expect(masker.geriCevir("[muvekkil 1]'a ve MUVEKKIL_1'ın")).toBe("Ayşe Demir'e ve Ayşe Demir'in");
    expect(masker.derin({ a: ["[KISI_4]"], n: 1 })).toEqual({ a: ["Orhan Veli"], n: 1 });

    const pending = masker.bekleyenler().map((e) => e.value_key);
    expect(pending).toEqual(["KISI|ayse demir", "KISI|kuzey yapi", "DOSYA_NO|2023/145"]);
    masker.talepleriUygula([{ value_key: "DOSYA_NO|2023/145", placeholder: "[DOSYA_NO_8]" }]);
    expect(masker.bekleyenler().map((e) => e.value_key)).toEqual(["KISI|ayse demir", "KISI|kuzey yapi"]);
    expect(masker.gizle("2023/145").text).toBe("[DOSYA_NO_8]");
    expect(masker.kayitlar().length).toBe(5);
    masker.birak();
  });

  it("restores a stream without showing half a placeholder", () => {
    const masker = new Masker();
    masker.adlariAyarla("Ahmet Yılmaz", "");
    masker.gizle("Ahmet Yılmaz");
    const stream = masker.akisCozucu();
    const shown: WireEvent[] = [];
    for (const delta of ["Sayın [MUV", "EKKIL_1]'", "in dosyası"]) shown.push(...stream.besle({ type: "text", delta }));
    shown.push(...stream.besle({ type: "done" }));
    expect(shown.some((e) => String(e.delta ?? "").includes("["))).toBe(false);
    expect(shown.map((e) => e.delta ?? "").join("")).toBe("Sayın Ahmet Yılmaz'ın dosyası");
    expect(shown.at(-1)?.type).toBe("done");
    stream.birak();
    masker.birak();
  });
});
