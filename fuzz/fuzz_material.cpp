// Material JSON through the reader, then written back and read again.
#include "engine/render/material_files.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const engine::Json j = engine::Json::parse(data, data + size, nullptr, false);
  if (j.is_discarded()) return 0;
  engine::Material material;
  if (engine::material_from_json(material, j)) return 0;
  engine::Material again;
  (void)engine::material_from_json(again, engine::material_to_json(material));
  return 0;
}
