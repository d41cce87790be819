// The closed command list against the table of the real host, asked over its stdio mode.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { describe, expect, it } from "vitest";
import { hostCommands } from "./commands";

const root = resolve(__dirname, "../../..");
const hostPath = [process.env.DORAVEK_HOST_EXE ?? "", join(root, "build/host/doravek")].find((p) => p && existsSync(p));

describe("host command names", () => {
  it("are exactly the commands the host registers", async () => {
    expect(hostPath, "build the host first (scripts/build.sh)").toBeDefined();
    const runtime = mkdtempSync(join(tmpdir(), "doravek-cmd-"));
    const child = spawn(hostPath!, [], {
      env: { ...process.env, DORAVEK_BRIDGE_STDIO: "1", XDG_RUNTIME_DIR: runtime },
      stdio: ["pipe", "pipe", "ignore"],
    });
    try {
      const first = await new Promise<string>((done, failed) => {
        createInterface({ input: child.stdout! }).once("line", done);
        child.once("exit", () => failed(new Error("the host exited before it was ready")));
      });
      const ready = JSON.parse(first) as { commands: string[] };
      expect([...hostCommands].sort()).toEqual([...ready.commands].sort());
    } finally {
      child.stdin!.end();
      child.kill();
      rmSync(runtime, { recursive: true, force: true });
    }
  }, 30_000);
});
