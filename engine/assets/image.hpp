#pragma once
// Decoded images: RGBA8 pixels, bottom row first, as the renderer uploads them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct Image {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  bool placeholder = false;  // stands in for an image that could not be read
  std::uint32_t version = 0; // bumped when the pixels are replaced (downloaded pictures)
};

// PNG or JPEG from a file or from memory; false with a reason when it cannot be decoded.
bool decode_image(Image& out, const std::filesystem::path& file, std::string& error);
bool decode_image(Image& out, const std::uint8_t* data, std::size_t size, std::string& error);
// The visible stand-in for a missing texture: plain magenta.
Image magenta_image(std::string name);
// RGBA8 rows, bottom row first, to a PNG file; false when it cannot be written.
bool write_png(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba_bottom_up);

}  // namespace engine
