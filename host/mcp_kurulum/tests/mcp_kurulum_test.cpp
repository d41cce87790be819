// The configurator against real files in a temporary home folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "doravek/mcp_kurulum.hpp"

namespace doravek::mcp {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr const char* url = "https://mcp.doravek.ai/mcp/abc";

// Binary mode compares line breaks byte for byte, which the CR LF rows rely on.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders so a file can be placed where a client's folder does not yet exist.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Every file below the folder with its content, to show that nothing was touched.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Folders are recorded with a marker, so a newly created empty folder also shows up as a change.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    files[e.path().string()] = e.is_regular_file() ? read_file(e.path()) : "<folder>";
  return files;
}

class TempHome : public ::testing::Test {
 protected:
  // mkdtemp replaces the six X's in place and creates the folder, so each test gets its own home.
  // The system is pinned to xdg, so paths use '/' and the .config default on any host.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "mcp-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home = pattern;
    env.home = home.string();
    env.system = platform::xdg;
  }
  // remove_all also deletes backup copies and any folders the code under test created.
  void TearDown() override { fs::remove_all(home); }

  // Assumes a known id and a set home; every fixture environment has one, so both dereferences
  // hold.
  fs::path file_of(std::string_view id) const { return paths_for(*find_client(id), env)->config_file; }
  json parsed(std::string_view id) const { return json::parse(read_file(file_of(id))); }
  // Calls statuses afresh each time, so the record reflects the files at that moment; an unknown
  // id fails the test and returns a default record.
  client_status status_of(std::string_view id) const {
    for (auto& s : statuses(env))
      if (s.id == id) return s;
    ADD_FAILURE() << "no status for " << id;
    return {};
  }

  fs::path home;
  environment env;
};

// Folds a result into one string, so success and each error message compare with EXPECT_EQ.
std::string message_of(const result<void>& r) { return r ? "<ok>" : r.error().message; }

// ---- Client table and paths -------------------------------------------------------------------

TEST(ClientPaths, FollowTheBaseFoldersOfEachPlatform) {
  // Only USERPROFILE is set, so it becomes home, and APPDATA falls back to home plus
  // AppData/Roaming. join keeps forward slashes inside parts, which gives mixed separators such as
  // "AppData/Roaming\Claude".
  environment windows{.home = std::nullopt, .userprofile = "C:\\Users\\av", .appdata = std::nullopt,
                      .xdg_config_home = std::nullopt, .system = platform::windows};
  environment linux_xdg{.home = "/home/av", .userprofile = std::nullopt, .appdata = std::nullopt,
                        .xdg_config_home = "/home/av/.cfg", .system = platform::xdg};
  // A relative XDG_CONFIG_HOME is ignored, so the claude-desktop row below falls back to
  // home/.config.
  environment linux_relative_xdg = linux_xdg;
  linux_relative_xdg.xdg_config_home = "cfg";
  environment mac{.home = "/Users/av", .system = platform::macos};
  // A set APPDATA is used even on the xdg platform, ahead of XDG_CONFIG_HOME and .config.
  environment appdata_set{.home = "/home/av", .appdata = "/data/roaming", .system = platform::xdg};

  // Rows hold the environments by reference; the locals above outlive the array.
  struct row {
    const char* what;
    const environment& env;
    const char* id;
    const char* file;
    const char* folder;
  };
  const row rows[] = {
      {"windows", windows, "claude-desktop", "C:\\Users\\av\\AppData/Roaming\\Claude\\claude_desktop_config.json",
       "C:\\Users\\av\\AppData/Roaming\\Claude"},
      {"windows", windows, "claude-code", "C:\\Users\\av\\.claude.json", "C:\\Users\\av\\.claude"},
      {"windows", windows, "cursor", "C:\\Users\\av\\.cursor/mcp.json", "C:\\Users\\av\\.cursor"},
      {"windows", windows, "vscode", "C:\\Users\\av\\AppData/Roaming\\Code/User\\mcp.json",
       "C:\\Users\\av\\AppData/Roaming\\Code/User"},
      {"windows", windows, "cline",
       "C:\\Users\\av\\AppData/Roaming\\Code/User/globalStorage/saoudrizwan.claude-dev\\settings/cline_mcp_settings.json",
       "C:\\Users\\av\\AppData/Roaming\\Code/User/globalStorage/saoudrizwan.claude-dev"},
      {"windows", windows, "windsurf", "C:\\Users\\av\\.codeium/windsurf\\mcp_config.json",
       "C:\\Users\\av\\.codeium/windsurf"},
      {"windows", windows, "gemini-cli", "C:\\Users\\av\\.gemini/settings.json", "C:\\Users\\av\\.gemini"},
      {"windows", windows, "codex", "C:\\Users\\av\\.codex/config.toml", "C:\\Users\\av\\.codex"},
      {"XDG_CONFIG_HOME", linux_xdg, "vscode", "/home/av/.cfg/Code/User/mcp.json", "/home/av/.cfg/Code/User"},
      {"XDG_CONFIG_HOME", linux_xdg, "codex", "/home/av/.codex/config.toml", "/home/av/.codex"},
      {"relative XDG_CONFIG_HOME ignored", linux_relative_xdg, "claude-desktop",
       "/home/av/.config/Claude/claude_desktop_config.json", "/home/av/.config/Claude"},
      {"macOS", mac, "vscode", "/Users/av/Library/Application Support/Code/User/mcp.json",
       "/Users/av/Library/Application Support/Code/User"},
      {"APPDATA wins", appdata_set, "cline",
       "/data/roaming/Code/User/globalStorage/saoudrizwan.claude-dev/settings/cline_mcp_settings.json",
       "/data/roaming/Code/User/globalStorage/saoudrizwan.claude-dev"},
  };
  // ASSERT leaves the test at the first client without paths, before the dereferences below could
  // run on an absent value.
  for (const auto& r : rows) {
    const auto paths = paths_for(*find_client(r.id), r.env);
    ASSERT_TRUE(paths) << r.what << " " << r.id;
    EXPECT_EQ(paths->config_file, r.file) << r.what << " " << r.id;
    EXPECT_EQ(paths->detection_folder, r.folder) << r.what << " " << r.id;
  }
}

