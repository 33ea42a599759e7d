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
  bool placeholder = false;   // stands in for an image that could not be read
  std::uint32_t version = 0;  // bumped when the pixels are replaced (downloaded pictures)
};

// The largest width and height a texture may claim unless a setting says otherwise.
inline constexpr int default_max_image_side = 8192;

// PNG or JPEG (known by their signatures) from a file or from memory, at most `max_side` pixels wide
// and high; false with a reason when it is anything else or cannot be decoded.
bool decode_image(Image& out, const std::filesystem::path& file, std::string& error,
                  int max_side = default_max_image_side);
bool decode_image(Image& out, const std::uint8_t* data, std::size_t size, std::string& error,
                  int max_side = default_max_image_side);
// The visible stand-in for a missing texture: plain magenta.
Image magenta_image(std::string name);
// RGBA8 rows, bottom row first, to a PNG file; false when it cannot be written.
bool write_png(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba_bottom_up);

}  // namespace engine
