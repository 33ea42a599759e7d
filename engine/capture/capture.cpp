/*
 * Makes folders and writes rendered frames as PNG files, logging what fails. Screenshot requests
 * wait in Capture until present grabs one frame and writes it to each queued path. save_frame_png
 * bypasses that queue and grabs from the same source at once.
 */
#include "engine/capture/capture.hpp"

#include "engine/assets/image.hpp"
#include "engine/scene/world.hpp"

#include <system_error>

namespace engine {
namespace {

bool write_frame(World& world, const FramePixels& frame, const std::filesystem::path& file) {
  if (write_png(file, frame.width, frame.height, frame.rgba.data())) return true;
  world.log.linef("screenshot \"{}\" not written: cannot write the file", file.string());
  return false;
}

}  // namespace

bool Capture::folder_exists(const std::filesystem::path& folder) const {
  std::error_code ec;
  // With an error code passed in, a path that cannot be examined reads as false instead of
  // throwing.
  return std::filesystem::is_directory(folder, ec);
}

bool Capture::create_folder(World& world, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // create_directories also returns false for a folder that already exists, so success is judged
  // by the error code and a second look.
  if (!ec && folder_exists(folder)) return true;
  world.log.linef("cannot create folder \"{}\": {}", folder.string(), ec ? ec.message() : "not a folder");
  return false;
}

void Capture::present(World& world) {
  if (requests_.empty()) return;
  const bool grabbed = source_ && source_->grab_frame(world, frame_);
  for (const auto& file : requests_) {
    if (grabbed) {
      write_frame(world, frame_, file);
    } else {
      world.log.linef("screenshot \"{}\" not written: nothing is rendered", file.string());
    }
  }
  // Cleared after failures too: a shot that could not be written is not tried again next frame.
  requests_.clear();
}

bool save_frame_png(World& world, const std::filesystem::path& file) {
  const Capture* capture = world.find_service<Capture>();
  FramePixels frame;
  if (!capture || !capture->source() || !capture->source()->grab_frame(world, frame)) {
    world.log.linef("frame \"{}\" not written: nothing is rendered", file.string());
    return false;
  }
  return write_frame(world, frame, file);
}

}  // namespace engine
