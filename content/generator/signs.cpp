/*
 * Paints a fixed table of names as lettered PNG pictures, writes a material for each, and writes
 * the one board mesh they share. write_signs loads the font, coverage lays a text out as a mask of
 * values from 0 to 1, and sign_picture uses that mask to blend the letter colour over the board.
 * sign_board takes no part in that run: it builds the JSON of an object that refers to the mesh
 * and a material by name, so the table's names and the callers' `sign` must agree.
 */
#include "signs.hpp"

#include "data_files.hpp"
#include "picture.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace content_gen {
namespace {

using Json = nlohmann::json;

// The font the HUD draws with comes with the system; its serif cut suits painted boards.
constexpr const char* font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

// `name` goes into both the texture path and the material name, so renaming an entry means
// changing the sign_board calls that use it. `text` is UTF-8 and is what gets drawn; `letters`
// colours the frame too.
struct SignText {
  const char* name;
  const char* text;
  Rgba board, letters;
};

// Dark boards with cream letters name the streets; the gate's sign and the shop's are painted brighter so that
// they are seen from the quay and down the street.
const SignText signs[] = {
    {"porte", "Porte de la ville", {0.45f, 0.12f, 0.1f}, {0.98f, 0.92f, 0.75f}},
    {"tailleur", "Tailleur", {0.16f, 0.24f, 0.42f}, {0.98f, 0.88f, 0.55f}},
    {"ruelle_de_la_porte", "Ruelle de la Porte", {0.12f, 0.16f, 0.3f}, {0.95f, 0.93f, 0.85f}},
    {"rue_du_port", "Rue du Port", {0.12f, 0.16f, 0.3f}, {0.95f, 0.93f, 0.85f}},
    {"rue_de_la_porte", "Rue de la Porte", {0.12f, 0.16f, 0.3f}, {0.95f, 0.93f, 0.85f}},
};

// A file that cannot be opened gives an empty vector and no error here; write_signs tests for
// that.
std::vector<unsigned char> read_font() {
  std::ifstream in(font_file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UTF-8 to code points: the names hold accented letters.
std::vector<int> code_points(const std::string& s) {
  std::vector<int> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow, each adding six bits. For é, bytes
    // 0xC3 0xA9, extra is 1: 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives 233, U+00E9.
    const int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    int cp = extra ? c & (0x3f >> extra) : c;
    for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// The text's coverage, one byte a pixel, centred on a width x height picture at the largest size that fits
// within its margins.
std::vector<float> coverage(const stbtt_fontinfo& font, const std::string& text, int width, int height) {
  const std::vector<int> cps = code_points(text);
  // Width of the whole line at a given scale, kerning included. The drawing loop moves its pen by
  // the same sums; if the two differ, the text is no longer centred.
  const auto advance_at = [&](float scale) {
    float w = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&font, cps[i], &advance, &bearing);
      w += advance * scale;
      if (i + 1 < cps.size()) w += stbtt_GetCodepointKernAdvance(&font, cps[i], cps[i + 1]) * scale;
    }
    return w;
  };
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  // Height sets the scale first: on a 128 pixel board, ascent to descent takes about 79 pixels.
  // The advance grows in proportion to the scale, so one division then brings a long text down to
  // 86% of the width, 440 of 512 pixels, while min leaves a shorter one alone.
  float scale = stbtt_ScaleForPixelHeight(&font, height * 0.62f);
  scale = std::min(scale, scale * width * 0.86f / advance_at(scale));
  std::vector<float> cover(static_cast<std::size_t>(width) * height, 0.0f);
  float pen = (width - advance_at(scale)) * 0.5f;
  // Rows count downward, but the font's ascent is positive and its descent negative: half their
  // scaled sum is how far below the middle the baseline must sit.
  const int baseline = static_cast<int>(height * 0.5f + (ascent + descent) * 0.5f * scale);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&font, cps[i], scale, scale, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    // A space has an empty box: nothing is drawn, yet the pen still advances below.
    if (gw > 0 && gh > 0) {
      std::vector<unsigned char> glyph(static_cast<std::size_t>(gw) * gh);
      stbtt_MakeCodepointBitmap(&font, glyph.data(), gw, gh, gw, scale, scale, cps[i]);
      for (int y = 0; y < gh; ++y) {
        for (int x = 0; x < gw; ++x) {
          // The pen stays fractional and is cut to whole pixels only here, so rounding does not
          // add up along the line.
          const int px = static_cast<int>(pen) + x0 + x, py = baseline + y0 + y;
          if (px < 0 || py < 0 || px >= width || py >= height) continue;
          float& c = cover[static_cast<std::size_t>(py) * width + px];
          // Boxes of neighbouring glyphs can overlap; taking the maximum keeps a box's empty
          // corner from erasing the letter before it.
          c = std::max(c, glyph[static_cast<std::size_t>(y) * gw + x] / 255.0f);
        }
      }
    }
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font, cps[i], &advance, &bearing);
    pen += advance * scale;
    if (i + 1 < cps.size()) pen += stbtt_GetCodepointKernAdvance(&font, cps[i], cps[i + 1]) * scale;
  }
  return cover;
}

