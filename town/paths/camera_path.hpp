#pragma once
// Flies a camera along a position spline while it looks at a second spline, fires messages at
// chosen places of the flight and, in capture mode, saves every frame as a numbered PNG file.
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "town/paths/CRSpline.hpp"

#include <string>
#include <vector>

namespace town {

struct path_event {
  static void describe(engine::RecordFields<path_event>& f);

  engine::ObjectRef ConcernedGO;
  std::string EventToLaunch;
  int EventParam = 0;
  bool EventHandled = false;
  float EventSplinePos = 0.0f;
};

// The flight on screen now, if any: the application ends it on Escape.
struct CameraFlights {
  engine::ComponentHandle flying;
};

class camera_path : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<camera_path>& t);

  bool simulation_mode = true;
  engine::ObjectRef cam;
  int target_frame_rate = 25;
  float camera_speed = 1.0f;
  float cam_pos_on_spline = 0.0f;
  CRSpline path;
  std::vector<bool> path_handles_show_flags;
  std::vector<engine::Vec2> path_handles_cam_speed;
  CRSpline lookat;
  std::vector<bool> lookat_handles_show_flags;
  std::vector<path_event> events_on_path;
  std::string folder = "ScreenshotFolder";

  void on_enabled() override;
  void on_disabled() override;
  void on_start() override;
  void on_update() override;
  void on_draw_guides() override;

  // Puts the camera back where the flight found it and deactivates the path's object, whose camera
  // then no longer covers the observer's; a later activation flies again from the start.
  void end_flight();

  void handle_events_on_spline(float normalized_pos);
  const std::string& screenshot_folder() const { return realFolder; }

 private:
  std::string data_problem() const;  // empty when the flight can run
  bool data_complete();
  void step_speed(int h, float dt);
  void capture_frame();

  float target_speed = 1.0f;
  std::string realFolder;
  engine::Vec3 cam_start_position{0.0f};
  engine::Quat cam_start_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool capturing_ = false;
  bool shown_last_view_ = false;
  bool reported_incomplete_ = false;
};

}  // namespace town
