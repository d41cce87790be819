// VS Code and the editors built on it read their JSON settings with `jsonc-parser`. Every JSON file
// the configurator writes must parse with it strictly (no comments, no trailing commas needed), hold
// our entry in the client's form and keep every value the user had, as that same parser saw them.
//
// Usage: node jsonc_readback.mjs <mcp_kurulum_tool>
// jsonc-parser is looked up in the interface's node_modules, or in the folder named by
// DORAVEK_JSONC_PARSER (a node_modules folder); without it the check is skipped (exit 77).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import test from 'node:test';

const tool = process.argv[2];
if (!tool) {
  console.error('usage: node jsonc_readback.mjs <mcp_kurulum_tool>');
  process.exit(2);
}

const here = dirname(fileURLToPath(import.meta.url));
const candidates = [join(here, '../../../ui/node_modules'), process.env.DORAVEK_JSONC_PARSER].filter(Boolean);
const found = candidates.find((dir) => existsSync(join(dir, 'jsonc-parser/package.json')));
if (!found) {
  console.log('jsonc-parser not installed (ui/node_modules or DORAVEK_JSONC_PARSER); skipped');
  process.exit(77);
}
const jsonc = createRequire(join(found, 'index.js'))('jsonc-parser');

// How VS Code reads: comments and trailing commas tolerated, errors collected.
function readLikeVsCode(text) {
  const errors = [];
  const value = jsonc.parse(text, errors, { allowTrailingComma: true });
  assert.deepEqual(errors, [], 'jsonc-parser reported errors');
  return value;
}

// What we write must not lean on that tolerance.
function readStrictly(text) {
  const errors = [];
  const value = jsonc.parse(text, errors, { disallowComments: true, allowTrailingComma: false });
  assert.deepEqual(
    errors.map((e) => jsonc.printParseErrorCode(e.error)),
    [],
    `strict read failed:\n${text}`,
  );
  return value;
}

const url = 'https://mcp.doravek.ai/mcp/a"b\\c/ağ?ş=İ';
const clients = [
  { id: 'claude-desktop', file: '.config/Claude/claude_desktop_config.json', member: 'mcpServers',
    entry: { command: 'npx', args: ['-y', 'mcp-remote', url] } },
  { id: 'claude-code', file: '.claude.json', member: 'mcpServers', entry: { url } },
  { id: 'cursor', file: '.cursor/mcp.json', member: 'mcpServers', entry: { url } },
  { id: 'vscode', file: '.config/Code/User/mcp.json', member: 'servers', entry: { type: 'http', url } },
  { id: 'cline', file: '.config/Code/User/globalStorage/saoudrizwan.claude-dev/settings/cline_mcp_settings.json',
    member: 'mcpServers', entry: { url } },
  { id: 'windsurf', file: '.codeium/windsurf/mcp_config.json', member: 'mcpServers', entry: { url } },
  { id: 'gemini-cli', file: '.gemini/settings.json', member: 'mcpServers', entry: { url } },
];

// A user's file as these programs leave them: comments of both kinds, "//" and "/*" inside strings,
// escapes, non-ASCII text, numbers of every shape, CR LF line ends.
function userFile(member) {
  return [
    '// Kullanıcı ayarları',
    '{',
    `  "${member}": {`,
    '    /* önceki */ "doravek": { "url": "https://eski.example/mcp" },',
    '    "github": { "url": "https://api.githubcopilot.com/mcp/", "headers": { "Authorization": "Bearer ${input:tok}" } },',
    '    "yerel": { "command": "node", "args": ["C:\\\\araçlar\\\\sunucu.js", "--not=\\"//yorum değil\\"", "/*x*/"] }',
    '  },',
    '  "inputs": [{ "id": "tok", "type": "promptString", "password": true }],',
    '  "sayılar": [0, -1, 1.5, 1e2, 2.5E-3, 12345678901234567890, 9007199254740993, -0.0],',
    '  "boş": {}, "hiç": null, "emoji": "📎 \\u00e7\\ud83d\\ude00"',
    '}',
    '',
  ].join('\r\n');
}

function withHome(body) {
  const home = mkdtempSync(join(tmpdir(), 'mcp-jsonc-'));
  const env = { ...process.env, HOME: home };
  for (const name of ['USERPROFILE', 'APPDATA', 'XDG_CONFIG_HOME']) delete env[name];
  const run = (command, args = {}) =>
    JSON.parse(execFileSync(tool, [command, JSON.stringify(args)], { env, encoding: 'utf8' }));
  try {
    body(home, run);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

for (const client of clients) {
  test(`${client.id}: written files parse strictly and keep the user's values`, () => {
    withHome((home, run) => {
      const path = join(home, client.file);
      mkdirSync(dirname(path), { recursive: true });
      const original = userFile(client.member);
      writeFileSync(path, original);
      const before = readLikeVsCode(original);

      assert.equal(run('mcp_kur', { id: client.id, url }), null);
      const installed = readStrictly(readFileSync(path, 'utf8'));
      const expected = structuredClone(before);
      expected[client.member].doravek = client.entry;
      assert.deepEqual(installed, expected);
      assert.equal(readFileSync(`${path}.doravek-yedek`, 'utf8'), original);

      assert.equal(run('mcp_kaldir', { id: client.id }), null);
      const removed = readStrictly(readFileSync(path, 'utf8'));
      delete expected[client.member].doravek;
      assert.deepEqual(removed, expected);
    });
  });
}

test('a fresh install parses strictly for every client and shows up in the status', () => {
  withHome((home, run) => {
    for (const client of clients) {
      assert.equal(run('mcp_kur', { id: client.id, url }), null);
      assert.deepEqual(readStrictly(readFileSync(join(home, client.file), 'utf8')), {
        [client.member]: { doravek: client.entry },
      });
    }
    const records = run('mcp_istemcileri');
    assert.deepEqual(
      records.map((r) => [r.id, r.yol, r.kurulu]),
      [...clients.map((c) => [c.id, join(home, c.file), c.id !== 'claude-code']),
        ['codex', join(home, '.codex/config.toml'), false]],
    );
  });
});
