// The local backend under signed-in clients writing at once, over loopback. At each level (10, 50
// and 100 clients by default) every client is a separate desktop: its own session (an anonymous
// sign-in, which issues the same kind of token without the password hash), one new conversation,
// twenty messages, then a read of the conversation. Each level runs twice: every client on one new
// connection of its own ("kept"), and every request on a new connection ("fresh", a client without
// keep-alive). Reported per level: requests per second, p50/p95/p99 latency, failures (connection
// errors and unexpected statuses) and slow connects (a second or more: a connection attempt the
// server's listen queue dropped, retried by the client's TCP after a second).
// The reference, measured in the same run at the same levels, is a plain Node HTTP server that
// answers every request at once: what the load generator itself costs on this machine.
// Bounded: a throwaway backend on a free loopback port, a fixed amount of work, and a deadline per
// level after which the level is cut and its unfinished requests count as failures.
//   node bench/backend_load_bench.mjs [levels, e.g. 10,50,100]
import { randomUUID } from "node:crypto";
import { Agent, createServer, request } from "node:http";
import { startLocalBackend } from "../backend/testing/local-backend.mjs";

const levels = (process.argv[2] ?? "10,50,100").split(",").map(Number);
const messagesPerClient = 20;
const levelDeadlineMs = 120_000;

function send(agent, base, method, path, headers, body) {
  return new Promise((resolve) => {
    const started = performance.now();
    let connectMs = null;
    const done = (outcome) => resolve({ ...outcome, ms: performance.now() - started, connectMs });
    const payload = body === undefined ? undefined : Buffer.from(JSON.stringify(body));
    const req = request(
      base + path,
      {
        method,
        agent,
        headers: { ...headers, ...(payload ? { "Content-Type": "application/json", "Content-Length": payload.length } : {}) },
      },
      (res) => {
        const chunks = [];
        res.on("data", (c) => chunks.push(c));
        res.on("end", () => done({ status: res.statusCode, text: Buffer.concat(chunks).toString() }));
        res.on("error", (e) => done({ error: e.code ?? e.message }));
      },
    );
    req.on("socket", (socket) => {
      if (socket.connecting) socket.once("connect", () => (connectMs = performance.now() - started));
    });
    req.on("error", (e) => done({ error: e.code ?? e.message }));
    req.end(payload);
  });
}

// One client's session; every request's latency and outcome is recorded.
async function clientSession(base, headers, fresh, record) {
  let agent = new Agent({ keepAlive: !fresh, maxSockets: 1 });
  const call = async (method, path, body, expected) => {
    if (fresh) {
      agent.destroy();
      agent = new Agent({ keepAlive: false });
    }
    const r = await send(agent, base, method, path, headers, body);
    const ok = !r.error && r.status === expected;
    record(r.ms, r.connectMs, ok ? null : r.error ?? `HTTP ${r.status}`);
    return ok ? r : null;
  };
  try {
    const created = await call("POST", "/rest/v1/chats?select=id", { mode: "sohbet", title: "Yük sınaması" }, 201);
    if (!created) return;
    const chatId = JSON.parse(created.text)[0]?.id ?? randomUUID();
    for (let i = 0; i < messagesPerClient; ++i) {
      const kind = i % 2 ? "assistant" : "user";
      await call("POST", "/rest/v1/chat_messages", { id: randomUUID(), chat_id: chatId, idx: i, kind, text: `İleti ${i}: kıdem tazminatı tavanı` }, 201);
    }
    await call("GET", `/rest/v1/chat_messages?select=id,idx,kind,text&chat_id=eq.${chatId}&order=idx`, undefined, 200);
  } finally {
    agent.destroy();
  }
}

