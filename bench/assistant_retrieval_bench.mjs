// The assistant's retrieval on the shipped corpus: quality on a table of questions as lawyers type
// them (bench/assistant/retrieval_questions.json: everyday words, no article numbers, each with the
// articles a lawyer would cite), and speed against a bare read of one article measured in the same
// run, over the same HTTP path.
//
//   node --experimental-websocket bench/assistant_retrieval_bench.mjs
//
// starts a throwaway local backend with the corpus imported (DORAVEK_BACKEND_BIN, default
// build/backend/doravek-backend); DORAVEK_BENCH_BACKEND=<file with {url, anonKey, serviceKey}>
// uses a running one instead.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { startLocalBackend } from "../backend/testing/local-backend.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
process.env.DORAVEK_BACKEND_BIN ??= `${root}build/backend/doravek-backend`;
const questions = JSON.parse(readFileSync(new URL("./assistant/retrieval_questions.json", import.meta.url), "utf8"));

const backend = process.env.DORAVEK_BENCH_BACKEND
  ? { ...JSON.parse(readFileSync(process.env.DORAVEK_BENCH_BACKEND, "utf8")), stop: async () => {} }
  : await startLocalBackend({ corpus: true });

const service = { apikey: backend.serviceKey, Authorization: `Bearer ${backend.serviceKey}` };
const key = (s) => `${s.law_code} ${s.article_number}`;

async function ranked(question) {
  const r = await fetch(`${backend.url}/admin/v1/retrieval?statutes=10&decisions=0&q=${encodeURIComponent(question)}`, { headers: service });
  if (!r.ok) throw new Error(`retrieval ${r.status}: ${await r.text()}`);
  return (await r.json()).statutes.map(key);
}

async function timed(fn) {
  const start = performance.now();
  await fn();
  return performance.now() - start;
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

// ---- quality
let hit5 = 0, recall5 = 0, recall10 = 0, rankSum = 0, ranked10 = 0;
const misses = [];
for (const q of questions) {
  const list = await ranked(q.question);
  const rankOf = (e) => list.indexOf(e) + 1 || Infinity;
  const first = Math.min(...q.expected.map(rankOf));
  if (first <= 5) hit5++;
  else misses.push(`${q.question} → beklenen ${q.expected.join(", ")}; ilk 5: ${list.slice(0, 5).join(", ")}`);
  if (first <= 10) {
    rankSum += first;
    ranked10++;
  }
  recall5 += q.expected.filter((e) => rankOf(e) <= 5).length / q.expected.length;
  recall10 += q.expected.filter((e) => rankOf(e) <= 10).length / q.expected.length;
}
const n = questions.length;
console.log(`[bench] ${n} soru`);
console.log(`[bench] beklenen maddelerden biri ilk 5'te: ${hit5}/${n} (${((100 * hit5) / n).toFixed(1)}%)`);
console.log(`[bench] recall@5 ${(recall5 / n).toFixed(3)}  recall@10 ${(recall10 / n).toFixed(3)}`);
console.log(`[bench] ilk beklenen maddenin ortalama sırası (ilk 10'da bulunan ${ranked10} soruda): ${(rankSum / Math.max(1, ranked10)).toFixed(2)}`);
for (const m of misses) console.log(`[bench] kaçan: ${m}`);

// ---- speed, every measure over HTTP on the same gateway
const email = `bench.${Date.now()}@ornek.com.tr`;
await fetch(`${backend.url}/auth/v1/admin/users`, {
  method: "POST",
  headers: { ...service, "Content-Type": "application/json" },
  body: JSON.stringify({ email, password: "Sifre1234", email_confirm: true }),
});
const login = await fetch(`${backend.url}/auth/v1/token?grant_type=password`, {
  method: "POST",
  headers: { apikey: backend.anonKey, "Content-Type": "application/json" },
  body: JSON.stringify({ email, password: "Sifre1234" }),
});
const { access_token: token } = await login.json();
const user = { apikey: backend.anonKey, Authorization: `Bearer ${token}` };

async function firstText(question) {
  const start = performance.now();
  const r = await fetch(`${backend.url}/functions/v1/morun-sohbet`, {
    method: "POST",
    headers: { ...user, "Content-Type": "application/json" },
    body: JSON.stringify({ query: question, history: [], mesajId: crypto.randomUUID() }),
  });
  const reader = r.body.getReader();
  const decoder = new TextDecoder();
  let buffer = "", at = null;
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    buffer += decoder.decode(value, { stream: true });
    if (at === null && buffer.includes('"type":"text"')) at = performance.now() - start;
  }
  if (at === null) throw new Error("metin olayı gelmedi: " + question);
  return at;
}

const bareSelect = () =>
  fetch(`${backend.url}/rest/v1/statutes?select=id,text&law_code=eq.TBK&article_number=eq.315`, { headers: user }).then((r) => r.json());

const rounds = 3;
const select = [], retrieval = [], first = [];
for (let round = 0; round < rounds; round++)
  for (const q of questions) {
    select.push(await timed(bareSelect));
    retrieval.push(await timed(() => ranked(q.question)));
    first.push(await firstText(q.question));
  }
const row = (label, values) =>
  console.log(
    `[bench] ${label.padEnd(34)} p50 ${percentile(values, 50).toFixed(1)} ms  p95 ${percentile(values, 95).toFixed(1)} ms  ` +
      `(tek madde SELECT'in ${(percentile(values, 50) / percentile(select, 50)).toFixed(1)} katı)`,
  );
row("tek madde SELECT (referans)", select);
row("kaynak taraması", retrieval);
row("ilk metin olayı (dil modeli yok)", first);

await backend.stop();
