// What the WebAssembly engine exports. Each engine area adds its functions here; screens use the
// typed functions of this folder, never the module itself.
export interface EngineModule {
  toLowerTr(text: string): string;
  toUpperTr(text: string): string;
  fold(text: string): string;
  utf16Length(text: string): number;
}
