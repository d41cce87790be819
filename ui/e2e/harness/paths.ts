import { existsSync } from "node:fs";
import { join, resolve } from "node:path";

export const repoRoot = resolve(__dirname, "../../..");

/** The built host: $DORAVEK_HOST_EXE, else build/host/doravek. */
export function hostExecutable(): string {
  const candidates = [process.env.DORAVEK_HOST_EXE ?? "", join(repoRoot, "build/host/doravek")];
  const found = candidates.find((p) => p && existsSync(p));
  if (!found) throw new Error("build/host/doravek is missing: run scripts/build.sh first");
  return found;
}

export const bridgeScriptPath = join(repoRoot, "host/src/bridge/bridge.js");
export const chromiumPath = process.env.DORAVEK_CHROMIUM ?? "/usr/bin/chromium";
