// PNG and JPEG bytes through the decoder.
#include "engine/assets/image.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Image image;
  std::string error;
  (void)engine::decode_image(image, data, size, error);
  return 0;
}