TEST(ClientPaths, HomeFallsBackToUserProfileAndEmptyCountsAsUnset) {
  // An unset HOME and an empty HOME both fall back to USERPROFILE.
  const environment profile_only{.userprofile = "/u/av", .system = platform::xdg};
  EXPECT_EQ(paths_for(*find_client("cursor"), profile_only)->config_file, "/u/av/.cursor/mcp.json");
  const environment empty_home{.home = "", .userprofile = "/u/av", .system = platform::xdg};
  EXPECT_EQ(paths_for(*find_client("cursor"), empty_home)->config_file, "/u/av/.cursor/mcp.json");
}

// In the fresh home no client folder exists, so every record has bulundu and kurulu false.
TEST_F(TempHome, StatusListsEveryClientInTableOrderWithMembersInOrder) {
  const auto records = statuses(env);
  std::vector<std::string> ids;
  for (const auto& r : records) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"claude-desktop", "claude-code", "cursor", "vscode", "cline",
                                           "windsurf", "gemini-cli", "codex"}));
  const auto out = to_json(records);
  // dump of the ordered record shows the member order; the first record carries the note, and the
  // last one below has a null note.
  EXPECT_EQ(out[0].dump(),
            R"({"id":"claude-desktop","ad":"Claude Desktop","bulundu":false,"kurulu":false,"yol":")" +
                file_of("claude-desktop").string() +
                R"(","not":"Claude'un masaüstü uygulaması yalnız yerel köprü kabul eder; bilgisayarda )"
                R"(Node.js kurulu olmalı. Node yoksa claude.ai üzerinden bağlayıcı eklemek daha kolay."})");
  EXPECT_EQ(out[7].dump(), R"({"id":"codex","ad":"Codex","bulundu":false,"kurulu":false,"yol":")" +
                               (home / ".codex/config.toml").string() + R"(","not":null})");
  for (const auto& [id, ad] : {std::pair{"vscode", "VS Code"}, {"gemini-cli", "Gemini CLI"}, {"cline", "Cline"}})
    EXPECT_EQ(status_of(id).ad, ad);
}

// ---- Checks and messages ----------------------------------------------------------------------

