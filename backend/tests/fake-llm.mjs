// A stand-in for an OpenAI-compatible language-model server (the real ones are outside this
// machine): a small local HTTP server that records each request and answers with whatever the test
// scripts. `reply(request, res)` decides per request; helpers below write the usual shapes.
import { createServer } from "node:http";

export async function startFakeLlm(reply) {
  const requests = [];
  const sockets = new Set();
  const server = createServer((req, res) => {
    let body = "";
    req.on("data", (c) => (body += c));
    req.on("end", () => {
      const request = { path: req.url, auth: req.headers.authorization, body: JSON.parse(body || "{}") };
      requests.push(request);
      reply(request, res);
    });
  });
  server.on("connection", (s) => {
    sockets.add(s);
    s.on("close", () => sockets.delete(s));
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return {
    url: `http://127.0.0.1:${server.address().port}/v1`,
    requests,
    close() {
      for (const s of sockets) s.destroy();
      return new Promise((r) => server.close(r));
    },
  };
}

// Streams `pieces` as chat-completion deltas, then [DONE].
export function streamPieces(res, pieces) {
  res.writeHead(200, { "Content-Type": "text/event-stream" });
  for (const piece of pieces) res.write(`data: ${JSON.stringify({ choices: [{ delta: { content: piece } }] })}\n\n`);
  res.end("data: [DONE]\n\n");
}

// A non-streamed completion whose message content is `content` (JSON mode answers).
export function answerContent(res, content) {
  res.writeHead(200, { "Content-Type": "application/json" });
  res.end(JSON.stringify({ choices: [{ message: { role: "assistant", content } }] }));
}

// The text of every message the gateway sent, joined: what the model was shown.
export function promptText(request) {
  return request.body.messages.map((m) => m.content).join("\n");
}
