#include "doravek/intake/kinds.hpp"

#include <array>
#include <string>
#include <utility>

namespace doravek::intake {
namespace {

// Extensions only ever hold ASCII letters, so ASCII lower-casing matches what the interface does.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Tested in this order: ".docx" has to win over ".doc".
constexpr std::array<std::pair<std::string_view, std::string_view>, 27> kind_by_ending{{
    {".pdf", "pdf"},   {".docx", "docx"},   {".doc", "doc"},       {".xlsx", "xlsx"}, {".udf", "udf"},
    {".jpg", "image"}, {".jpeg", "image"},  {".png", "image"},     {".webp", "image"}, {".tif", "tif"},
    {".tiff", "tif"},  {".txt", "text"},    {".md", "text"},       {".markdown", "text"}, {".csv", "text"},
    {".tsv", "text"},  {".json", "text"},   {".xml", "text"},      {".html", "text"}, {".htm", "text"},
    {".log", "text"},  {".eml", "text"},    {".srt", "text"},      {".vtt", "text"},  {".ini", "text"},
    {".yml", "text"},  {".yaml", "text"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 43> mime_by_extension{{
    {"pdf", "application/pdf"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"doc", "application/msword"},
    {"rtf", "application/rtf"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {"odp", "application/vnd.oasis.opendocument.presentation"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xls", "application/vnd.ms-excel"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pages", "application/vnd.apple.pages"},
    {"numbers", "application/vnd.apple.numbers"},
    {"key", "application/vnd.apple.keynote"},
    {"udf", "application/x-uyap-udf"},
    {"eyp", "application/x-uyap-eyp"},
    {"png", "image/png"},
    {"webp", "image/webp"},
    {"gif", "image/gif"},
    {"bmp", "image/bmp"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"heic", "image/heic"},
    {"heif", "image/heif"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"txt", "text/plain"},
    {"log", "text/plain"},
    {"md", "text/markdown"},
    {"markdown", "text/markdown"},
    {"csv", "text/csv"},
    {"tsv", "text/tab-separated-values"},
    {"json", "application/json"},
    {"xml", "application/xml"},
    {"html", "text/html"},
    {"htm", "text/html"},
    {"eml", "message/rfc822"},
    {"msg", "application/vnd.ms-outlook"},
    {"zip", "application/zip"},
    {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},
    {"wav", "audio/wav"},
    {"mp4", "video/mp4"},
}};

}  // namespace

std::optional<std::string_view> file_kind_from_name(std::string_view name) {
  const std::string lower = ascii_lower(name);
  for (const auto& [ending, kind] : kind_by_ending)
    if (ends_with(lower, ending)) return kind;
  return std::nullopt;
}

std::string_view mime_from_name(std::string_view name) {
  const std::string lower = ascii_lower(name);
  const auto dot = lower.rfind('.');
  if (dot == std::string::npos) return "application/octet-stream";
  const std::string_view extension = std::string_view(lower).substr(dot + 1);
  for (const auto& [ext, mime] : mime_by_extension)
    if (ext == extension) return mime;
  return "application/octet-stream";
}

}  // namespace doravek::intake
