/*
 * Reads the visitor's settings from a JSON file and writes them back whole through a temporary
 * file and a rename. load parses the text over the defaults and records the world. store runs from
 * the base class once a change has rested, or from the destructor for one still pending, and logs
 * a failed write. Without a load the destructor writes nothing, having no world to log to.
 */
#include "engine/settings/file_settings.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The XDG rule: a relative folder in the variable is ignored.
fs::path absolute_folder(const char* variable) {
  const char* v = std::getenv(variable);
  if (!v || !*v) return {};
  fs::path p(v);
  return p.is_absolute() ? p : fs::path();
}

// write may take fewer bytes than asked, so done marks how far it got: if 60 of 100 bytes go
// first, the next turn sends the other 40. An interrupted call is simply repeated.
std::optional<std::string> write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::strerror(errno);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

fs::path default_settings_file() {
  fs::path folder = absolute_folder("XDG_CONFIG_HOME");
  if (folder.empty()) {
    const fs::path home = absolute_folder("HOME");
    if (home.empty()) return {};
    folder = home / ".config";
  }
  return folder / "town" / "settings.json";
}

FileSettings::~FileSettings() {
  // The world that load recorded must still be alive here.
  if (pending() && world_) store(*world_);
}

void FileSettings::load(World& world) {
  world_ = &world;
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  std::string text;
  if (auto e = read_whole_file(file_, max_settings_bytes, text)) {
    world.log.linef("settings file {} not read: {}; the defaults are used", printable(file_.string()), *e);
    return;
  }
  std::vector<std::string> problems;
  parse_settings(text, printable(file_.string()), values_, keys_, problems);
  for (const std::string& p : problems) world.log.line(p);
}

void FileSettings::store(World& world) {
  const std::optional<std::string> e = write();
  // Said once: a folder that cannot be written stays so for the run.
  if (e && !write_failed_) world.log.linef("settings not kept in {}: {}", printable(file_.string()), *e);
  // A success clears this, so a later failure is logged again.
  write_failed_ = e.has_value();
}

std::optional<std::string> FileSettings::write() const {
  std::error_code ec;
  const fs::path folder = file_.parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);
  if (ec) return ec.message();
  const fs::path temporary = fs::path(file_).concat(".tmp");
  // Not through a link someone left at the temporary's name.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  std::optional<std::string> e = write_all(fd, settings_text(values_, keys_));
  // Synced before the rename, so that the final name does not come to stand for data still
  // unwritten.
  if (!e && ::fsync(fd) != 0) e = std::strerror(errno);
  // The descriptor is closed even after an error, and the first error is the one returned.
  if (::close(fd) != 0 && !e) e = std::strerror(errno);
  if (!e) fs::rename(temporary, file_, ec);
  if (!e && ec) e = ec.message();
  if (e) fs::remove(temporary, ec);
  return e;
}

}  // namespace engine
