#pragma once
// The OpenSceneGraph backend: mirrors the render model into a viewer embedded in the window's GL
// context, once per frame, comparing every field with what it drew last and rebuilding only what changed.
#include "engine/capture/capture.hpp"
#include "engine/render/render_scale.hpp"
#include "engine/scene/service.hpp"

#include <cstddef>
#include <functional>
#include <memory>

namespace engine {

class OsgRenderer : public Service, public FrameSource, public RenderScale {
 public:
  // Needs the window's GL context current, now and whenever the world renders.
  OsgRenderer(int width, int height);
  ~OsgRenderer() override;

  // Draws the cameras by depth, then the overlay; the window's present stage shows the result.
  void render(World& world) override;
  void resize(int width, int height);
  // Drawn over the main view as the last thing of the frame, with OSG's GL state reset: the HUD
  // and the GUI recorded in the GUI pass. A frame the capture wants is read back after it.
  void set_overlay(std::function<void()> overlay);
  // The frame presented this frame when it was read back, else the current state drawn again.
  bool grab_frame(World& world, FramePixels& out) override;
  // Entries may wait for the next frame after a zone unload before they go.
  void scene_unloading(World& world) override;
  // Decodes the scene's image textures before its first frame: a large one decoded in the frame
  // that first draws it would stall that frame.
  void scene_loaded(World& world) override;

  // What the backend holds for the model, to show that it holds no more than the model has.
  struct Counts {
    std::size_t cameras = 0;
    std::size_t renderers = 0;
    std::size_t materials = 0;
    std::size_t render_textures = 0;
    std::size_t image_textures = 0;
    std::size_t shared_geometry = 0;
    int screen_samples = 0;            // the screen's anti-aliasing in effect; 0 when the cameras draw onto the window
    bool screen_smoothed = false;      // met by edge smoothing rather than multisampling (software rasterisers)
    std::size_t static_batches = 0;    // merged draws of static renderers
    std::size_t merged_renderers = 0;  // the renderers they draw
    int view_width = 0;                // the size the screen cameras draw at: the window's times the render scale
    int view_height = 0;
  };
  Counts counts() const;
  // Software rasterisers smooth the screen's edges in place of multisampling it, which there costs four times
  // the fragment work; true multisamples them as any other device.
  void set_multisample_on_software(bool multisample);
  // On screen the render scale follows the frame time (`RenderSettings::target_frame_rate`); off screen it
  // stays fixed, so that the same run draws the same pictures.
  void set_on_screen(bool on_screen);
  float render_scale() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
