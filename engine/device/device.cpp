/*
 * Builds the description of the machine from the system's text files, the uname call and the
 * thread count. The parsers take a text and return a value without touching a file, while
 * read_system fetches the files under root and passes them in. info() starts that read on its
 * first call, guarded by read_, and copies the screen size anew on each call.
 */
#include "engine/device/device.hpp"

#include "engine/core/files.hpp"
#include "engine/core/screen.hpp"
#include "engine/scene/world.hpp"

#include <sys/utsname.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <thread>

namespace engine {
namespace {

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Calls f(key, value) for every line "key<separator>value", both trimmed.
template <class F>
void for_each_entry(std::string_view text, char separator, F&& f) {
  // Takes one line off the front per round. A last line without a newline makes find return npos,
  // which the two min calls turn into the end of the text.
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t at = line.find(separator);
    if (at == std::string_view::npos) continue;
    // Only the first separator splits, so a value may contain more of them. A false from f ends
    // the walk early.
    if (!f(trim(line.substr(0, at)), trim(line.substr(at + 1)))) return;
  }
}

// os-release values may be quoted, with backslash escapes inside the quotes.
std::string unquote(std::string_view v) {
  // Only a matching pair of quotes is taken off; anything else comes back as it stands.
  if (v.size() < 2 || (v.front() != '"' && v.front() != '\'') || v.back() != v.front()) return std::string(v);
  std::string out;
  for (std::size_t i = 1; i + 1 < v.size(); ++i) {
    // The bound keeps a backslash right before the closing quote as a plain character instead of
    // stepping onto the quote.
    if (v[i] == '\\' && i + 2 < v.size()) ++i;
    out += v[i];
  }
  return out;
}

// Printable characters only: the text ends up on the screen and in the log.
std::string plain_text(std::string_view s, std::size_t max_length = 200) {
  std::string out;
  for (const char c : s.substr(0, max_length)) {
    // Where char is signed, UTF-8 bytes above 0x7f are negative; without the cast they would be
    // dropped as control characters.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
  }
  return out;
}

// Reads up to the first character that is not a digit. from_chars leaves v alone on failure, so
// text without a leading number, or one too large for an int, gives 0.
int leading_int(std::string_view s) {
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

std::string kernel_description() {
  utsname u{};
  if (uname(&u) != 0) return {};
  return plain_text(std::string(u.sysname) + " " + u.release + " " + u.machine);
}

}  // namespace

std::string os_release_name(std::string_view text) {
  std::string pretty, name, version;
  for_each_entry(text, '=', [&](std::string_view key, std::string_view value) {
    if (key == "PRETTY_NAME") pretty = unquote(value);
    if (key == "NAME") name = unquote(value);
    if (key == "VERSION") version = unquote(value);
    return true;
  });
  if (!pretty.empty()) return plain_text(pretty);
  return plain_text(version.empty() ? name : name.empty() ? version : name + " " + version);
}

std::string cpu_model(std::string_view text) {
  std::string model;
  for_each_entry(text, ':', [&](std::string_view key, std::string_view value) {
    // An entry with an empty value is passed over, so a later one can still supply the model.
    if ((key == "model name" || key == "Hardware" || key == "Processor" || key == "cpu model") && !value.empty()) {
      model = plain_text(value);
      return false;
    }
    return true;
  });
  return model;
}

int cpu_entries(std::string_view text) {
  int n = 0;
  for_each_entry(text, ':', [&](std::string_view key, std::string_view) {
    if (key == "processor") ++n;
    return true;
  });
  return n;
}

std::optional<int> mem_total_mb(std::string_view text) {
  std::optional<int> mb;
  for_each_entry(text, ':', [&](std::string_view key, std::string_view value) {
    if (key != "MemTotal") return true;
    unsigned long long kb = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), kb);
    if (ec == std::errc() && end != value.data()) {
      // "16384000 kB" parses up to the space and gives 16000. The cap comes before the cast so
      // that a huge figure cannot overflow the int.
      mb = static_cast<int>(std::min<unsigned long long>(kb / 1024, std::numeric_limits<int>::max()));
    }
    return false;
  });
  return mb;
}

int shading_level(std::string_view text) {
  text = trim(text);
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return 0;
  const int major = leading_int(text.substr(0, dot));
  // "4.50" and "4.5" are the same version: the first digit after the point is the minor one.
  const std::string_view rest = text.substr(dot + 1);
  const int minor = !rest.empty() && rest[0] >= '0' && rest[0] <= '9' ? rest[0] - '0' : 0;
  // "4.50" gives 4 * 10 + 5 = 45. Text before the point that does not start with a number gives
  // major 0, hence 0.
  return major > 0 && major < 100 ? major * 10 + minor : 0;
}

int gl_major_version(std::string_view text) {
  const int major = leading_int(trim(text));
  return major > 0 && major < 100 ? major : 0;
}

const DeviceInfo& Device::info() {
  if (!read_) read_system();
  const Screen& screen = world_.singleton<Screen>();
  info_.screen_width = screen.width;
  info_.screen_height = screen.height;
  return info_;
}

void Device::read_system() {
  // Set before the reading, so files that fail are not tried again and the log line below appears
  // at most once.
  read_ = true;
  const std::string os = os_release_name(read_text_file(root / "etc/os-release"));
  const std::string kernel = kernel_description();
  if (!os.empty() || !kernel.empty())
    info_.operating_system = os.empty() ? kernel : kernel.empty() ? os : os + " (" + kernel + ")";
  const std::string cpuinfo = read_text_file(root / "proc/cpuinfo");
  if (std::string model = cpu_model(cpuinfo); !model.empty()) info_.processor = std::move(model);
  const unsigned threads = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is not known; the cpuinfo entries then stand
  // in, with 1 as the least.
  info_.processor_count =
      threads > 0 ? static_cast<int>(std::min(threads, 1u << 16)) : std::max(cpu_entries(cpuinfo), 1);
  info_.memory_mb = mem_total_mb(read_text_file(root / "proc/meminfo")).value_or(0);
  if (info_.processor == "unknown" || info_.memory_mb == 0) {
    world_.log.linef("device information: {} could not be read in full; unknown values read \"unknown\" or 0",
                     (root / "proc").string());
  }
}

}  // namespace engine
