#include "doravek/legaldata/calendar_date.hpp"

#include <cstdio>

namespace doravek {

namespace {

bool digits(std::string_view text, std::size_t from, std::size_t count, int& out) {
  out = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<calendar_date> calendar_date::parse_iso(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int year = 0, month = 0, day = 0;
  if (!digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day))
    return std::nullopt;
  const calendar_date date(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string calendar_date::iso() const {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", m_year, m_month, m_day);
  return buffer;
}

std::string calendar_date::dmy() const {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02u.%02u.%04d", m_day, m_month, m_year);
  return buffer;
}

}  // namespace doravek
