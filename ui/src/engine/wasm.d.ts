// Types of the module that emcmake builds from engine/wasm/ (copied into ./wasm/ by the build).
// Its exports are typed per engine area, in that area's file of this folder.
declare module "*/wasm/engine.mjs" {
  const createEngineModule: (options?: {
    wasmBinary?: Uint8Array;
    locateFile?: (path: string) => string;
  }) => Promise<object>;
  export default createEngineModule;
}
