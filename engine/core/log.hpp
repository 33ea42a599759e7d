#pragma once
// The engine's log: plain lines, written to the terminal (stderr) and optionally a file, and kept in memory
// for tests. The file and the memory keep every line; the terminal shows a line that keeps coming once,
// then its count at most once a minute.
#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// A name from outside input as it goes into a log line: control characters become escapes (\n, \t,
// \x1b), so that a name can never start a line of its own.
std::string printable(std::string_view name);

// A line that comes again within this many seconds of its last coming is a repeat.
inline constexpr double log_repeat_seconds = 5.0;
// A repeated line's count shows on the terminal no more often than this.
inline constexpr double log_count_seconds = 60.0;
// Distinct lines followed for repeats; past this many a new line is shown without being followed.
inline constexpr std::size_t log_followed_lines = 256;

class Log {
 public:
  // Seconds; by default the steady clock's since the log was made. A clock that goes back shows the line again.
  using Clock = std::function<double()>;

  Log();
  void line(std::string_view text);
  template <class... Args>
  void linef(fmt::format_string<Args...> f, Args&&... args) {
    line(fmt::format(f, std::forward<Args>(args)...));
  }
  bool open_file(const std::string& path);
  void set_stderr(bool on) { terminal_ = on ? stderr : nullptr; }
  // Where the terminal's lines go instead of stderr; nullptr: nowhere.
  void set_terminal(std::FILE* out) { terminal_ = out; }
  void set_clock(Clock clock) { clock_ = std::move(clock); }
  void set_capture(bool on) { capture_ = on; }
  const std::vector<std::string>& captured() const { return captured_; }
  void clear_captured() { captured_.clear(); }
  bool contains(std::string_view fragment) const;
  std::size_t count(std::string_view fragment) const;

 private:
  struct Repeats {
    double last = 0.0;          // when the line last came
    double counted_from = 0.0;  // when its count last showed, or the line first did
    std::size_t count = 0;      // repeats not shown since
  };
  void to_terminal(std::string_view text);
  void forget_old_lines(double now);

  std::FILE* terminal_ = stderr;
  bool capture_ = false;
  Clock clock_;
  std::ofstream file_;
  std::vector<std::string> captured_;
  std::unordered_map<std::string, Repeats> repeats_;
};

}  // namespace engine
