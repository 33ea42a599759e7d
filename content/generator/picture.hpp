#pragma once
// Pictures as the generator paints them, and its one PNG writer. The engine's writer takes RGBA only, at stb's
// own compression: the generator also writes RGB pictures, and its maps harder compressed.
#include "output.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace content_gen {

struct Rgba {
  float r, g, b, a = 1.0f;
};

// `channels` bytes a pixel (3: RGB, 4: RGBA), the top row first, as PNG stores them.
struct Picture {
  int width = 0, height = 0, channels = 4;
  std::vector<std::uint8_t> bytes;

  std::uint8_t* pixel(int x, int y) { return &bytes[(static_cast<std::size_t>(y) * width + x) * channels]; }
};

Picture blank_picture(int width, int height, int channels);

// u to the right and v downward, at the centres of the pixels, both in [0, 1].
using Painter = std::function<Rgba(float u, float v)>;
// For painters whose v runs upward, as texture coordinates do.
Painter upward(Painter painter);

enum class Alpha { kept, dropped_when_opaque };
// Each channel clamped to [0, 1] and rounded to the nearest byte. An opaque picture whose alpha is dropped is
// written as RGB: the file is smaller and loads as opaque RGBA all the same.
Picture paint(int width, int height, const Painter& painter, Alpha alpha = Alpha::kept);

// stb's own default level, which every picture but the maps is written at.
inline constexpr int default_png_compression = 8;
void write_png(Output& out, const std::filesystem::path& file, const Picture& picture,
               int compression_level = default_png_compression);

}  // namespace content_gen
