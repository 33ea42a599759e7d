// Input scripts through the parser, then applied over a few frames of an empty world.
#include "engine/input/input_script.hpp"
#include "engine/scene/world.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::World world;
  world.log.set_stderr(false);
  auto& input = world.add_service<engine::ScriptedInput>();
  if (input.load_text(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  for (int i = 0; i < 3; ++i) world.frame(0.02f);
  return 0;
}
