/*
 * Paints pictures from functions of u and v and encodes them as PNG in memory, so that Output
 * writes the file and counts its failures.
 */
#include "picture.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace content_gen {

Picture blank_picture(int width, int height, int channels) {
  return {width, height, channels, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * channels)};
}

Painter upward(Painter painter) {
  return [painter = std::move(painter)](float u, float v) { return painter(u, 1.0f - v); };
}

Picture paint(int width, int height, const Painter& painter, Alpha alpha) {
  std::vector<Rgba> colours;
  colours.reserve(static_cast<std::size_t>(width) * height);
  // Known only once every pixel is painted, so the colours wait as floats until the channel count
  // is settled; one alpha below 1 keeps all four.
  bool opaque = true;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      colours.push_back(painter((x + 0.5f) / width, (y + 0.5f) / height));
      opaque = opaque && colours.back().a >= 1.0f;
    }
  }
  Picture picture = blank_picture(width, height, alpha == Alpha::dropped_when_opaque && opaque ? 3 : 4);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const float channel[4] = {colours[i].r, colours[i].g, colours[i].b, colours[i].a};
    for (int k = 0; k < picture.channels; ++k) {
      // nearbyint sends halves to the even number in the default rounding mode: 0.5 gives 127.5,
      // stored as 128.
      picture.bytes[i * picture.channels + k] =
          static_cast<std::uint8_t>(std::nearbyint(std::clamp(channel[k], 0.0f, 1.0f) * 255.0f));
    }
  }
  return picture;
}

void write_png(Output& out, const std::filesystem::path& file, const Picture& picture, int compression_level) {
  std::vector<std::uint8_t> png;
  // Appends, so the encoder may hand over its output in one piece or in several.
  const auto append = [](void* sink, void* data, int size) {
    auto& to = *static_cast<std::vector<std::uint8_t>*>(sink);
    const auto* from = static_cast<const std::uint8_t*>(data);
    to.insert(to.end(), from, from + size);
  };
  // The library keeps the level in a global of its own.
  stbi_write_png_compression_level = compression_level;
  // The last argument is the distance in bytes from one row to the next: rows are packed without
  // padding.
  const int encoded = stbi_write_png_to_func(append, &png, picture.width, picture.height, picture.channels,
                                             picture.bytes.data(), picture.width * picture.channels);
  if (!encoded) return out.fail(file, "the picture cannot be encoded as PNG");
  out.bytes(file, png);
}

}  // namespace content_gen
