#pragma once
// Whole-file reads and writes with the operating system's error text, for the configurator's
// messages. Paths arrive as UTF-8 text (what the status record shows).
#include <filesystem>
#include <string>

#include "doravek/result.hpp"

namespace doravek::mcp::files {

std::filesystem::path to_path(const std::string& utf8);

bool exists(const std::string& path);
bool is_folder(const std::string& path);

// The whole file as valid UTF-8; the error's message is the bare reason ("Permission denied").
doravek::result<std::string> read_text(const std::string& path);

// Creates the missing folders, then replaces the file's content in one write. The error's message
// is already the user-facing one.
doravek::result<void> write_text(const std::string& path, const std::string& text);

// Copies the file to path + ".doravek-yedek", replacing an earlier copy. A failure is not an
// error: the change goes ahead without a backup.
void backup(const std::string& path);

}  // namespace doravek::mcp::files
