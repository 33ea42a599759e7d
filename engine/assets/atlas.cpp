/*
 * Packs images into one atlas with stb_rect_pack. All input is checked first, so that packing and
 * copying can rely on sizes that are positive, within the atlas and matched by the pixel data. The
 * packer then chooses positions, and each image is copied to its place while its rectangle is
 * recorded as fractions of the atlas. The result is built in a local value and moved out only at
 * the end, so a failure leaves the caller's atlas as it was.
 */
#include "engine/assets/atlas.hpp"

#include <stb_rect_pack.h>

#include <fmt/format.h>
#include <algorithm>
#include <cstring>

namespace engine {
namespace {

bool valid_side(int side, int most) { return side > 0 && side <= most; }

// Gives an empty string when the input can be packed. Each image is checked alone; whether they
// fit together is for the packer to find out.
std::string refusal(std::span<const Image* const> images, int width, int height) {
  if (images.empty()) return "no images to pack";
  if (!valid_side(width, max_atlas_side) || !valid_side(height, max_atlas_side)) {
    return fmt::format("atlas size {} x {} outside 1 to {}", width, height, max_atlas_side);
  }
  for (std::size_t i = 0; i < images.size(); ++i) {
    const Image* img = images[i];
    if (!img || !valid_side(img->width, width) || !valid_side(img->height, height)) {
      return fmt::format("image {} ({}) does not fit a {} x {} atlas", i, img ? img->name : "none", width, height);
    }
    // copy_into() reads width x height x 4 bytes without further checks and depends on this.
    if (img->rgba.size() != static_cast<std::size_t>(img->width) * img->height * 4) {
      return fmt::format("image {} ({}) holds {} bytes, not {} x {} pixels", i, img->name, img->rgba.size(), img->width,
                         img->height);
    }
  }
  return {};
}

void copy_into(Image& atlas, const Image& img, int x, int y) {
  const std::size_t row_bytes = static_cast<std::size_t>(img.width) * 4;
  for (int row = 0; row < img.height; ++row) {
    const std::uint8_t* from = &img.rgba[static_cast<std::size_t>(row) * row_bytes];
    // Four bytes per pixel: in an atlas 256 wide, row 3 of an image placed at (10, 2) starts at (5
    // * 256 + 10) * 4 = 5160.
    std::uint8_t* to = &atlas.rgba[(static_cast<std::size_t>(y + row) * atlas.width + x) * 4];
    std::memcpy(to, from, row_bytes);
  }
}

}  // namespace

bool build_atlas(std::span<const Image* const> images, int width, int height, Atlas& out, std::string& error) {
  if (std::string why = refusal(images, width, height); !why.empty()) {
    error = why;
    return false;
  }
  std::vector<stbrp_rect> rects(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    rects[i] = {};
    // The id carries the input index, so pixels and rectangles are matched to their image by id
    // and not by position in `rects`.
    rects[i].id = static_cast<int>(i);
    rects[i].w = images[i]->width;
    rects[i].h = images[i]->height;
  }
  // One node per column of the atlas lets the packer place rectangles at any x.
  std::vector<stbrp_node> nodes(static_cast<std::size_t>(width));
  stbrp_context context;
  stbrp_init_target(&context, width, height, nodes.data(), static_cast<int>(nodes.size()));
  if (!stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()))) {
    const auto left = std::count_if(rects.begin(), rects.end(), [](const stbrp_rect& r) { return !r.was_packed; });
    error = fmt::format("{} of {} images do not fit a {} x {} atlas", left, rects.size(), width, height);
    return false;
  }
  Atlas atlas;
  atlas.image.width = width;
  atlas.image.height = height;
  atlas.image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  atlas.rects.resize(images.size());
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  for (const stbrp_rect& r : rects) {
    copy_into(atlas.image, *images[r.id], r.x, r.y);
    // A 64 x 32 image at (128, 0) in a 256 x 128 atlas gives x 0.5, y 0, width 0.25 and height
    // 0.25.
    atlas.rects[r.id] = {r.x / w, r.y / h, r.w / w, r.h / h};
  }
  out = std::move(atlas);
  return true;
}

}  // namespace engine
