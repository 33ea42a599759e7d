/*
 * Turns the frame's input into button presses and fits elements laid out for a reference screen to
 * the real one. Elements join the world's list of shown elements when enabled and leave it when
 * disabled; pointer hits, D-pad focus and the over-HUD test walk that list. begin_frame takes the
 * gamepad first, then scripted presses, the mouse and the touches, and runs the actions of the
 * buttons they reach. It reads edges that the input service makes current, so that service has to
 * begin its frame first.
 */
#include "engine/hud/hud.hpp"

#include "engine/core/screen.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

Vec2 screen_size(World& world) {
  const Screen& s = world.singleton<Screen>();
  return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

// Input counts y up from the bottom, HUD rectangles down from the top: on a screen 720 pixels
// high, 700 becomes 20.
Vec2 to_top_left(World& world, Vec2 bottom_left) {
  return {bottom_left.x, static_cast<float>(world.singleton<Screen>().height) - bottom_left.y};
}

// Goes in draw order, so a caller that keeps the last match gets the top button. `f` must not show
// or hide elements: an erase would shift the list and the loop would skip one.
template <class F>
void for_each_button(World& world, F&& f) {
  const auto& shown = world.singleton<HudElements>().shown;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (auto* b = dynamic_cast<HudButton*>(shown[i].get()); b && b->interactable) f(*b);
  }
}

}  // namespace

// Height alone decides: 1920 x 1080 and 2560 x 1080 both give 1.5, so a wider window does not
// stretch elements.
float hud_scale(Vec2 screen_size) { return screen_size.y / hud_reference_size.y; }

ScreenRect on_screen(const ScreenRect& r, HudAnchor anchor, Vec2 screen_size) {
  // Relies on the order of HudAnchor, three to a row: middle_right is 5, so column 2 and row 1.
  const int a = static_cast<int>(anchor);
  // Column and row of the anchor: 0 the left or top, 1 the middle, 2 the right or bottom.
  const Vec2 fraction(0.5f * static_cast<float>(a % 3), 0.5f * static_cast<float>(a / 3));
  const float s = hud_scale(screen_size);
  // An upper_right rectangle at x 1180 lies 100 left of the reference edge; at 1920 x 1080 that is
  // 150 pixels, so it starts at 1770.
  const Vec2 offset = (Vec2(r.x, r.y) - fraction * hud_reference_size) * s;
  const Vec2 origin = fraction * screen_size + offset;
  return {origin.x, origin.y, r.z * s, r.w * s};
}

void HudElement::on_enabled() { world().singleton<HudElements>().shown.push_back(handle()); }

void HudElement::on_disabled() {
  auto& shown = world().singleton<HudElements>().shown;
  shown.erase(std::remove(shown.begin(), shown.end(), handle()), shown.end());
}

void HudText::describe(TypeBuilder<HudText>& t) {
  t.field("anchor", static_cast<HudAnchor HudText::*>(&HudElement::anchor))
      .field("text", &HudText::text)
      .field("color", &HudText::color)
      .field("rect", &HudText::rect)
      .field("font_size", &HudText::font_size)
      .field("alignment", &HudText::alignment);
}

void HudImage::describe(TypeBuilder<HudImage>& t) {
  t.field("anchor", static_cast<HudAnchor HudImage::*>(&HudElement::anchor))
      .field("texture", &HudImage::texture)
      .field("color", &HudImage::color)
      .field("rect", &HudImage::rect);
}

void HudButton::describe(TypeBuilder<HudButton>& t) {
  t.field("anchor", static_cast<HudAnchor HudButton::*>(&HudElement::anchor))
      .field("label", &HudButton::label)
      .field("rect", &HudButton::rect)
      .field("interactable", &HudButton::interactable)
      .field("on_click", &HudButton::on_click)
      .field("on_pointer_down", &HudButton::on_pointer_down)
      .field("on_pointer_up", &HudButton::on_pointer_up);
}

namespace {

void run_actions(const std::vector<Action>& list) {
  // Actions may deactivate or destroy the button; they run from a copy.
  const std::vector<Action> actions = list;
  for (const Action& a : actions) invoke(a);
}

}  // namespace

void HudButton::click() { run_actions(on_click); }

bool HudButton::contains(Vec2 p, Vec2 screen_size) const {
  const ScreenRect r = on_screen(rect, anchor, screen_size);
  return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.z && p.y <= r.y + r.w;
}

void Hud::begin_frame(World& world) {
  Input* input = world.find_service<Input>();
  if (!input) return;
  gamepad(world, *input);
  for (const std::string& path : input->presses()) {
    if (!press(world, path)) world.log.linef("input script: no HUD button to press at \"{}\"", path);
  }
  // A held pointer is hidden and points at nothing: its clicks belong to the look.
  if (input->mouse_button_down(0) && !input->pointer_captured) pointer_down(world, -1, input->mouse_position());
  // Follows the press, since a click made within one frame sets both edges and the release must
  // find the entry just added. A button held before the pointer was captured still gets its
  // release.
  if (input->mouse_button_up(0)) pointer_up(-1);
  for (const Touch& t : input->touches()) {
    if (t.phase == TouchPhase::began) pointer_down(world, t.finger_id, t.position);
    if (t.phase == TouchPhase::ended || t.phase == TouchPhase::canceled) pointer_up(t.finger_id);
  }
}

