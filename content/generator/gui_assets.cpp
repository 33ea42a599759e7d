/*
 * Draws the window pictures and icons from formulas and writes them out beside a fixed skin text.
 * Each painter maps a point to a colour, with u across the picture and v from its top down, and
 * `paint` turns it into an image of the given size. Within a painter the tests run from front to
 * back and the first match wins, so reordering them changes what hides what. Painters keep no
 * state between points.
 */
#include "gui_assets.hpp"

#include "picture.hpp"

#include <algorithm>
#include <cmath>

namespace content_gen {
namespace {

// Opaque colours: every picture here is written with a full alpha.
using Rgb = Rgba;

// Alpha is left out, so the result takes what `Rgba` gives an omitted one. t is not clamped here:
// callers keep it within 0 to 1.
Rgb mix(Rgb x, Rgb y, float t) { return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t}; }

const Rgb sky_top{0.35f, 0.55f, 0.85f}, sky_low{0.85f, 0.88f, 0.92f}, sea{0.12f, 0.3f, 0.45f};
const Rgb stone{0.62f, 0.58f, 0.52f}, dark_stone{0.4f, 0.37f, 0.33f}, wood{0.45f, 0.3f, 0.18f};

// `horizon` must not be 0. Halfway down to it, as v = 0.425 of 0.85, the two sky colours mix
// evenly.
Rgb sky(float v, float horizon) { return mix(sky_top, sky_low, std::clamp(v / horizon, 0.0f, 1.0f)); }

Rgb tower(float u, float v) {
  const float body = std::fabs(u - 0.5f);
  if (v > 0.85f) return mix(sea, dark_stone, std::fmod(v * 40.0f, 1.0f) * 0.3f);
  // u * 12 runs from 3 to 9 across this width, which gives six merlons with equal gaps. They end
  // at v = 0.12, just where the body starts.
  const bool crenel = v < 0.12f && v > 0.06f && std::fmod(u * 12.0f, 1.0f) < 0.5f && body < 0.25f;
  if ((body < 0.2f && v >= 0.12f) || crenel) {
    // One window every 0.125 of the height, from v = 0.125 to 0.75: six in all.
    const bool window = std::fabs(u - 0.5f) < 0.03f && std::fmod(v * 8.0f, 1.0f) < 0.25f && v < 0.8f;
    return window ? Rgb{0.1f, 0.1f, 0.12f} : mix(stone, dark_stone, std::fmod(v * 30.0f + u * 3.0f, 1.0f) * 0.4f);
  }
  return sky(v, 0.85f);
}

Rgb quay(float u, float v) {
  // The sine is brought from -1..1 to 0..1 to serve as a mixing share.
  if (v > 0.7f) return mix(sea, Rgb{0.2f, 0.45f, 0.6f}, 0.5f + 0.5f * std::sin(u * 60.0f + v * 20.0f));
  if (v > 0.55f) return mix(stone, dark_stone, std::fmod(u * 10.0f, 1.0f) < 0.05f ? 1.0f : 0.2f);
  const bool mast = std::fabs(u - 0.3f) < 0.01f && v > 0.15f;
  const bool hull = v > 0.45f && v < 0.55f && u > 0.15f && u < 0.45f;
  if (mast || hull) return wood;
  return sky(v, 0.55f);
}

Rgb gate(float u, float v) {
  if (v > 0.9f) return Rgb{0.45f, 0.42f, 0.38f};
  const float dx = (u - 0.5f) / 0.18f, dy = (v - 0.55f) / 0.3f;
  // A straight opening topped by half an ellipse of the same half width, 0.18, so the sides meet
  // without a step at v = 0.55. The ellipse peaks at 0.55 - 0.3 = 0.25.
  const bool arch = (std::fabs(u - 0.5f) < 0.18f && v > 0.55f) || dx * dx + dy * dy < 1.0f;
  if (arch && v > 0.25f) return Rgb{0.15f, 0.12f, 0.1f};
  if (v > 0.15f && u > 0.1f && u < 0.9f) return mix(stone, dark_stone, std::fmod(v * 24.0f, 1.0f) < 0.1f ? 0.8f : 0.1f);
  return sky(v, 0.9f);
}

Rgb not_found(float u, float v) {
  const bool check = (static_cast<int>(u * 8.0f) + static_cast<int>(v * 8.0f)) % 2 == 0;
  const bool cross = std::fabs(u - v) < 0.04f || std::fabs(u + v - 1.0f) < 0.04f;
  return cross ? Rgb{0.8f, 0.1f, 0.1f} : (check ? Rgb{0.3f, 0.3f, 0.3f} : Rgb{0.45f, 0.45f, 0.45f});
}

Rgb info_icon(float u, float v) {
  const float du = u - 0.5f, dv = v - 0.5f;
  if (du * du + dv * dv > 0.2f) return {0.1f, 0.1f, 0.1f};
  // The dot's radius is about 0.07, so it ends near v = 0.35 and leaves a gap above the stem at
  // 0.42.
  const bool letter =
      (std::fabs(du) < 0.06f && v > 0.42f && v < 0.8f) || (du * du + (v - 0.28f) * (v - 0.28f) < 0.005f);
  return letter ? Rgb{1.0f, 1.0f, 1.0f} : Rgb{0.15f, 0.35f, 0.75f};
}

Rgb history_icon(float u, float v) {
  const bool page = u > 0.2f && u < 0.8f && v > 0.15f && v < 0.85f;
  // Five lines, at v = 0.3 to 0.7; the bounds on v drop those at 0.2 and 0.8.
  const bool line = page && u > 0.28f && u < 0.72f && std::fmod(v * 10.0f, 1.0f) < 0.2f && v > 0.25f && v < 0.75f;
  if (line) return {0.3f, 0.25f, 0.2f};
  return page ? Rgb{0.93f, 0.87f, 0.7f} : Rgb{0.1f, 0.1f, 0.1f};
}

constexpr const char* skin = R"({
 "styles": {
  "box": {"font_size": 16, "padding": 4, "text_color": [1, 1, 1, 1], "background": [0, 0, 0, 0.5]},
  "label": {"font_size": 16, "padding": 2, "text_color": [1, 1, 1, 1]},
  "button": {"font_size": 16, "padding": 4, "text_color": [1, 1, 1, 1], "background": [0.2, 0.2, 0.2, 0.85]},
  "toggle": {"font_size": 15, "padding": 3, "text_color": [1, 1, 1, 1], "background": [0.16, 0.16, 0.2, 0.85]},
  "horizontalslider": {"font_size": 12, "padding": 0, "text_color": [1, 0.9, 0.6, 1], "background": [0.25, 0.25, 0.3, 0.9]},
  "window": {"font_size": 16, "padding": 20, "text_color": [1, 1, 1, 1], "background": [0.08, 0.08, 0.1, 0.92]},
  "OpaqueBox": {"font_size": 18, "padding": 5, "text_color": [1, 0.95, 0.8, 1], "background": [0.1, 0.08, 0.05, 1]},
  "window_title": {"font_size": 16, "padding": 2, "text_color": [1, 0.9, 0.6, 1]}
 }
}
)";

}  // namespace

void write_gui_assets(Output& out) {
  // Tall pictures: the window scrolls through them.
  write_png(out, "gui/pictures/tour.png", paint(540, 960, tower));
  write_png(out, "gui/pictures/quai.png", paint(540, 720, quay));
  write_png(out, "gui/pictures/porte.png", paint(540, 600, gate));
  write_png(out, "gui/not_found.png", paint(128, 128, not_found));
  // Square, because the disc is measured in u and v: unequal sides would stretch it into an oval.
  write_png(out, "gui/icons/info.png", paint(64, 64, info_icon));
  write_png(out, "gui/icons/history.png", paint(64, 64, history_icon));
  // Kept as text: a style a line reads better than what the JSON writer would make of it.
  out.text("gui/skin.json", skin);
}

}  // namespace content_gen