TEST_F(TempHome, ChecksRunUrlThenIdThenBaseFoldersAndTouchNothing) {
  // The snapshot is taken after this file is written, so the final comparison shows that no failed
  // check wrote, backed up or created anything.
  write_file(file_of("cursor"), "{\"mcpServers\": {}}");
  const auto before = snapshot(home);
  const environment no_home{.system = platform::xdg};
  struct row {
    const environment& env;
    const char* id;
    const char* url;
    const char* message;
  };
  // The rows show the order of checks: a bad address is reported even for an unknown id, an
  // unknown id is reported even without a home, and only a known id without a home reaches the
  // unsupported message. "https:/" and the upper-case scheme fail because the prefix match is
  // exact and case sensitive.
  const row rows[] = {
      {env, "cursor", "http://mcp.doravek.ai/mcp", "Geçersiz bağlantı adresi."},
      {env, "cursor", "", "Geçersiz bağlantı adresi."},
      {env, "cursor", "https:/", "Geçersiz bağlantı adresi."},
      {env, "cursor", "HTTPS://mcp.doravek.ai", "Geçersiz bağlantı adresi."},
      {env, "foo", "ftp://x", "Geçersiz bağlantı adresi."},
      {env, "foo", url, "Bilinmeyen istemci: foo"},
      {no_home, "foo", url, "Bilinmeyen istemci: foo"},
      {no_home, "cursor", url, "Bu platformda desteklenmiyor."},
  };
  for (const auto& r : rows) EXPECT_EQ(message_of(install(r.env, r.id, r.url)), r.message) << r.id << " " << r.url;
  // remove has no address check, so it goes straight to the id.
  EXPECT_EQ(message_of(remove(env, "foo")), "Bilinmeyen istemci: foo");
  EXPECT_EQ(message_of(remove(no_home, "codex")), "Bu platformda desteklenmiyor.");
  // With no home variable every client is skipped, which leaves the status list empty.
  EXPECT_TRUE(statuses(no_home).empty());
  EXPECT_EQ(snapshot(home), before);
}

TEST_F(TempHome, RemovalOfAMissingFileWritesNothing) {
  // No config file exists, so every removal succeeds without a backup, folder or file, and the
  // home stays empty.
  for (const auto& c : clients()) EXPECT_EQ(message_of(remove(env, c.id)), "<ok>") << c.id;
  EXPECT_TRUE(fs::is_empty(home));
}

// ---- JSON clients -----------------------------------------------------------------------------

TEST_F(TempHome, CursorWithoutItsFolderGetsFolderAndFile) {
  // The .cursor folder is missing at first; install creates it with the file, and that folder then
  // makes the client found.
  ASSERT_FALSE(status_of("cursor").bulundu);
  ASSERT_EQ(message_of(install(env, "cursor", url)), "<ok>");
  // Two-space indent, members by name and a final line break, from format_json_document.
  EXPECT_EQ(read_file(home / ".cursor/mcp.json"),
            "{\n  \"mcpServers\": {\n    \"doravek\": {\n      \"url\": \"https://mcp.doravek.ai/mcp/abc\"\n"
            "    }\n  }\n}\n");
  // backup only copies an existing file, and there was none before the install.
  EXPECT_FALSE(fs::exists(home / ".cursor/mcp.json.doravek-yedek"));  // nothing to back up
  const auto s = status_of("cursor");
  EXPECT_TRUE(s.bulundu);
  EXPECT_TRUE(s.kurulu);
}

