#pragma once
// The engine's log: plain lines, written to stderr and optionally a file, and kept in memory for tests.
#include <fmt/format.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A name from outside input as it goes into a log line: control characters become escapes (\n, \t,
// \x1b), so that a name can never start a line of its own.
std::string printable(std::string_view name);

class Log {
 public:
  void line(std::string_view text);
  template <class... Args>
  void linef(fmt::format_string<Args...> f, Args&&... args) {
    line(fmt::format(f, std::forward<Args>(args)...));
  }
  bool open_file(const std::string& path);
  void set_stderr(bool on) { to_stderr_ = on; }
  void set_capture(bool on) { capture_ = on; }
  const std::vector<std::string>& captured() const { return captured_; }
  void clear_captured() { captured_.clear(); }
  bool contains(std::string_view fragment) const;
  std::size_t count(std::string_view fragment) const;

 private:
  bool to_stderr_ = true;
  bool capture_ = false;
  std::ofstream file_;
  std::vector<std::string> captured_;
};

}  // namespace engine
