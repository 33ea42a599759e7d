// Scene text through the loader into a headless world with every component type, then a few frames,
// so that faults in reading fields and in the components' first hooks both show. Physics comes the
// way the engine brings it, with the first body: building a Bullet world costs more than the rest.
#include "engine/assets/assets.hpp"
#include "engine/hud/hud.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "town/register.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  town::register_all_types();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::World world;
  world.log.set_stderr(false);
  world.random.seed(12345);
  world.singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
  world.add_service<engine::ScriptedInput>();
  world.add_service<engine::Hud>();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!engine::load_scene_text(world, text, "fuzz scene").ok) return 0;
  for (int i = 0; i < 3; ++i) world.frame(0.02f);
  world.quit();
  return 0;
}
