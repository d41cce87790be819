import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { turkceOcrModeli } from "./src/documents/ocr/modelAsset";

// The build is embedded into the desktop host, which serves it from the loopback origin; file names
// carry content hashes so the web view may cache them without validation.
export default defineConfig({
  plugins: [react(), turkceOcrModeli()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
      },
    },
  },
  server: { port: 1420, strictPort: true },
  test: {
    include: ["src/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});
