import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./core/App";
import { loadEngine } from "./engine";

const root = createRoot(document.getElementById("root")!);
loadEngine()
  .then(() => root.render(<StrictMode><App /></StrictMode>))
  .catch((error: unknown) => {
    console.error("[engine] load failed", error);
    root.render(<p className="boot-error">Uygulama başlatılamadı. Lütfen programı yeniden başlatın.</p>);
  });
