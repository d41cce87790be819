// Drives a real host process in its stdio mode: no window, the loopback UI server as in the app,
// and the bridge's command table reached by JSON lines.
import { type ChildProcess, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { hostExecutable } from "./paths";

export interface HostMessage {
  id?: number;
  ok?: boolean;
  value?: unknown;
  error?: string;
  callback?: number;
  payload?: unknown;
}

export interface HostOptions {
  args?: string[];
  /**
   * Extra environment. In the stdio mode the host also reads DORAVEK_UPDATE_ENDPOINT (a loopback
   * http:// manifest URL) and DORAVEK_UPDATE_PUBKEY (Base64 of a minisign key file made by the test).
   */
  env?: Record<string, string>;
  /** Share a runtime folder (single-instance socket) with another host. */
  runtimeDir?: string;
}

const harnessIds = 1_000_000_000;

export class HostDriver {
  readonly runtimeDir: string;
  port = 0;
  pid = 0;
  commands: string[] = [];
  private child: ChildProcess;
  private ownsRuntime: boolean;
  private nextId = harnessIds;
  private pending = new Map<number, (message: HostMessage) => void>();
  private listeners = new Set<(message: HostMessage) => void>();
  private exited: Promise<number | null>;

  private constructor(options: HostOptions) {
    this.ownsRuntime = !options.runtimeDir;
    this.runtimeDir = options.runtimeDir ?? mkdtempSync(join(tmpdir(), "doravek-e2e-"));
    this.child = spawn(hostExecutable(), options.args ?? [], {
      env: { ...process.env, ...options.env, DORAVEK_BRIDGE_STDIO: "1", XDG_RUNTIME_DIR: this.runtimeDir },
      stdio: ["pipe", "pipe", "inherit"],
    });
    this.exited = new Promise((done) => this.child.once("exit", (code) => done(code)));
    createInterface({ input: this.child.stdout! }).on("line", (line) => this.receive(line));
  }

  /** Starts a host and waits until it serves. */
  static async start(options: HostOptions = {}): Promise<HostDriver> {
    const host = new HostDriver(options);
    const ready = await Promise.race([
      new Promise<HostMessage & { port: number; pid: number; commands: string[] }>((done) => {
        const once = (message: HostMessage) => {
          if ((message as { ready?: boolean }).ready) {
            host.listeners.delete(once);
            done(message as never);
          }
        };
        host.listeners.add(once);
      }),
      host.exited.then((code) => {
        throw new Error(`the host exited with ${code} before it was ready`);
      }),
    ]);
    host.port = ready.port;
    host.pid = ready.pid;
    host.commands = ready.commands;
    return host;
  }

  /** Runs a second copy with these arguments against this host's runtime folder; its exit code. */
  static async secondStart(first: HostDriver, args: string[]): Promise<number | null> {
    const child = spawn(hostExecutable(), args, {
      env: { ...process.env, DORAVEK_BRIDGE_STDIO: "1", XDG_RUNTIME_DIR: first.runtimeDir },
      stdio: ["ignore", "ignore", "inherit"],
    });
    return new Promise((done) => child.once("exit", (code) => done(code)));
  }

  get origin(): string {
    return `http://localhost:${this.port}`;
  }

  /** Sends a request as a page of `origin` in the main window would; returns the raw reply. */
  request(command: string, args: unknown = {}, origin = this.origin, window = "main"): Promise<HostMessage> {
    const id = this.nextId++;
    return new Promise((done) => {
      this.pending.set(id, done);
      this.send({ id, command, args, origin, window });
    });
  }

  async call<T = unknown>(command: string, args: unknown = {}): Promise<T> {
    const reply = await this.request(command, args);
    if (!reply.ok) throw new Error(reply.error);
    return reply.value as T;
  }

  send(message: object): void {
    this.child.stdin!.write(JSON.stringify(message) + "\n");
  }

  /** Every line not answering a harness call (page replies, channel and host events). */
  onMessage(listener: (message: HostMessage) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  async stop(): Promise<number | null> {
    this.child.stdin!.end();
    const timer = setTimeout(() => this.child.kill("SIGKILL"), 5000);
    const code = await this.exited;
    clearTimeout(timer);
    if (this.ownsRuntime) rmSync(this.runtimeDir, { recursive: true, force: true });
    return code;
  }

  private receive(line: string): void {
    let message: HostMessage;
    try {
      message = JSON.parse(line) as HostMessage;
    } catch {
      return;
    }
    if (message.id !== undefined && this.pending.has(message.id)) {
      this.pending.get(message.id)!(message);
      this.pending.delete(message.id);
      return;
    }
    for (const listener of [...this.listeners]) listener(message);
  }
}
