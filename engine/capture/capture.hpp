#pragma once
// Files and capture: folder tests and creation, and screenshots of the frame as it was presented,
// HUD and GUI included. The clock side of capture is `world.time.capture_framerate`.
#include "engine/scene/service.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class World;

struct FramePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // bottom row first
};

// What can hand over the picture of the frame presented last: the renderer. It reads the picture
// back while it draws a frame the capture wants (`Capture::wants_frame`).
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual bool grab_frame(World& world, FramePixels& out) = 0;
};

class Capture : public Service {
 public:
  bool folder_exists(const std::filesystem::path& folder) const;
  // False, with one log line, when the folder cannot be made; true when it exists already.
  bool create_folder(World& world, const std::filesystem::path& folder);
  // Written as a PNG at the screen's resolution once this frame is presented: asked before the
  // render stage, it is this frame; asked later, the next one.
  void request_screenshot(const std::filesystem::path& file) { requests_.push_back(file); }
  // Keeps the picture of every presented frame, so that save_frame_png writes the last one shown.
  void keep_last_frame(bool on) { keep_last_frame_ = on; }
  // Whether the frame being drawn is to be read back.
  bool wants_frame() const { return keep_last_frame_ || !requests_.empty(); }

  void set_source(FrameSource* source) { source_ = source; }
  FrameSource* source() const { return source_; }
  void present(World& world) override;

 private:
  std::vector<std::filesystem::path> requests_;
  FrameSource* source_ = nullptr;
  FramePixels frame_;
  bool keep_last_frame_ = false;
};

// Writes the last presented frame (kept or asked for), else the current state drawn again; false,
// with one log line, without a renderer or a writable file.
bool save_frame_png(World& world, const std::filesystem::path& file);

}  // namespace engine
