import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { loadEngine } from "./index";
import { fold, toLowerTr, toUpperTr, utf16Length } from "./text";

// The real WebAssembly build, loaded from Node: checks that strings cross the boundary intact.
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

describe("Turkish text through the WebAssembly engine", () => {
  it("keeps the dotted and dotless i", () => {
    expect(toUpperTr("istanbul ılık")).toBe("İSTANBUL ILIK");
    expect(toLowerTr("IĞDIR İLİ")).toBe("ığdır ili");
  });

  it("folds like the native build", () => {
    expect(fold("  Şükrü\u00a0 ÖZTÜRK ")).toBe("sukru ozturk");
  });

  it("counts UTF-16 units as JavaScript does", () => {
    for (const sample of ["", "İstanbul", "a𝄞z", "çğ😀"]) {
      expect(utf16Length(sample)).toBe(sample.length);
    }
  });
});
