#include <cstdint>

#include "doravek/masking/masking.hpp"

namespace doravek::masking {
namespace {

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

}  // namespace

bool valid_identity_number(std::string_view d) {
  if (d.size() != 11 || !all_digits(d) || d[0] == '0') return false;
  auto at = [&](int i) { return d[static_cast<std::size_t>(i)] - '0'; };
  const int odd = at(0) + at(2) + at(4) + at(6) + at(8);
  const int even = at(1) + at(3) + at(5) + at(7);
  const int tenth = (((7 * odd - even) % 10) + 10) % 10;
  if (tenth != at(9)) return false;
  int sum = 0;
  for (int i = 0; i < 10; ++i) sum += at(i);
  return sum % 10 == at(10);
}

bool valid_tax_number(std::string_view d) {
  if (d.size() != 10 || !all_digits(d)) return false;
  int sum = 0;
  for (int i = 0; i < 9; ++i) {
    const int t = (d[static_cast<std::size_t>(i)] - '0' + 9 - i) % 10;
    int v = (t * (1 << (9 - i))) % 9;
    if (t != 0 && v == 0) v = 9;
    sum += v;
  }
  return (10 - sum % 10) % 10 == d[9] - '0';
}

bool valid_iban(std::string_view iban) {
  std::string compact;
  for (char c : iban) {
    if (c == ' ' || c == '\t') continue;
    compact += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  if (compact.size() != 26 || compact[0] != 'T' || compact[1] != 'R') return false;
  if (!all_digits(std::string_view(compact).substr(2))) return false;
  const std::string rearranged = compact.substr(4) + compact.substr(0, 4);
  std::uint32_t remainder = 0;
  for (char c : rearranged) {
    if (c >= 'A' && c <= 'Z') {
      remainder = (remainder * 100 + static_cast<std::uint32_t>(c - 'A' + 10)) % 97;
    } else {
      remainder = (remainder * 10 + static_cast<std::uint32_t>(c - '0')) % 97;
    }
  }
  return remainder == 1;
}

bool luhn_valid(std::string_view digits) {
  if (!all_digits(digits)) return false;
  int sum = 0;
  bool twice = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int v = *it - '0';
    if (twice) v = v * 2 > 9 ? v * 2 - 9 : v * 2;
    sum += v;
    twice = !twice;
  }
  return sum % 10 == 0;
}

}  // namespace doravek::masking
