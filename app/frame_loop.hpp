#pragma once
// The player's frames: the clock that advances them, the screenshots taken along the way, the
// progress line on a terminal and Ctrl-C, which ends the run as if its last frame had come.
#include <cstdint>
#include <filesystem>

namespace engine {
class World;
class Capture;
}  // namespace engine

struct FrameLoop {
  std::int64_t frames = -1;  // below 0: until quit
  float frame_time = 0.0f;   // 0: the wall clock
  bool progress = false;     // a line updated about once a second on stderr
  engine::Capture* capture = nullptr;
  std::filesystem::path screenshot_folder;  // empty: none; else a PNG per second of scene time
};

// Makes SIGINT set a flag that the loop reads once a frame.
void catch_interrupt();
bool interrupted();

void run_frames(engine::World& world, const FrameLoop& loop);
