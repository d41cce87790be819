// The interface's layers, enforced: storage and `fetch` only in the backend client and `data/`,
// the engine's WebAssembly module only through `src/engine`, the host's global object only in
// `src/bridge`, window events only through the typed helpers of `src/core/windowEvents.ts`.
// Anything else a screen needs from those goes through the layer that owns it.
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

const storageAndNetwork = ["localStorage", "sessionStorage", "indexedDB", "fetch"];

const globalsOutsideData = storageAndNetwork.map((name) => ({
  name,
  message: "Depolama ve ağ yalnızca src/data ve src/core/backend içinden kullanılır.",
}));

const propertiesOutsideData = ["globalThis", "window", "self"].flatMap((object) =>
  storageAndNetwork.map((property) => ({
    object,
    property,
    message: "Depolama ve ağ yalnızca src/data ve src/core/backend içinden kullanılır.",
  })),
);

const hostGlobal = ["globalThis", "window", "self"].map((object) => ({
  object,
  property: "__DORAVEK_HOST__",
  message: "Masaüstü programının nesnesi yalnızca src/bridge içinden kullanılır.",
}));

const engineModule = {
  group: ["**/engine/wasm/**", "**/wasm/engine.mjs", "**/wasm/engine.wasm*"],
  message: "WebAssembly motoru yalnızca src/engine üzerinden kullanılır.",
};

// A `doravek:` window event sent or listened to by hand instead of through the typed helpers of
// src/core/windowEvents.ts.
const windowEventMessage = "Pencere olayları yalnızca src/core/windowEvents.ts listesindeki yardımcılarla gönderilir ve dinlenir.";
const rawWindowEvents = [
  { selector: "CallExpression[callee.property.name=/EventListener$/][arguments.0.value=/^doravek:/]", message: windowEventMessage },
  { selector: "NewExpression[callee.name='CustomEvent'][arguments.0.value=/^doravek:/]", message: windowEventMessage },
];

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**", "src/engine/wasm/**"] },
  {
    files: ["src/**/*.{ts,tsx}"],
    languageOptions: { parser: tseslint.parser },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "no-restricted-globals": ["error", ...globalsOutsideData],
      "no-restricted-properties": ["error", ...propertiesOutsideData, ...hostGlobal],
      "no-restricted-imports": ["error", { patterns: [engineModule] }],
      "no-restricted-syntax": ["error", ...rawWindowEvents],
    },
  },
  {
    files: ["src/core/windowEvents.ts", "src/**/*.test.{ts,tsx}"],
    rules: { "no-restricted-syntax": "off" },
  },
  {
    files: ["src/data/**", "src/core/backend/**"],
    rules: {
      "no-restricted-globals": "off",
      "no-restricted-properties": ["error", ...hostGlobal],
    },
  },
  {
    // Tests talk to the real local backend over HTTP.
    files: ["src/**/*.test.{ts,tsx}"],
    rules: { "no-restricted-globals": "off" },
  },
  {
    files: ["src/bridge/**"],
    rules: { "no-restricted-properties": ["error", ...propertiesOutsideData] },
  },
  {
    files: ["src/engine/**"],
    rules: { "no-restricted-imports": "off" },
  },
);
