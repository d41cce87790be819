// The only importer of the WebAssembly module. It is loaded once; callers await `loadEngine()`
// before the first use (the shell does this during boot) and then call the typed functions.
import createEngineModule from "./wasm/engine.mjs";
import wasmUrl from "./wasm/engine.wasm?url";
import type { EngineModule } from "./module";

export type { EngineModule } from "./module";

let engine: EngineModule | undefined;
let loading: Promise<EngineModule> | undefined;

// In the browser the module fetches its binary from the loopback server; under Node (unit tests)
// the caller hands the bytes in, because the module's own loader cannot read files there.
export function loadEngine(wasmBinary?: Uint8Array): Promise<EngineModule> {
  loading ??= createEngineModule(
    wasmBinary ? { wasmBinary } : { locateFile: () => wasmUrl },
  ).then((module) => (engine = module));
  return loading;
}

export function engineModule(): EngineModule {
  if (!engine) throw new Error("Motor henüz yüklenmedi.");
  return engine;
}