void Hud::pointer_down(World& world, int pointer, Vec2 position) {
  const Vec2 p = to_top_left(world, position);
  const Vec2 size = screen_size(world);
  HudButton* hit = nullptr;
  // The last drawn button lies on top.
  for_each_button(world, [&](HudButton& b) {
    if (b.contains(p, size)) hit = &b;
  });
  if (!hit) return;
  held_.push_back({pointer, hit->handle()});
  // `hit` may dangle once the actions have run, so the click goes through the handle and is
  // skipped when that gives null.
  const ComponentHandle h = hit->handle();
  run_actions(hit->on_pointer_down);
  if (auto* b = static_cast<HudButton*>(h.get())) b->click();
}

void Hud::pointer_up(int pointer) {
  for (std::size_t i = 0; i < held_.size(); ++i) {
    if (held_[i].pointer != pointer) continue;
    const ComponentHandle h = held_[i].button;
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
    if (auto* b = static_cast<HudButton*>(h.get())) run_actions(b->on_pointer_up);
    return;
  }
}

bool Hud::over_hud(World& world, Vec2 screen_point) const {
  const Vec2 p = to_top_left(world, screen_point);
  const Vec2 size = screen_size(world);
  bool over = false;
  // The same test as in pointer_down, so texts and images do not count as the HUD here.
  for_each_button(world, [&](HudButton& b) { over = over || b.contains(p, size); });
  return over;
}

// Null as well when the focused button is hidden or no longer interactable, for the walk passes
// over it.
HudButton* Hud::focused_button(World& world) const {
  HudButton* found = nullptr;
  for_each_button(world, [&](HudButton& b) {
    if (b.handle() == focus_) found = &b;
  });
  return found;
}

const HudButton* Hud::focused(World& world) const { return focused_button(world); }

// The nearest shown button that way, a button off to the side counting as farther; the top one (then the
// leftmost) when none has the focus yet.
void Hud::move_focus(World& world, Vec2 direction) {
  const HudButton* from = focused_button(world);
  const Vec2 size = screen_size(world);
  const auto centre = [&](const HudButton& b) {
    const ScreenRect r = on_screen(b.rect, b.anchor, size);
    return Vec2(r.x + 0.5f * r.z, r.y + 0.5f * r.w);
  };
  HudButton* best = nullptr;
  float best_cost = 0.0f;
  for_each_button(world, [&](HudButton& b) {
    if (&b == from) return;
    if (!from) {
      const Vec2 c = centre(b);
      if (!best || c.y < best_cost || (c.y == best_cost && c.x < centre(*best).x)) best = &b, best_cost = c.y;
      return;
    }
    const Vec2 offset = centre(b) - centre(*from);
    const float along = glm::dot(offset, direction);
    // Buttons behind or exactly level are left out, so the focus does not wrap round.
    if (along <= 0.0f) return;
    // Distance sideways counts double: going right, a button 100 across and 40 down costs 180 and
    // loses to one 150 straight ahead.
    const float cost = along + 2.0f * std::abs(offset.x * direction.y - offset.y * direction.x);
    if (!best || cost < best_cost) best = &b, best_cost = cost;
  });
  if (best) focus_ = best->handle();
}

void Hud::gamepad(World& world, Input& input) {
  static constexpr std::pair<PadButton, Vec2> moves[] = {{PadButton::dpad_up, {0.0f, -1.0f}},
                                                         {PadButton::dpad_down, {0.0f, 1.0f}},
                                                         {PadButton::dpad_left, {-1.0f, 0.0f}},
                                                         {PadButton::dpad_right, {1.0f, 0.0f}}};
  for (const auto& [button, direction] : moves) {
    if (input.pad_button_down(button)) move_focus(world, direction);
  }
  if (input.pad_button_down(PadButton::b)) focus_ = {};
  // Most frames nothing has the focus: the buttons are not walked at all.
  if (focus_ == ComponentHandle{}) return;
  HudButton* b = focused_button(world);
  if (!b) {
    // Forgotten for good, so the focus does not come back by itself when the button is shown
    // again.
    focus_ = {};
    return;
  }
  // A presses the button rather than jumping.
  if (!input.pad_button_down(PadButton::a)) return;
  // Taken before the click, so that the button's actions no longer see this press of A.
  input.consume_pad_button(PadButton::a);
  b->click();
}

bool Hud::press(World& world, const std::string& path) {
  SceneObject* o = world.find_path(path);
  if (!o) return false;
  auto* b = o->get_component<HudButton>();
  if (!b || !b->enabled() || !b->interactable) return false;
  // No position is involved, so a button covered by another can be pressed too.
  b->click();
  return true;
}

}  // namespace engine