TEST_F(TempHome, EveryJsonClientGetsItsEntryFormAndLosesItAgain) {
  struct row {
    const char* id;
    const char* member;
    json entry;
  };
  // The expected entry for each form: the bridge command for claude-desktop, a typed entry under
  // "servers" for vscode, and a bare url elsewhere.
  const row rows[] = {
      {"claude-desktop", "mcpServers", {{"command", "npx"}, {"args", {"-y", "mcp-remote", url}}}},
      {"claude-code", "mcpServers", {{"url", url}}},
      {"cursor", "mcpServers", {{"url", url}}},
      {"vscode", "servers", {{"type", "http"}, {"url", url}}},
      {"cline", "mcpServers", {{"url", url}}},
      {"windsurf", "mcpServers", {{"url", url}}},
      {"gemini-cli", "mcpServers", {{"url", url}}},
  };
  for (const auto& r : rows) {
    ASSERT_EQ(message_of(install(env, r.id, url)), "<ok>") << r.id;
    EXPECT_EQ(parsed(r.id), (json{{r.member, {{"doravek", r.entry}}}})) << r.id;
    // claude-code's file lies beside its detection folder, which install does not create.
    EXPECT_EQ(status_of(r.id).kurulu, std::string_view(r.id) != "claude-code") << r.id;
    ASSERT_EQ(message_of(remove(env, r.id)), "<ok>") << r.id;
    // Removal leaves the servers member as an empty object rather than deleting it.
    EXPECT_EQ(parsed(r.id), (json{{r.member, json::object()}})) << r.id;
    EXPECT_FALSE(status_of(r.id).kurulu) << r.id;
  }
  // Once the .claude folder exists, the client is found and its installed entry is reported.
  fs::create_directories(home / ".claude");
  ASSERT_EQ(message_of(install(env, "claude-code", url)), "<ok>");
  EXPECT_TRUE(status_of("claude-code").kurulu);
}

TEST_F(TempHome, VsCodeFileWithCommentsKeepsInputsAndOtherValues) {
  const std::string original = R"({
  // Kullanıcının kendi sunucuları
  "servers": {
    "github": { "type": "http", "url": "https://api.githubcopilot.com/mcp/" }, /* önemli */
    "yerel": { "command": "node", "args": ["a//b.js", "q\"//r"], "env": { "PORT": 8080, "ORAN": 0.25, "BÜYÜK": 12345678901234567890, "ÜS": 1e2 } }
  },
  "inputs": [ { "id": "anahtar", "type": "promptString", "description": "Şifre /* değil */" } ]
}
)";
  write_file(file_of("vscode"), original);
  ASSERT_EQ(message_of(install(env, "vscode", url)), "<ok>");
  // Comments are gone, members are sorted by name, non-ASCII names are written unescaped, and 1e2
  // parses as a double and comes back as 100.0. The large integer fits an unsigned 64-bit value
  // and is kept exactly.
  EXPECT_EQ(read_file(file_of("vscode")), R"({
  "inputs": [
    {
      "description": "Şifre /* değil */",
      "id": "anahtar",
      "type": "promptString"
    }
  ],
  "servers": {
    "doravek": {
      "type": "http",
      "url": "https://mcp.doravek.ai/mcp/abc"
    },
    "github": {
      "type": "http",
      "url": "https://api.githubcopilot.com/mcp/"
    },
    "yerel": {
      "args": [
        "a//b.js",
        "q\"//r"
      ],
      "command": "node",
      "env": {
        "BÜYÜK": 12345678901234567890,
        "ORAN": 0.25,
        "PORT": 8080,
        "ÜS": 100.0
      }
    }
  }
}
)");
  // The backup is the original text byte for byte, comments included.
  EXPECT_EQ(read_file(file_of("vscode").string() + ".doravek-yedek"), original);
}

