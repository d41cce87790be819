import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { lawCodes, parseStatuteRef, renderAnswer } from "./answer";
import { loadEngine } from "./index";

// The real WebAssembly build, loaded from Node.
beforeAll(async () => {
  await loadEngine(readFileSync(fileURLToPath(new URL("./wasm/engine.wasm", import.meta.url))));
});

describe("answer rendering through the WebAssembly engine", () => {
  it("renders blocks, chips and markers", () => {
    const rendered = renderAnswer("**Özet**\n\n| Süre | Dayanak |\n|---|---|\n| 15 gün | [TBK m. 347/1] |\n\nBkz. [K1] ve [K2].", {
      streaming: true,
      sources: [{ marker: "K1", court: "yargitay" }],
    });
    expect(rendered.blocks.map((block) => block.type)).toEqual(["heading", "table", "paragraph"]);
    const table = rendered.blocks[1];
    expect(table.type === "table" && table.rows[0][1][0]).toMatchObject({ type: "statute", label: "TBK m. 347/1" });
    const paragraph = rendered.blocks[2];
    expect(paragraph.type === "paragraph" && paragraph.lines[0].map((node) => node.type)).toEqual([
      "text",
      "source",
      "text",
      "marker",
      "text",
    ]);
    expect(rendered.sources).toEqual([{ marker: "K1", court: "yargitay" }]);
  });

  it("parses statute references and knows the codes ignoring case", () => {
    expect(parseStatuteRef("işk m. 25/II")).toMatchObject({ lawCode: "İşK", articleNumber: "25", subPart: "II" });
    expect(parseStatuteRef("K1")).toBeNull();
    expect(lawCodes().find((code) => code.code === "TBK")).toEqual({ code: "TBK", name: "Türk Borçlar Kanunu", number: 6098 });
  });
});
