#include "engine/core/log.hpp"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string printable(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) {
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

void Log::line(std::string_view text) {
  if (to_stderr_) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (file_.is_open()) {
    file_ << text << '\n';
    file_.flush();
  }
  if (capture_) captured_.emplace_back(text);
}

bool Log::open_file(const std::string& path) {
  file_.open(path, std::ios::out | std::ios::trunc);
  return file_.is_open();
}

bool Log::contains(std::string_view fragment) const { return count(fragment) > 0; }

std::size_t Log::count(std::string_view fragment) const {
  return static_cast<std::size_t>(std::count_if(captured_.begin(), captured_.end(), [&](const std::string& l) {
    return l.find(fragment) != std::string::npos;
  }));
}

}  // namespace engine
