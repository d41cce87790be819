#pragma once
// Errors as values, shared by the engine, the host and the backend. Spelled like std::expected so
// the switch to C++23 is a rename.
#include <string>
#include <utility>
#include <variant>

namespace doravek {

struct error {
  std::string code;     // stable machine code, e.g. "udf.bad_zip"
  std::string area;     // log area, e.g. "udf"
  std::string message;  // the Turkish text shown to the user unchanged
};

struct unexpected {
  error value;
};

inline unexpected fail(std::string code, std::string area, std::string message) {
  return unexpected{error{std::move(code), std::move(area), std::move(message)}};
}

template <typename T>
class [[nodiscard]] result {
 public:
  result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  result(unexpected failure) : m_state(std::in_place_index<1>, std::move(failure.value)) {}

  bool has_value() const noexcept { return m_state.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & { return std::get<0>(m_state); }
  const T& value() const& { return std::get<0>(m_state); }
  T&& value() && { return std::get<0>(std::move(m_state)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const doravek::error& error() const { return std::get<1>(m_state); }

 private:
  std::variant<T, doravek::error> m_state;
};

template <>
class [[nodiscard]] result<void> {
 public:
  result() = default;
  result(unexpected failure) : m_error(std::move(failure.value)), m_failed(true) {}
  bool has_value() const noexcept { return !m_failed; }
  explicit operator bool() const noexcept { return has_value(); }
  const doravek::error& error() const { return m_error; }

 private:
  doravek::error m_error;
  bool m_failed = false;
};

}  // namespace doravek