// The board's colour with a lighter frame, the letters over it.
Picture sign_picture(const stbtt_fontinfo& font, const SignText& s) {
  const int width = 512, height = 128, frame = 7;
  const std::vector<float> cover = coverage(font, s.text, width, height);
  Picture p = blank_picture(width, height, 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool edge = x < frame || y < frame || x >= width - frame || y >= height - frame;
      const Rgba base = edge ? s.letters : s.board;
      // The frame already has the letters' colour, so the mask is left out there.
      const float c = edge ? 0.0f : cover[static_cast<std::size_t>(y) * width + x];
      const float rgb[3] = {base.r + (s.letters.r - base.r) * c, base.g + (s.letters.g - base.g) * c,
                            base.b + (s.letters.b - base.b) * c};
      std::uint8_t* px = p.pixel(x, y);
      for (int k = 0; k < 3; ++k) px[k] = static_cast<std::uint8_t>(std::clamp(rgb[k], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  return p;
}

// A unit board: the picture on its front and back, read the right way round from either side once loaded into
// the engine's left-handed space; its edges take the frame's colour from the picture's corner.
std::string board_obj() {
  std::ostringstream f;
  f << "# generated by town_content_gen\n";
  const float h = 0.5f;
  const float corners[8][3] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                               {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  for (const auto& c : corners) f << "v " << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
  // The fifth coordinate lies about 2.6 pixels in from the corner of a 512 x 128 picture, inside
  // the 7 pixel frame, and the four narrow sides use it for all their corners.
  f << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.005 0.02\n";
  f << "vn 0 0 1\nvn 0 0 -1\nvn 1 0 0\nvn -1 0 0\nvn 0 1 0\nvn 0 -1 0\n";
  // Faces as position/uv/normal, counter-clockwise seen from outside.
  f << "f 5/1/1 6/2/1 7/3/1\nf 5/1/1 7/3/1 8/4/1\n";
  // The back starts from vertex 2, at positive x, so u runs against x here and along it on the
  // front.
  f << "f 2/1/2 1/2/2 4/3/2\nf 2/1/2 4/3/2 3/4/2\n";
  f << "f 6/5/3 2/5/3 3/5/3\nf 6/5/3 3/5/3 7/5/3\n";
  f << "f 1/5/4 5/5/4 8/5/4\nf 1/5/4 8/5/4 4/5/4\n";
  f << "f 4/5/5 8/5/5 7/5/5\nf 4/5/5 7/5/5 3/5/5\n";
  f << "f 1/5/6 2/5/6 6/5/6\nf 1/5/6 6/5/6 5/5/6\n";
  return f.str();
}

}  // namespace

// The mesh spans -0.5 to 0.5 on each axis, which makes the scale the board's size and the position
// its centre.
Json sign_board(const std::string& name, const std::string& sign, float x, float y, float z, float yaw, float width,
                float height) {
  return {{"name", name},
          {"position", {x, y, z}},
          {"rotation", {0, yaw, 0}},
          {"scale", {width, height, 0.08f}},
          {"static", true},
          {"components",
           {{{"type", "MeshRenderer"},
             {"mesh", "meshes/sign_board.obj"},
             {"material_name", "sign_" + sign},
             {"cast_shadows", false}}}}};
}

void write_signs(Output& out) {
  out.text("meshes/sign_board.obj", board_obj());
  const std::vector<unsigned char> data = read_font();
  stbtt_fontinfo font;
  // The empty test must come first, as the stb calls read the bytes. stb_truetype keeps a pointer
  // into `data` without copying it, so `data` has to outlive `font`.
  if (data.empty() || !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    out.fail(font_file, "is not a font the signs can be lettered with");
    return;
  }
  for (const SignText& s : signs) {
    const std::string texture = std::string("textures/sign_") + s.name + ".png";
    write_png(out, texture, sign_picture(font, s));
    const Json material = {{"shader", "standard"},
                           {"colors", {{"_Color", {1, 1, 1, 1}}}},
                           {"textures", {{"_MainTex", {{"name", texture}, {"offset", {0, 0}}, {"scale", {1, 1}}}}}}};
    write_material(out, std::string("sign_") + s.name, material);
  }
}

}  // namespace content_gen
