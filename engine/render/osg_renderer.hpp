#pragma once
// The OpenSceneGraph backend: mirrors the render model into a viewer embedded in the window's GL
// context, once per frame, syncing only what changed.
#include "engine/capture/capture.hpp"
#include "engine/scene/service.hpp"

#include <functional>
#include <memory>

namespace engine {

class OsgRenderer : public Service, public FrameSource {
 public:
  // Needs the window's GL context current, now and whenever the world renders.
  OsgRenderer(int width, int height);
  ~OsgRenderer() override;

  void render(World& world) override;
  void resize(int width, int height);
  // Drawn over the finished frame, with OSG's GL state reset (the GUI pass).
  void set_overlay(std::function<void()> overlay);
  // The frame rendered this frame when it was read back, else the current state drawn again.
  bool grab_frame(World& world, FramePixels& out) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
