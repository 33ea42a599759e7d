#pragma once
// The settings kept in a file of the visitor's: read once at start, written back whenever they change.
// A write goes to a temporary file beside it that is then renamed over it, so that a crash or a full disk
// leaves the old file whole; nothing is ever written outside the file's folder.
#include "engine/settings/settings.hpp"

#include <cstdint>
#include <filesystem>

namespace engine {

inline constexpr std::uintmax_t max_settings_bytes = 64u << 10;

// $XDG_CONFIG_HOME/town/settings.json, else ~/.config/town/settings.json; empty when neither names an
// absolute folder.
std::filesystem::path default_settings_file();

class FileSettings : public Settings {
 public:
  explicit FileSettings(std::filesystem::path file) : file_(std::move(file)) {}
  ~FileSettings() override;
  // A missing file leaves the defaults without a word; anything else that cannot be read gives one line.
  void load(World& world);
  const std::filesystem::path& file() const { return file_; }

 protected:
  void store(World& world) override;

 private:
  // Why the file could not be written, empty when it was.
  std::optional<std::string> write() const;

  std::filesystem::path file_;
  World* world_ = nullptr;
  bool write_failed_ = false;
};

}  // namespace engine
