// Settings files through the reader, and what it read written and read back: the same values again.
#include "engine/settings/settings.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::VisitorSettings v;
  engine::KeyNames keys;
  std::vector<std::string> problems;
  engine::parse_settings(std::string(reinterpret_cast<const char*>(data), size), "settings.json", v, keys, problems);
  engine::VisitorSettings back;
  engine::KeyNames keys_back;
  problems.clear();
  engine::parse_settings(engine::settings_text(v, keys), "settings.json", back, keys_back, problems);
  if (!problems.empty() || !(back == v) || keys_back != keys) std::abort();
  return 0;
}
