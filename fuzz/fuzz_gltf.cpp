// glTF text or binary containers through the model importer. The bytes are written as a model file
// beside a buffer that inputs may name ("buffer.bin"), since the importer reads files, not memory. The
// model limits are low enough for inputs of a few kilobytes to cross them.
#include "engine/assets/gltf.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const fs::path f = [] {
    const fs::path p = fs::temp_directory_path() / ("fuzz_gltf_" + std::to_string(::getpid())) / "models";
    fs::create_directories(p);
    std::string buffer(4096, '\0');
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>(i * 37 % 251);
    std::ofstream(p / "buffer.bin", std::ios::binary) << buffer;
    std::ofstream(p.parent_path() / "outside.bin", std::ios::binary) << buffer;
    return p;
  }();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
  const fs::path file = folder() / (binary ? "model.glb" : "model.gltf");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string error;
  std::vector<std::string> skipped;
  (void)engine::import_gltf(file, error, skipped, {2048, 512});
  return 0;
}
