"""Codex reads config.toml with a strict TOML 1.0 parser; Python's tomllib is one. Every file the
configurator leaves behind must parse, keep the user's tables and hold exactly our URL.

Usage: toml_readback.py <mcp_kurulum_tool>
"""
import json
import os
import subprocess
import sys
import tempfile
import tomllib
import unittest
from pathlib import Path

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else None

USER_CONFIG = (
    '# Codex ayarları\r\n'
    'model = "o3"\r\n'
    'approval_policy = "on-request"\r\n'
    '\r\n'
    '[mcp_servers.doravek]\r\n'
    'url = "https://eski.example/mcp"\r\n'
    '\r\n'
    '[mcp_servers.doravek.env]\r\n'
    'ANAHTAR = "gizli"\r\n'
    '\r\n'
    '[mcp_servers.github]\r\n'
    'command = "npx"\r\n'
    'args = ["-y", "@modelcontextprotocol/server-github"]\r\n'
    '\r\n'
    '[profiles.hukuk]\r\n'
    'model = "gpt-5"   # son satır, satır sonu yok'
)


class CodexFileReadBack(unittest.TestCase):
    def setUp(self):
        self.home = Path(tempfile.mkdtemp(prefix="mcp-toml-"))
        self.config = self.home / ".codex" / "config.toml"
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("HOME", "USERPROFILE", "APPDATA", "XDG_CONFIG_HOME")}
        self.env["HOME"] = str(self.home)

    def tearDown(self):
        subprocess.run(["rm", "-rf", str(self.home)], check=True)

    def run_tool(self, command, **args):
        done = subprocess.run([TOOL, command, json.dumps(args)], env=self.env,
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return json.loads(done.stdout)

    def parsed(self):
        with open(self.config, "rb") as f:
            return tomllib.load(f)

    def write(self, text):
        self.config.parent.mkdir(parents=True, exist_ok=True)
        self.config.write_bytes(text.encode())

    def test_urls_that_need_escaping_come_back_unchanged(self):
        urls = [
            "https://mcp.doravek.ai/mcp/abc",
            'https://x.example/a"b\\c',
            "https://x.example/\\u0041 not an escape",
            "https://ağ.example/yol?q=ş&r=İ#ç",
            "https://x.example/\ttab\x01\x1f\x7fend",
            'https://x.example/"""',
        ]
        for url in urls:
            with self.subTest(url=url):
                self.write("")
                self.run_tool("mcp_kur", id="codex", url=url)
                self.assertEqual(self.parsed(), {"mcp_servers": {"doravek": {"url": url}}})

    def test_user_config_survives_install_reinstall_and_removal(self):
        self.write(USER_CONFIG)
        before = tomllib.loads(USER_CONFIG.replace("\r\n", "\n"))

        for url in ("https://mcp.doravek.ai/mcp/1", "https://mcp.doravek.ai/mcp/2"):
            self.run_tool("mcp_kur", id="codex", url=url)
            after = self.parsed()
            expected = json.loads(json.dumps(before))
            expected["mcp_servers"]["doravek"]["url"] = url
            self.assertEqual(after, expected)
            text = self.config.read_bytes().decode()
            self.assertNotIn("\r", text)
            self.assertEqual(text.count("[mcp_servers.doravek]"), 1)

        self.run_tool("mcp_kaldir", id="codex")
        expected = json.loads(json.dumps(before))
        del expected["mcp_servers"]["doravek"]["url"]  # the env sub-table is not ours to remove
        self.assertEqual(self.parsed(), expected)

    def test_status_follows_the_file(self):
        self.run_tool("mcp_kur", id="codex", url="https://mcp.doravek.ai/mcp")
        codex = self.run_tool("mcp_istemcileri")[-1]
        self.assertEqual(list(codex), ["id", "ad", "bulundu", "kurulu", "yol", "not"])
        self.assertEqual((codex["id"], codex["bulundu"], codex["kurulu"]), ("codex", True, True))
        self.run_tool("mcp_kaldir", id="codex")
        self.assertEqual(self.parsed(), {})
        self.assertFalse(self.run_tool("mcp_istemcileri")[-1]["kurulu"])


if __name__ == "__main__":
    if not TOOL:
        sys.exit(__doc__)
    unittest.main()