TEST_F(TempHome, RepeatedInstallReplacesTheUrlAndIsIdempotent) {
  // The existing entry has an extra headers member, which the install replaces along with the old
  // address.
  write_file(file_of("windsurf"), R"({"mcpServers": {"doravek": {"url": "https://eski", "headers": {"X": "1"}}}})");
  ASSERT_EQ(message_of(install(env, "windsurf", url)), "<ok>");
  // The second install backs up the first result, so the backup checked below equals `once`.
  const std::string once = read_file(file_of("windsurf"));
  ASSERT_EQ(message_of(install(env, "windsurf", url)), "<ok>");
  EXPECT_EQ(read_file(file_of("windsurf")), once);
  EXPECT_EQ(parsed("windsurf")["mcpServers"]["doravek"], (json{{"url", url}}));
  // The backup holds the state before the most recent change.
  EXPECT_EQ(read_file(file_of("windsurf").string() + ".doravek-yedek"), once);
}

TEST_F(TempHome, FilesWeCannotUseAreLeftAsTheyWere) {
  const std::string prefix = "Ayar dosyası çözümlenemedi, elle kontrol edin: ";
  struct row {
    const char* what;
    std::string content;
    std::string install_message;  // empty: starts with `prefix`
    std::string remove_message;
  };
  // The trailing comma survives stripping and the parser refuses it. The comment-only file is not
  // blank before stripping, so the "\n" left after stripping reaches the parser and fails. 1e400
  // overflows a double and arrives as out_of_range. The deep row trips the nesting limit before
  // any parse.
  const row rows[] = {
      {"trailing comma", "{\"mcpServers\": {\"a\": {\"url\": \"https://a\"},}}\n", "", ""},
      {"comment-only file", "// boş\n", "", ""},
      {"number beyond a double", "{\"mcpServers\": {}, \"n\": 1e400}", "", ""},
      {"top level is an array", "[{\"mcpServers\": {}}]", "Ayar dosyası beklenen biçimde değil (kökte nesne yok).",
       "Ayar dosyası beklenen biçimde değil (kökte nesne yok)."},
      {"not UTF-8", "{\"a\": \"\xff\xfe\"}", "Dosya okunamadı: geçerli bir UTF-8 metni değil",
       "Dosya okunamadı: geçerli bir UTF-8 metni değil"},
      {"nested too deep", "{\"mcpServers\": " + std::string(100000, '[') + std::string(100000, ']') + "}", "", ""},
  };
  for (const auto& r : rows) {
    write_file(file_of("gemini-cli"), r.content);
    const std::string install_message = message_of(install(env, "gemini-cli", url));
    if (r.install_message.empty()) {
      EXPECT_TRUE(install_message.starts_with(prefix)) << r.what << ": " << install_message;
    } else {
      EXPECT_EQ(install_message, r.install_message) << r.what;
    }
    // The file is unchanged after a failed install, and the backup taken before the read holds the
    // same text.
    EXPECT_EQ(read_file(file_of("gemini-cli")), r.content) << r.what;
    EXPECT_EQ(read_file(file_of("gemini-cli").string() + ".doravek-yedek"), r.content) << r.what;
    const std::string remove_message = message_of(remove(env, "gemini-cli"));
    // Parse failures map to an empty string, so only the two fixed messages are compared in full.
    EXPECT_EQ(remove_message.starts_with(prefix) ? "" : remove_message, r.remove_message) << r.what;
    EXPECT_EQ(read_file(file_of("gemini-cli")), r.content) << r.what;
    // A file that cannot be read or parsed is reported as not installed.
    EXPECT_FALSE(status_of("gemini-cli").kurulu) << r.what;
  }
}

TEST_F(TempHome, ParseErrorNamesLineAndColumn) {
  write_file(file_of("cursor"), "{\n  \"mcpServers\": {},\n}\n");
  EXPECT_EQ(message_of(install(env, "cursor", url)),
            "Ayar dosyası çözümlenemedi, elle kontrol edin: parse error at line 3, column 1: syntax error while "
            "parsing object key - unexpected '}'; expected string literal");
}

TEST_F(TempHome, ServersMemberThatIsNotAnObjectIsNamedAndKeptOnRemoval) {
  // The servers member is an array, so install refuses the file and names the member.
  write_file(file_of("cursor"), R"({"mcpServers": [{"url": "https://a"}], "b": 1})");
  EXPECT_EQ(message_of(install(env, "cursor", url)),
            "Ayar dosyasında \"mcpServers\" nesne değil, elle kontrol edin.");
  write_file(file_of("vscode"), R"({"servers": "yok"})");
  EXPECT_EQ(message_of(install(env, "vscode", url)), "Ayar dosyasında \"servers\" nesne değil, elle kontrol edin.");

  // Removal succeeds and rewrites the file in sorted form with the array kept, because erase runs
  // only on an object.
  EXPECT_EQ(message_of(remove(env, "cursor")), "<ok>");
  EXPECT_EQ(read_file(file_of("cursor")),
            "{\n  \"b\": 1,\n  \"mcpServers\": [\n    {\n      \"url\": \"https://a\"\n    }\n  ]\n}\n");
  EXPECT_FALSE(status_of("cursor").kurulu);
}

TEST_F(TempHome, UnreadableAndUnwritablePlaces) {
  // A folder where the file should be cannot be read; its place is not taken over.
  fs::create_directories(file_of("cursor"));
  // The existence check passes for the folder and the copy fails silently; read_text then refuses
  // the folder with EISDIR's text.
  EXPECT_EQ(message_of(install(env, "cursor", url)), "Dosya okunamadı: Is a directory");
  EXPECT_EQ(message_of(remove(env, "cursor")), "Dosya okunamadı: Is a directory");
  fs::create_directories(file_of("codex"));
  EXPECT_EQ(message_of(install(env, "codex", url)), "Dosya okunamadı: Is a directory");
  // The TOML removal path passes the read error through without the install prefix.
  EXPECT_EQ(message_of(remove(env, "codex")), "Is a directory");  // removal reports the bare reason
  // The presence check's read fails on the folder, so kurulu stays false.
  EXPECT_FALSE(status_of("codex").kurulu);

  // A file where a folder should be.
  write_file(home / ".gemini", "x");
  // Creating home/.gemini fails because a file already holds that name, and write_text reports it
  // with the folder prefix.
  const std::string folder_message = message_of(install(env, "gemini-cli", url));
  EXPECT_TRUE(folder_message.starts_with("Klasör açılamadı: ")) << folder_message;

  // /proc/self exists but takes no new files, not even from root.
  const environment proc{.home = "/proc/self", .system = platform::xdg};
  // The parent /proc/self exists, so folder creation passes and the failure comes when the file is
  // opened for writing.
  const std::string write_message = message_of(install(proc, "claude-code", url));
  EXPECT_TRUE(write_message.starts_with("Dosya yazılamadı: ")) << write_message;
}

// ---- Codex (TOML) -----------------------------------------------------------------------------

TEST_F(TempHome, CodexInstallTwiceLeavesOneTableAfterOneEmptyLine) {
  // A file with a comment and another table; two installs with different addresses must leave one
  // table holding the second address.
  write_file(file_of("codex"), "model = \"o3\"\n# yorum\n[profiles.x]\nmodel = \"y\"\n");
  ASSERT_EQ(message_of(install(env, "codex", "https://eski.example/mcp")), "<ok>");
  ASSERT_EQ(message_of(install(env, "codex", url)), "<ok>");
  EXPECT_EQ(read_file(file_of("codex")),
            "model = \"o3\"\n# yorum\n[profiles.x]\nmodel = \"y\"\n\n[mcp_servers.doravek]\n"
            "url = \"https://mcp.doravek.ai/mcp/abc\"\n");
  EXPECT_TRUE(status_of("codex").kurulu);
  ASSERT_EQ(message_of(remove(env, "codex")), "<ok>");
  // Removal keeps the empty line that install added before the table.
  EXPECT_EQ(read_file(file_of("codex")), "model = \"o3\"\n# yorum\n[profiles.x]\nmodel = \"y\"\n\n");
  EXPECT_FALSE(status_of("codex").kurulu);
}

TEST_F(TempHome, CodexCases) {
  struct row {
    const char* what;
    std::string before;
    const char* action;  // "kur" or "kaldir"
    std::string url;
    std::string after;
    bool kurulu;
  };
  // The CR LF rows show that line breaks become plain LF. The sub-table row shows that only the
  // exact header's table is dropped. In the commented-out row, the substring check counts the
  // comment as installed, while removal keeps it because "# [..." is not the trimmed header.
  const row rows[] = {
      {"new file", "", "kur", url, "[mcp_servers.doravek]\nurl = \"https://mcp.doravek.ai/mcp/abc\"\n", true},
      {"quote and backslash escaped", "", "kur", R"(https://x/"a\b)", "[mcp_servers.doravek]\nurl = \"https://x/\\\"a\\\\b\"\n", true},
      {"CR LF on install", "a = 1\r\n\r\n[mcp_servers.doravek]\r\nurl = \"https://e\"\r\n[b]\r\nc = 2\r\n", "kur", url,
       "a = 1\n\n[b]\nc = 2\n\n[mcp_servers.doravek]\nurl = \"https://mcp.doravek.ai/mcp/abc\"\n", true},
      {"CR LF on removal", "a = 1\r\n[mcp_servers.doravek]\r\nurl = \"https://e\"\r\n", "kaldir", "", "a = 1\n", false},
      {"sub-table kept on removal",
       "[mcp_servers.doravek]\nurl = \"https://e\"\n\n[mcp_servers.doravek.env]\nANAHTAR = \"x\"\n", "kaldir", "",
       "[mcp_servers.doravek.env]\nANAHTAR = \"x\"\n", false},
      {"commented-out header counts but stays", "# [mcp_servers.doravek]\n# url = \"https://e\"\n", "kaldir", "",
       "# [mcp_servers.doravek]\n# url = \"https://e\"\n", true},
      {"text ending in two line breaks gets no third", "a = 1\n\n", "kur", url,
       "a = 1\n\n[mcp_servers.doravek]\nurl = \"https://mcp.doravek.ai/mcp/abc\"\n", true},
  };
  for (const auto& r : rows) {
    write_file(file_of("codex"), r.before);
    const auto done = std::string_view(r.action) == "kur" ? install(env, "codex", r.url) : remove(env, "codex");
    ASSERT_EQ(message_of(done), "<ok>") << r.what;
    EXPECT_EQ(read_file(file_of("codex")), r.after) << r.what;
    // Each write replaces the backup with that row's starting text, even when the text is empty.
    EXPECT_EQ(read_file(file_of("codex").string() + ".doravek-yedek"), r.before) << r.what;
    EXPECT_EQ(status_of("codex").kurulu, r.kurulu) << r.what;
  }
}

// ---- The bridge commands, with the process environment ----------------------------------------

class ProcessEnvironment : public TempHome {
 protected:
  // The four variables are saved and unset, so each command sees only what the test sets; TearDown
  // puts the saved values back.
  void SetUp() override {
    TempHome::SetUp();
    for (const char* name : {"HOME", "USERPROFILE", "APPDATA", "XDG_CONFIG_HOME"}) {
      if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : {"HOME", "USERPROFILE", "APPDATA", "XDG_CONFIG_HOME"}) unsetenv(name);
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    TempHome::TearDown();
  }
  std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(ProcessEnvironment, CommandsReadTheEnvironmentAndAnswerJsonOrOneMessage) {
  // With no home variable, install reaches the unsupported message and the status reply is an
  // empty array.
  EXPECT_EQ(kur({{"id", "cursor"}, {"url", url}}).error().message, "Bu platformda desteklenmiyor.");
  EXPECT_EQ(istemciler(json::object()).value(), json::array());

  // USERPROFILE serves as home and APPDATA points inside it, so vscode's file goes under
  // home/roaming.
  setenv("USERPROFILE", home.c_str(), 1);
  setenv("APPDATA", (home / "roaming").c_str(), 1);
  EXPECT_EQ(kur({{"id", "vscode"}, {"url", url}}).value(), json(nullptr));
  EXPECT_TRUE(fs::exists(home / "roaming/Code/User/mcp.json"));
  EXPECT_EQ(kur(json::object()).error().message, "Geçersiz bağlantı adresi.");
  // A non-string id reads as empty, so the message ends right after the colon.
  EXPECT_EQ(kur({{"id", 3}, {"url", url}}).error().message, "Bilinmeyen istemci: ");
  EXPECT_EQ(kaldir({{"id", "foo"}}).error().message, "Bilinmeyen istemci: foo");

  const auto listed = istemciler_sirali(json::object());
  ASSERT_EQ(listed.size(), 8u);
  // The ordered reply keeps member order; vscode is the fourth entry in the client table.
  EXPECT_EQ(listed[3].dump(), R"({"id":"vscode","ad":"VS Code","bulundu":true,"kurulu":true,"yol":")" +
                                  (home / "roaming/Code/User/mcp.json").string() + R"(","not":null})");
  // The unordered reply sorts members, but lookup by name still finds kurulu.
  EXPECT_EQ(istemciler(json::object()).value()[3]["kurulu"], true);

  EXPECT_EQ(kaldir({{"id", "vscode"}}).value(), json(nullptr));
  EXPECT_EQ(istemciler(json::object()).value()[3]["kurulu"], false);
}

}  // namespace
}  // namespace doravek::mcp
