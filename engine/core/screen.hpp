#pragma once

namespace engine {

// The size of the picture the player renders; headless runs keep the default.
struct Screen {
  int width = 1280;
  int height = 720;
  float dpi = 96.0f;
};

}  // namespace engine
