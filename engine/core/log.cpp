/*
 * Passes each line to the terminal, the file and the memory, whichever are on. The file and memory
 * get it as it is, while to_terminal looks its text up in a map of recent lines to hold repeats
 * back. A text not in that map first clears out stale entries, then gets one of its own if there
 * is room.
 */
#include "engine/core/log.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace engine {

std::string printable(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out += ch;
    }
  }
  return out;
}

Log::Log()
    : clock_([start = std::chrono::steady_clock::now()] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }) {}

void Log::line(std::string_view text) {
  if (terminal_) to_terminal(text);
  if (file_.is_open()) {
    file_ << text << '\n';
    // Flushed line by line, so that a crash does not take buffered lines with it.
    file_.flush();
  }
  if (capture_) captured_.emplace_back(text);
}

void Log::to_terminal(std::string_view text) {
  const double now = clock_();
  std::string key(text);
  const auto it = repeats_.find(key);
  // The gap runs from the last coming, not the last showing, so a line every 4 seconds stays a
  // repeat for as long as it keeps coming.
  if (it != repeats_.end() && now >= it->second.last && now - it->second.last <= log_repeat_seconds) {
    Repeats& r = it->second;
    r.last = now;
    ++r.count;
    // A line that comes every second from time 0 shows at 0, then again at 60 with a count of 60.
    if (now - r.counted_from < log_count_seconds) return;
    fmt::print(terminal_, "{} (×{} in the last minute)\n", text, r.count);
    r.counted_from = now;
    r.count = 0;
    return;
  }
  fmt::print(terminal_, "{}\n", text);
  if (it != repeats_.end()) {
    it->second = {now, now, 0};
    return;
  }
  forget_old_lines(now);
  if (repeats_.size() < log_followed_lines) repeats_.emplace(std::move(key), Repeats{now, now, 0});
}

// A line that has not come for a while would show again anyway: it needs no entry.
void Log::forget_old_lines(double now) {
  std::erase_if(repeats_, [now](const auto& entry) {
    return now < entry.second.last || now - entry.second.last > log_repeat_seconds;
  });
}

bool Log::open_file(const std::string& path) {
  file_.open(path, std::ios::out | std::ios::trunc);
  return file_.is_open();
}

bool Log::contains(std::string_view fragment) const { return count(fragment) > 0; }

std::size_t Log::count(std::string_view fragment) const {
  return static_cast<std::size_t>(std::count_if(
      captured_.begin(), captured_.end(), [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
}

}  // namespace engine
