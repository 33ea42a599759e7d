/*
 * Packs small pictures into one atlas and checks the result pixel by pixel, then checks that bad
 * input is refused without touching the output. The pictures come from a generator that writes
 * each pixel's origin into its colour, so a misplaced or mixed-up copy shows in the comparison.
 * Rectangles come back in input order as fractions of the atlas size, and the tests scale them
 * back to pixels.
 */
#include "engine/assets/atlas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using engine::Atlas;
using engine::AtlasRect;
using engine::Image;

// Every pixel tells its image and place apart: red the image, green and blue the column and row.
Image numbered(int index, int w, int h) {
  Image img;
  img.name = "part" + std::to_string(index);
  img.width = w;
  img.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Counting from index + 1 keeps red above zero, and full alpha sets every packed pixel apart
      // from the transparent rest of the atlas.
      img.rgba.insert(img.rgba.end(), {static_cast<std::uint8_t>(index + 1), static_cast<std::uint8_t>(x),
                                       static_cast<std::uint8_t>(y), 255});
    }
  }
  return img;
}

const std::uint8_t* pixel(const Image& img, int x, int y) {
  return &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
}

bool overlap(const AtlasRect& a, const AtlasRect& b) {
  // Strict comparisons let neighbours share an edge: spans 0 to 0.25 and 0.25 to 0.5 do not
  // overlap.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(AtlasBuilder, PacksWithoutOverlapInsideTheAtlasAndCopiesThePixels) {
  const int sizes[][2] = {{64, 32}, {32, 32}, {16, 48}, {100, 20}, {8, 8}, {1, 1}, {40, 60}, {128, 16}};
  std::vector<Image> parts;
  for (const auto& s : sizes) parts.push_back(numbered(static_cast<int>(parts.size()), s[0], s[1]));
  std::vector<const Image*> list;
  // Pointers are taken in a second loop because push_back in the first may move the images.
  for (const Image& p : parts) list.push_back(&p);
  Atlas atlas;
  std::string error;
  ASSERT_TRUE(engine::build_atlas(list, 256, 128, atlas, error)) << error;
  ASSERT_EQ(atlas.image.width, 256);
  ASSERT_EQ(atlas.image.height, 128);
  ASSERT_EQ(atlas.rects.size(), parts.size());
  std::size_t covered = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const AtlasRect& r = atlas.rects[i];
    EXPECT_GE(r.x, 0.0f);
    EXPECT_GE(r.y, 0.0f);
    EXPECT_LE(r.x + r.width, 1.0f);
    EXPECT_LE(r.y + r.height, 1.0f);
    // A part 64 pixels wide in an atlas of 256 has a width of 0.25.
    EXPECT_FLOAT_EQ(r.width * 256.0f, static_cast<float>(parts[i].width)) << i;
    EXPECT_FLOAT_EQ(r.height * 128.0f, static_cast<float>(parts[i].height)) << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(r, atlas.rects[j])) << i << " and " << j;
    // Rounding, not truncating, so that a float a hair under a whole pixel does not land one pixel
    // short.
    const int x0 = static_cast<int>(std::lround(r.x * 256.0f)), y0 = static_cast<int>(std::lround(r.y * 128.0f));
    for (int y = 0; y < parts[i].height; ++y) {
      for (int x = 0; x < parts[i].width; ++x) {
        ASSERT_EQ(0, std::memcmp(pixel(atlas.image, x0 + x, y0 + y), pixel(parts[i], x, y), 4))
            << "image " << i << " at " << x << ", " << y;
      }
    }
    covered += static_cast<std::size_t>(parts[i].width) * parts[i].height;
  }
  std::size_t empty = 0;
  for (std::size_t p = 0; p < atlas.image.rgba.size(); p += 4) empty += atlas.image.rgba[p + 3] == 0;
  // The parts cover 10353 of 32768 pixels, so exactly 22415 must have zero alpha.
  EXPECT_EQ(empty, 256u * 128u - covered) << "the rest of the atlas is left transparent";
}

TEST(AtlasBuilder, BadInputIsRefusedWithOneReasonAndNothingPacked) {
  const Image small = numbered(0, 32, 32), wide = numbered(1, 300, 4);
  Image torn = numbered(2, 8, 8);
  // An 8 x 8 picture needs 256 bytes; keeping 10 makes its data disagree with its size.
  torn.rgba.resize(10);
  Image zero;
  // Each reason is matched as a whole string, so rewording a message in the builder means changing
  // it here too. In the last case four 32 x 32 images fill the 64 x 64 atlas exactly, which leaves
  // one of five over.
  const struct Case {
    const char* name;
    std::vector<const Image*> images;
    int width, height;
    const char* reason;
  } cases[] = {
      {"no images", {}, 64, 64, "no images to pack"},
      {"zero atlas", {&small}, 0, 64, "atlas size 0 x 64 outside 1 to 4096"},
      {"negative atlas", {&small}, 64, -1, "atlas size 64 x -1 outside 1 to 4096"},
      {"huge atlas", {&small}, 100000, 100000, "atlas size 100000 x 100000 outside 1 to 4096"},
      {"image of no size", {&small, &zero}, 64, 64, "image 1 () does not fit a 64 x 64 atlas"},
      {"missing image", {nullptr}, 64, 64, "image 0 (none) does not fit a 64 x 64 atlas"},
      {"image wider than the atlas", {&wide}, 256, 256, "image 0 (part1) does not fit a 256 x 256 atlas"},
      {"pixels short of the size", {&torn}, 64, 64, "image 0 (part2) holds 10 bytes, not 8 x 8 pixels"},
      {"five in room for four",
       {&small, &small, &small, &small, &small},
       64,
       64,
       "1 of 5 images do not fit a 64 x 64 atlas"},
  };
  for (const Case& c : cases) {
    Atlas atlas;
    // One rectangle is put in beforehand so that a refusal that clears or fills the output is
    // noticed.
    atlas.rects = {AtlasRect{}};
    std::string error;
    EXPECT_FALSE(engine::build_atlas(c.images, c.width, c.height, atlas, error)) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
    EXPECT_EQ(atlas.rects.size(), 1u) << c.name << ": the atlas is left as it was";
    EXPECT_TRUE(atlas.image.rgba.empty()) << c.name;
  }
}

}  // namespace
