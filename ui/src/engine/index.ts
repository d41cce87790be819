// The only importer of the WebAssembly module. It is loaded once; the shell awaits `loadEngine()`
// during boot, and each engine area's file in this folder types the exports it uses through
// `engineExports`. Screens call those typed functions, never the module.
import createEngineModule from "./wasm/engine.mjs";
import wasmUrl from "./wasm/engine.wasm?url";

let engine: object | undefined;
let loading: Promise<object> | undefined;

// In the browser the module fetches its binary from the loopback server; under Node (unit tests)
// the caller hands the bytes in, because the module's own loader cannot read files there.
export function loadEngine(wasmBinary?: Uint8Array): Promise<object> {
  loading ??= createEngineModule(wasmBinary ? { wasmBinary } : { locateFile: () => wasmUrl }).then(
    (module) => (engine = module),
  );
  return loading;
}

export function engineExports<Exports>(): Exports {
  if (!engine) throw new Error("Motor henüz yüklenmedi.");
  return engine as Exports;
}
