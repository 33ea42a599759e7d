/*
 * Flies a camera along one spline while it looks at the matching point of another, sending events
 * on the way and, outside simulation mode, saving numbered frames. Enabling stores the camera's
 * pose, and starting prepares the capture. Each update turns distance into a curve parameter,
 * sends due events, places the camera, then advances speed and distance. After the last view the
 * pose is restored and the object deactivated.
 */
#include "town/paths/camera_path.hpp"

#include "engine/capture/capture.hpp"
#include "engine/core/paths.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>

namespace town {
namespace {

// Screenshots stay below the folder the player runs in: a relative path that never climbs out.
bool stays_inside(const std::filesystem::path& folder) {
  if (folder.empty() || folder.has_root_path()) return false;
  return std::none_of(folder.begin(), folder.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

}  // namespace

void path_event::describe(engine::RecordFields<path_event>& f) {
  f.field("ConcernedGO", &path_event::ConcernedGO)
      .field("EventToLaunch", &path_event::EventToLaunch)
      .field("EventParam", &path_event::EventParam)
      .field("EventHandled", &path_event::EventHandled)
      .field("EventSplinePos", &path_event::EventSplinePos);
}

void camera_path::describe(engine::TypeBuilder<camera_path>& t) {
  t.field("simulation_mode", &camera_path::simulation_mode)
      .field("cam", &camera_path::cam)
      .field("target_frame_rate", &camera_path::target_frame_rate)
      .field("camera_speed", &camera_path::camera_speed)
      .field("cam_pos_on_spline", &camera_path::cam_pos_on_spline)
      .field("path", &camera_path::path)
      .field("path_handles_show_flags", &camera_path::path_handles_show_flags)
      .field("path_handles_cam_speed", &camera_path::path_handles_cam_speed)
      .field("lookat", &camera_path::lookat)
      .field("lookat_handles_show_flags", &camera_path::lookat_handles_show_flags)
      .field("events_on_path", &camera_path::events_on_path)
      .field("folder", &camera_path::folder);
}

void camera_path::on_enabled() {
  // The world holds one current flight, and the one enabled last takes the place.
  world().singleton<CameraFlights>().flying = handle();
  if (const engine::SceneObject* c = cam.get()) {
    cam_start_position = c->local_position();
    cam_start_rotation = c->local_rotation();
  }
}

void camera_path::on_disabled() {
  engine::ComponentHandle& flying = world().singleton<CameraFlights>().flying;
  // Clears the entry only if it is still this flight's, so a flight enabled later is not dropped.
  if (flying == handle()) flying = {};
}

void camera_path::end_flight() {
  if (engine::SceneObject* c = cam.get()) {
    c->set_local_position(cam_start_position);
    c->set_local_rotation(cam_start_rotation);
  }
  cam_pos_on_spline = 0.0f;
  // Reset with the distance, or the next flight would end in its first update.
  shown_last_view_ = false;
  world().log.linef("camera_path on \"{}\": flight over", game_object().path());
  game_object().set_active(false);
}

void camera_path::on_start() {
  if (simulation_mode) return;
  engine::World& w = world();
  if (target_frame_rate < 1) {
    w.log.linef("camera_path: target_frame_rate {} is below 1; no frames are captured", target_frame_rate);
    return;
  }
  // Set before the folder checks, so a flight whose capture is refused still runs on the fixed
  // clock.
  w.time.capture_framerate = target_frame_rate;
  if (!stays_inside(folder)) {
    w.log.linef(
        "camera_path on \"{}\": folder \"{}\" is not a relative path inside the working folder; "
        "no frames are captured",
        game_object().path(), folder);
    return;
  }
  engine::Capture* capture = w.find_service<engine::Capture>();
  if (!capture) {
    w.log.line("camera_path: no capture service; no frames are captured");
    return;
  }
  realFolder = folder;
  // Looks for an unused name: if "shots" and "shots1" exist, the frames go to "shots2".
  for (int counter = 1; capture->folder_exists(realFolder); ++counter) realFolder = folder + std::to_string(counter);
  // A link in the working folder would carry the frames elsewhere.
  if (!engine::resolve_inside({}, realFolder)) {
    w.log.linef("camera_path on \"{}\": folder \"{}\" leads outside the working folder; no frames are captured",
                game_object().path(), realFolder);
    realFolder.clear();
    return;
  }
  capturing_ = capture->create_folder(w, realFolder);
}

// The splines and speeds come from the scene as stored; the flight indexes them by handle.
std::string camera_path::data_problem() const {
  constexpr const char* spline_needs = "needs four handles, a built table and an OversamplingSize of 1 or more";
  if (!path.usable()) return fmt::format("path {}", spline_needs);
  if (!lookat.usable()) return fmt::format("lookat {}", spline_needs);
  // The flight indexes speeds with path.handle(t), which runs from 1 to n - 3, so n - 2 entries
  // are needed: six handles need four.
  const std::size_t speeds_needed = path.handles.size() - 2;
  if (path_handles_cam_speed.size() < speeds_needed) {
    return fmt::format("path_handles_cam_speed holds {} entries where the path's {} handles need {}",
                       path_handles_cam_speed.size(), path.handles.size(), speeds_needed);
  }
  return {};
}

bool camera_path::data_complete() {
  const std::string problem = data_problem();
  if (problem.empty()) return true;
  // The check runs every update, so the flag limits the log to one line.
  if (!reported_incomplete_) {
    reported_incomplete_ = true;
    world().log.linef("camera_path on \"{}\": {}; the camera stays put", game_object().path(), problem);
  }
  return false;
}

void camera_path::on_update() {
  engine::SceneObject* c = cam.get();
  if (!c || !data_complete()) return;
  if (shown_last_view_) {
    end_flight();
    return;
  }
  // Going through the length table keeps the pace even where handles lie unevenly; stepping t
  // directly would speed up on long segments.
  const float t = path.find_pos_in_spline(cam_pos_on_spline);
  handle_events_on_spline(t);
  c = cam.get();  // a receiver may have destroyed the camera object
  if (!c) return;
  const engine::Vec3 p = path.Interp(t);
  // Both curves take the same t, so the view target reaches its end together with the camera even
  // if its curve is longer or shorter.
  c->set_position_and_rotation(p, engine::look_rotation(lookat.Interp(t) - p, engine::vec_up));
  // The last view stays on screen for one frame.
  shown_last_view_ = cam_pos_on_spline >= path.GetSplineLength();
  // A capture runs on the fixed clock from its first frame, whose length was set before the clock was.
  const bool fixed = !simulation_mode && target_frame_rate >= 1;
  const float dt = fixed ? 1.0f / static_cast<float>(target_frame_rate) : world().time.delta_time;
  step_speed(path.handle(t), dt);
  // At 25 frames per second and speed 2 each frame advances 0.08, however long it takes to render.
  cam_pos_on_spline += fixed ? camera_speed / static_cast<float>(target_frame_rate) : camera_speed * dt;
  if (capturing_) capture_frame();
}

void camera_path::step_speed(int h, float dt) {
  const engine::Vec2 s = path_handles_cam_speed[static_cast<std::size_t>(h)];
  target_speed = s.x;
  // x is the speed to reach and y how quickly: from 2 toward 4 with y = 5 and 0.04 s, a fifth of
  // the gap is covered, giving 2.4. The clamp stops a long frame from overshooting.
  camera_speed += (target_speed - camera_speed) * std::clamp(dt * s.y, 0.0f, 1.0f);
}

void camera_path::capture_frame() {
  engine::World& w = world();
  if (engine::Capture* capture = w.find_service<engine::Capture>()) {
    // Padding to four digits keeps names in order up to 9999: world frame 37 becomes "0037
    // shot.png".
    capture->request_screenshot(fmt::format("{}/{:04} shot.png", realFolder, w.time.frame_count));
  }
}

void camera_path::handle_events_on_spline(float normalized_pos) {
  engine::World& w = world();
  for (path_event& e : events_on_path) {
    // EventSplinePos is compared with the curve parameter, not with a distance. A step that passes
    // several events sends them all in list order.
    if (e.EventHandled || normalized_pos < e.EventSplinePos) continue;
    // Marked before sending, so a receiver that leads back here cannot trigger the same event
    // twice. An event whose target is gone is used up as well.
    e.EventHandled = true;
    if (engine::SceneObject* target = e.ConcernedGO.get()) {
      w.send(*target, e.EventToLaunch, e.EventParam, engine::Require::yes);
    }
    w.log.linef("Send msg: {} / {}", e.EventToLaunch, e.EventParam);
  }
}

void camera_path::on_draw_guides() {
  engine::Guides& guides = world().singleton<engine::Guides>();
  // The path is drawn in cyan and the view target's curve in red, both from their tables, so an
  // edit shows only after a resample.
  path.GizmoDraw(engine::Vec4(0.0f, 1.0f, 1.0f, 1.0f), guides);
  lookat.GizmoDraw(engine::Vec4(1.0f, 0.0f, 0.0f, 1.0f), guides);
}

}  // namespace town
