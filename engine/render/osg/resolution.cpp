// Dynamic resolution: the screen cameras draw at a share of the window's size that the governor chooses from
// the frame times on screen, or that is fixed by the settings; the smoothing pass scales the frame up.
#include "engine/render/osg/renderer_impl.hpp"
#include "engine/scene/world.hpp"

namespace engine {

// The frame time is the wall clock between two renders: what the visitor waits for, present and all.
void OsgRenderer::Impl::sync_render_scale(World& world) {
  const RenderSettings& s = world.singleton<RenderSettings>();
  governor.set_fixed_scale(on_screen || s.render_scale > 0.0f ? s.render_scale : ResolutionGovernor::max_scale);
  governor.set_target_frame_rate(s.target_frame_rate);
  if (!governor.governing()) {
    last_render = {};
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (last_render != std::chrono::steady_clock::time_point{}) {
    governor.add_frame(std::chrono::duration<float>(now - last_render).count());
  }
  last_render = now;
}

void OsgRenderer::set_on_screen(bool on_screen) { impl_->on_screen = on_screen; }

float OsgRenderer::render_scale() const { return impl_->view_scale; }

}  // namespace engine
