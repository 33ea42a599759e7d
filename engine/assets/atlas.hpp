#pragma once
// Texture atlases: several images packed into one, each in a rectangle of its own.
#include "engine/assets/image.hpp"

#include <span>
#include <string>
#include <vector>

namespace engine {

// A part's place in the atlas, as fractions of the atlas's size (texture coordinates).
struct AtlasRect {
  float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
};

struct Atlas {
  Image image;                   // `width` x `height`, transparent black where no image lies
  std::vector<AtlasRect> rects;  // one per input image, in their order
};

// The largest atlas side accepted: 64 MB of pixels.
inline constexpr int max_atlas_side = 4096;

// Packs `images` without overlap into one `width` x `height` image (bottom row first, as every image)
// and copies their pixels in. False with one reason, and `out` untouched, when the list is empty, a
// size is zero, negative or beyond `max_atlas_side`, an image's pixels do not match its size, or the
// images do not all fit.
bool build_atlas(std::span<const Image* const> images, int width, int height, Atlas& out, std::string& error);

}  // namespace engine
