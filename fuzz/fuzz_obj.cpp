// OBJ text through the parser.
#include "engine/assets/obj_loader.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

// Copies the input into a string for the parser and ignores the result, since rejected text is no
// failure here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Mesh mesh;
  std::string error;
  (void)engine::parse_obj(mesh, std::string(reinterpret_cast<const char*>(data), size), error);
  return 0;
}
