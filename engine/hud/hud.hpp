#pragma once
// The retained HUD: text elements, images and buttons bound to component operations. Elements are
// components on objects; an element is shown while its object is active and it is enabled.
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/service.hpp"
#include "engine/scene/type_info.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Input;

// Screen rectangles are in pixels from the top-left corner: x, y, width, height. Scene files give them
// for a 1280 x 720 screen; on screen they scale with the window's height and keep their place
// relative to their anchor: a corner, an edge's middle or the centre of the screen.
using ScreenRect = Vec4;
inline constexpr Vec2 hud_reference_size{1280.0f, 720.0f};

enum class TextAlign { upper_left, upper_center, middle_center, lower_center };
constexpr std::array<std::string_view, 4> enum_names(TextAlign) {
  return {"upper_left", "upper_center", "middle_center", "lower_center"};
}

enum class HudAnchor {
  upper_left,
  upper_center,
  upper_right,
  middle_left,
  middle_center,
  middle_right,
  lower_left,
  lower_center,
  lower_right
};
constexpr std::array<std::string_view, 9> enum_names(HudAnchor) {
  return {"upper_left",   "upper_center", "upper_right",  "middle_left", "middle_center",
          "middle_right", "lower_left",   "lower_center", "lower_right"};
}

// Pixels on a screen of this size per reference pixel.
float hud_scale(Vec2 screen_size);
ScreenRect on_screen(const ScreenRect& reference, HudAnchor anchor, Vec2 screen_size);

// The HUD elements shown now, in the order they were shown: later ones draw on top. Drawing and
// click routing walk this list, not the scene.
struct HudElements {
  std::vector<ComponentHandle> shown;
};

class HudElement : public Component {
 public:
  void on_enabled() override;
  void on_disabled() override;

  HudAnchor anchor = HudAnchor::upper_left;
};

class HudText : public HudElement {
 public:
  static void describe(TypeBuilder<HudText>& t);

  std::string text;
  Vec4 color{1.0f};
  ScreenRect rect{10.0f, 10.0f, 400.0f, 30.0f};
  float font_size = 18.0f;
  TextAlign alignment = TextAlign::upper_left;
};

class HudImage : public HudElement {
 public:
  static void describe(TypeBuilder<HudImage>& t);

  std::string texture;  // an image asset name; empty draws a plain rectangle in `color`
  Vec4 color{1.0f};
  ScreenRect rect{0.0f, 0.0f, 64.0f, 64.0f};
};

class HudButton : public HudElement {
 public:
  static void describe(TypeBuilder<HudButton>& t);

  std::string label;
  ScreenRect rect{10.0f, 10.0f, 160.0f, 40.0f};
  bool interactable = true;
  std::vector<Action> on_click;
  // Held controls such as a touch joystick: run when a pointer goes down on the button, and when
  // that pointer is released, wherever it then is.
  std::vector<Action> on_pointer_down;
  std::vector<Action> on_pointer_up;

  void click();
  bool contains(Vec2 top_left_point, Vec2 screen_size) const;
};

// Routes clicks, touches and scripted presses to HUD buttons, and tells whether a point lies over the HUD.
class Hud : public Service {
 public:
  void begin_frame(World& world) override;
  // Screen point in the input's frame (origin at the bottom left).
  bool over_hud(World& world, Vec2 screen_point) const;
  // The button at a path, pressed as a user would; false when there is no pressable button there.
  bool press(World& world, const std::string& path);
  // The button the gamepad's D-pad has moved to, which A presses; none until the D-pad is used, and none
  // again after B or once the button is no longer shown.
  const HudButton* focused(World& world) const;

 private:
  HudButton* focused_button(World& world) const;
  void move_focus(World& world, Vec2 direction);
  void gamepad(World& world, Input& input);

  void pointer_down(World& world, int pointer, Vec2 position);
  void pointer_up(int pointer);

  struct Held {
    int pointer;  // -1 the mouse, else a finger id
    ComponentHandle button;
  };
  std::vector<Held> held_;
  ComponentHandle focus_;
};

}  // namespace engine
