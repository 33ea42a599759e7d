#pragma once
// What the renderer says of the 3D view's resolution, for readouts that cannot see the backend.
namespace engine {

class RenderScale {
 public:
  virtual ~RenderScale() = default;
  // The share of the window's width and height the 3D view was last drawn at (0.5 to 1); the HUD and the GUI
  // are always drawn at the window's size.
  virtual float render_scale() const = 0;
};

}  // namespace engine