function percentile(sorted, p) {
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

async function runLevel(base, headersFor, clients, fresh) {
  const latencies = [];
  const failures = new Map();
  let slowConnects = 0;
  const record = (ms, connectMs, failure) => {
    latencies.push(ms);
    if (connectMs !== null && connectMs >= 1000) ++slowConnects;
    if (failure) failures.set(failure, (failures.get(failure) ?? 0) + 1);
  };
  const started = performance.now();
  let timer;
  const deadline = new Promise((resolve) => (timer = setTimeout(() => resolve("deadline"), levelDeadlineMs)));
  const sessions = Promise.all(Array.from({ length: clients }, (_, i) => clientSession(base, headersFor(i), fresh, record)));
  const outcome = await Promise.race([sessions, deadline]);
  clearTimeout(timer);
  const seconds = (performance.now() - started) / 1000;
  const expected = clients * (messagesPerClient + 2);
  if (outcome === "deadline") failures.set("unfinished at the deadline", expected - latencies.length);
  latencies.sort((a, b) => a - b);
  const failed = [...failures.values()].reduce((a, b) => a + b, 0);
  return {
    clients,
    requests: latencies.length,
    rps: latencies.length / seconds,
    p50: percentile(latencies, 50),
    p95: percentile(latencies, 95),
    p99: percentile(latencies, 99),
    failed,
    failures: Object.fromEntries(failures),
    slowConnects,
  };
}

async function signIn(backend) {
  const r = await send(undefined, backend.url, "POST", "/auth/v1/signup", { apikey: backend.anonKey, Authorization: `Bearer ${backend.anonKey}` }, { data: {} });
  if (r.error || r.status !== 200) throw new Error(`anonymous sign-in failed: ${r.error ?? r.status} ${r.text ?? ""}`);
  return JSON.parse(r.text).access_token;
}

function startReference() {
  return new Promise((resolve) => {
    const server = createServer((req, res) => {
      req.resume();
      req.on("end", () => {
        const body = req.method === "GET" ? "[]" : JSON.stringify([{ id: randomUUID() }]);
        res.writeHead(req.method === "GET" ? 200 : 201, { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(body) });
        res.end(body);
      });
    });
    server.keepAliveTimeout = 30_000;
    server.listen(0, "127.0.0.1", () => resolve(server));
  });
}

const format = (r) =>
  `${String(r.clients).padStart(4)} clients  ${String(r.requests).padStart(5)} requests  ${r.rps.toFixed(0).padStart(6)} req/s  ` +
  `p50 ${r.p50.toFixed(1).padStart(7)} ms  p95 ${r.p95.toFixed(1).padStart(7)} ms  p99 ${r.p99.toFixed(1).padStart(7)} ms  ` +
  `slow connects ${r.slowConnects}  failed ${r.failed}${r.failed ? " " + JSON.stringify(r.failures) : ""}`;

const backend = await startLocalBackend();
const reference = await startReference();
try {
  const most = Math.max(...levels);
  const tokens = [];
  for (let i = 0; i < most; ++i) tokens.push(await signIn(backend));
  const headersFor = (i) => ({ apikey: backend.anonKey, Authorization: `Bearer ${tokens[i]}`, Prefer: "return=representation" });
  const referenceBase = `http://127.0.0.1:${reference.address().port}`;
  const results = [];
  await runLevel(referenceBase, headersFor, Math.min(10, most), false); // warms the load generator up
  for (const clients of levels) {
    for (const fresh of [false, true]) {
      const way = fresh ? "fresh" : "kept ";
      const ref = await runLevel(referenceBase, headersFor, clients, fresh);
      const gateway = await runLevel(backend.url, headersFor, clients, fresh);
      results.push({ clients, way, ref, gateway });
      console.log(`reference ${way} ` + format(ref));
      console.log(`gateway   ${way} ` + format(gateway));
    }
  }
  console.log("\nratios against the reference (gateway / plain server, same run):");
  for (const { clients, way, ref, gateway } of results) {
    console.log(
      `${String(clients).padStart(4)} clients ${way}  throughput ${(gateway.rps / ref.rps).toFixed(2)}×  ` +
        `p50 ${(gateway.p50 / ref.p50).toFixed(1)}×  p95 ${(gateway.p95 / ref.p95).toFixed(1)}×  ` +
        `slow connects ${gateway.slowConnects}  failures ${gateway.failed}`,
    );
  }
} finally {
  reference.close();
  await backend.stop();
}
