// Scene text through the loader into a headless world with the player's services, then a few
// frames of a visitor: walking and looking, a key of the visitor's controls each frame, and a click
// on one of the HUD buttons and GUI controls the frame before showed. Faults in reading fields, in
// the components' first hooks and in what keys and controls set off all show.
#include "engine/assets/assets.hpp"
#include "engine/core/screen.hpp"
#include "engine/gui/gui.hpp"
#include "engine/hud/hud.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using engine::InputEvent;
using engine::Key;
using engine::Vec2;

// Few frames at a fixed step keep the exec rate up; the keys open and close the builder, the menu
// and the windows in the orders a visitor may.
constexpr float frame_time = 0.02f;
constexpr std::array keys{Key::enter, Key::left_shift, Key::escape, Key::escape, Key::r,
                          Key::f1,    Key::enter,      Key::g,      Key::b,      Key::p};

// The middles of the controls the last frame showed, from the bottom left as the input gives points.
std::vector<Vec2> controls(engine::World& world, const engine::Gui& gui) {
  const engine::Screen& screen = world.singleton<engine::Screen>();
  const Vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
  std::vector<Vec2> out;
  const auto middle = [&](engine::Vec4 r) { out.emplace_back(r.x + r.z / 2, size.y - (r.y + r.w / 2)); };
  for (const engine::ComponentHandle& h : world.singleton<engine::HudElements>().shown) {
    if (const auto* b = dynamic_cast<const engine::HudButton*>(h.get()))
      middle(engine::on_screen(b->rect, b->anchor, size));
  }
  for (const engine::GuiCall& c : gui.record()) {
    using K = engine::GuiKind;
    if (c.kind == K::button || c.kind == K::toggle || c.kind == K::selection_grid) middle(c.rect);
  }
  return out;
}

void tap(engine::ScriptedInput& input, std::int64_t frame, InputEvent e) {
  e.frame = frame;
  input.add(e);
  e.down = false;
  input.add(e);
}

// The presses of the next frame: a key, a look, and a click on a control chosen in turn.
void script_frame(engine::World& world, const engine::InstalledServices& s, std::size_t i) {
  const std::int64_t next = world.time.frame_count + 1;
  tap(*s.input, next, {.kind = InputEvent::Kind::key, .key = keys[i]});
  s.input->add({.kind = InputEvent::Kind::mouse_motion, .frame = next, .vector = {15.0f, 5.0f}});
  const std::vector<Vec2> at = controls(world, *s.gui);
  if (at.empty()) return;
  s.input->add({.kind = InputEvent::Kind::mouse_position, .frame = next, .vector = at[i % at.size()]});
  tap(*s.input, next, {.kind = InputEvent::Kind::mouse_button, .button = 0});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A clicked point of interest downloads the address a fuzzed scene gave it: through a closed
  // loopback port, so that it fails at once and reaches no network.
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"}) ::unsetenv(name);
  ::setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
  ::setenv("all_proxy", "http://127.0.0.1:9", 1);
  town::register_all_types();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::World world;
  world.log.set_stderr(false);
  world.random.seed(12345);
  world.singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
  const engine::InstalledServices s = engine::install_services(world, {});
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!engine::load_scene_text(world, text, "fuzz scene").ok) return 0;
  s.input->add({.kind = InputEvent::Kind::key, .frame = 1, .key = Key::w});
  for (std::size_t i = 0; i < keys.size(); ++i) {
    script_frame(world, s, i);
    world.frame(frame_time);
  }
  world.quit();
  return 0;
}
