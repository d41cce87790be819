// Types of the module that emcmake builds from engine/wasm/ (copied into ./wasm/ by the build).
declare module "*/wasm/engine.mjs" {
  import type { EngineModule } from "./module";
  const createEngineModule: (options?: {
    wasmBinary?: Uint8Array;
    locateFile?: (path: string) => string;
  }) => Promise<EngineModule>;
  export default createEngineModule;
}
