/*
 * Turns what the camera looks at into icons, a title box and a sliding picture window. on_update
 * casts the ray and leaves its findings in members, which on_gui later draws; the draw flags are
 * cleared and set anew on each update. A click opens the window and starts a task that supplies
 * the picture, either from an asset or by download. Moving the camera closes the window again.
 * draw_trigger_gui says whether the window should be open, while window_active tells that it has
 * finished sliding in and not yet finished sliding out.
 */
#include "town/interaction/scene_interaction_script.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/screen.hpp"
#include "engine/gui/gui.hpp"
#include "engine/hud/hud.hpp"
#include "engine/input/input.hpp"
#include "engine/render/guides.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"
#include "town/interaction/scene_interaction_obj.hpp"

#include <algorithm>
#include <cmath>

namespace town {
namespace {

constexpr float ray_start = 0.3f;
constexpr float ray_length = 300.0f;
constexpr int window_id = 999;
// Shared by the registration, start and stop of the task, which must all use the same name.
constexpr std::string_view picture_task_name = "picture_task";

const std::string& or_empty(const std::optional<std::string>& s) {
  // Static, so the returned reference stays valid after the call.
  static const std::string empty;
  return s ? *s : empty;
}

void set_active_all(const std::vector<engine::ObjectRef>& objects, bool on) {
  for (const engine::ObjectRef& r : objects) {
    if (engine::SceneObject* o = r.get()) o->set_active(on);
  }
}

}  // namespace

void scene_interaction_script::describe(engine::TypeBuilder<scene_interaction_script>& t) {
  using S = scene_interaction_script;
  t.field("InteractingLayers", &S::InteractingLayers)
      .field("not_found", &S::not_found)
      .field("scroll_speed", &S::scroll_speed)
      .field("start_win_pos", &S::start_win_pos)
      .field("end_win_pos", &S::end_win_pos)
      .field("time_taken_for_window_to_appear", &S::time_taken_for_window_to_appear)
      .field("skin_to_use", &S::skin_to_use)
      .field("largeur_fenetre", &S::largeur_fenetre)
      .field("hauteur_fenetre", &S::hauteur_fenetre)
      .field("marge", &S::marge)
      .field("icon_size_x", &S::icon_size_x)
      .field("icon_size_y", &S::icon_size_y)
      .handler<&S::set_icons_state>(msg::set_icons_state)
      .handler<&S::set_triggers_state>(msg::set_triggers_state)
      .task(picture_task_name, &S::picture_task);
}

// Both side margins together, worked out once here: a marge of 1 gives 2.
void scene_interaction_script::on_start() { dual_marge = 2.0f * static_cast<float>(marge); }

void scene_interaction_script::on_update() {
  engine::Camera* camera = engine::Camera::main_camera(world());
  // Cleared before the early return, so icons and title vanish when the camera is gone or the ray
  // finds nothing.
  draw_trigger_icon = false;
  draw_infobox_gui = false;
  if (!camera) return;
  const engine::SceneObject& eye = camera->game_object();
  const engine::Vec3 p = eye.position();
  if (!engine::nearly_equal(previous_pos, p)) {
    // The first movement with the window open restarts the slide clock for the way out and allows
    // rain again, undoing the broadcast made in click. Later movement finds the flag already false
    // and does not restart the slide.
    if (draw_trigger_gui) {
      appear_time = world().time.time;
      world().broadcast(game_object(), msg::allow_rain_change, true);
    }
    draw_trigger_gui = false;
  }
  // No ray while the window is fully in or sliding out. During the slide in it is still cast, so
  // another click can replace the picture.
  if (!window_active) look(p, eye.forward());
  previous_pos = p;
}

void scene_interaction_script::look(engine::Vec3 position, engine::Vec3 forward) {
  engine::PhysicsWorld* physics = world().find_service<engine::PhysicsWorld>();
  if (!physics || !physics->raycast(position + ray_start * forward, forward, ray_length, InteractingLayers, &hit))
    return;
  engine::SceneObject* target = hit.object.get();
  // One ray gives one hit: an object without the component ends the search, even if a point of
  // interest lies behind it.
  const scene_interaction_obj* o = target ? target->get_component<scene_interaction_obj>() : nullptr;
  if (!o) return;
  // Title and icons are copied, so on_gui does not depend on the object still existing when it
  // draws.
  hit_trigger_title = o->titre;
  // The limit itself is in range: with activation_distance 5 a hit at 5 counts and one at 5.1 does
  // not. It governs title and click, while the icons below are shown at any distance the ray
  // reaches.
  if (hit_trigger_title && (o->activation_distance == 0.0f || !(o->activation_distance < hit.distance))) {
    draw_infobox_gui = true;
    hit_trigger_GO_to_show = o->activate_on_lookat;
    if (clicked_in_scene()) click(*o);
  }
  hit_trigger_icon = o->icones;
  draw_trigger_icon = true;
}

// A free pointer over the HUD or a GUI control is clicking that, not the point of interest; a
// pointer held for looking clicks at the crosshair, whatever lies under its hidden position.
bool scene_interaction_script::clicked_in_scene() {
  engine::World& w = world();
  const engine::Input* input = w.find_service<engine::Input>();
  if (!input || !input->mouse_button_down(0)) return false;
  if (input->pointer_captured) return true;
  const engine::Vec2 p = input->mouse_position();
  const engine::Hud* hud = w.find_service<engine::Hud>();
  const engine::Gui* gui = w.find_service<engine::Gui>();
  return !(hud && hud->over_hud(w, p)) && !(gui && gui->covers(p));
}

void scene_interaction_script::click(const scene_interaction_obj& o) {
  if (!o.content.empty()) {
    world().broadcast(game_object(), msg::allow_rain_change, false);
    // Set before the task starts, so that this picture is the fallback and whatever the task
    // writes replaces it.
    hit_trigger_content = not_found;
    draw_trigger_gui = true;
    // One request at a time: the latest click wins and an earlier transfer is dropped unread.
    drop_download();
    start_task(picture_task_name, o.game_object().ref());
    desired_scroll_pos = engine::Vec2(0.0f);
    appear_time = world().time.time;
  }
  set_active_all(o.enable_on_click, true);
  // Runs last, so an object in both lists ends up inactive. Both lists apply even when there is no
  // content and no window opens.
  set_active_all(o.disable_on_click, false);
}

void scene_interaction_script::drop_download() {
  // The task is stopped before the transfer is cancelled, so it cannot wake on the cancelled
  // request.
  stop_task(picture_task_name);
  if (www) {
    if (engine::Downloads* d = world().find_service<engine::Downloads>()) d->cancel(www);
    www.reset();
  }
}

// Chooses the window's picture: without a url it is the content asset, otherwise the downloaded
// texture. On failure, or without a download service, hit_trigger_content keeps the not_found
// picture set by click.
engine::Task scene_interaction_script::picture_task(engine::ObjectRef target) {
  engine::SceneObject* object = target.get();
  const scene_interaction_obj* o = object ? object->get_component<scene_interaction_obj>() : nullptr;
  if (!o) co_return;
  if (o->url.empty()) {
    if (!o->content.empty()) hit_trigger_content = o->content;
    co_return;
  }
  engine::Downloads* downloads = world().find_service<engine::Downloads>();
  if (!downloads) co_return;
  std::shared_ptr<engine::PictureRequest> request = downloads->get_picture(o->url);
  www = request;
  co_await engine::wait_for(*request);
  if (request->ok()) {
    hit_trigger_content = request->texture();
  } else {
    world().log.line(request->error());
  }
  www.reset();
}

void scene_interaction_script::on_gui() {
  engine::Gui* gui = world().find_service<engine::Gui>();
  if (!gui) return;
  gui->set_skin(skin_to_use.empty() ? nullptr : gui->skin(skin_to_use));
  const engine::Screen& screen = world().singleton<engine::Screen>();
  // Called even when there is no title to draw, because it also switches off the object shown for
  // the last look.
  draw_title_box(*gui, screen.width, screen.height);
  draw_window(*gui);
  if (!draw_trigger_icon || !icons_enabled) return;
  for (std::size_t i = 0; i < hit_trigger_icon.size(); ++i) {
    // Icons run in a row to the right of the screen centre: at width 1920 and icon size 64 the
    // first starts at 990 and the second at 1064.
    const int x = (icon_size_x + 10) * static_cast<int>(i) + screen.width / 2 + 30;
    const int y = screen.height / 2 + 23;
    gui->label_texture({static_cast<float>(x), static_cast<float>(y), static_cast<float>(icon_size_x),
                        static_cast<float>(icon_size_y)},
                       hit_trigger_icon[i]);
  }
}

void scene_interaction_script::draw_title_box(engine::Gui& gui, int width, int height) {
  engine::SceneObject* shown = previously_showed_GO_on_lookat.get();
  // Nothing is looked at, or the window has arrived and stopped the ray, so the object switched on
  // for the title goes off again.
  if (!draw_infobox_gui) {
    if (shown) shown->set_active(false);
    previously_showed_GO_on_lookat = {};
    return;
  }
  const std::string& title = or_empty(hit_trigger_title);
  const engine::Vec2 size = gui.calc_size(title, "OpaqueBox");
  gui.box({static_cast<float>(width / 2 + 30), static_cast<float>(height / 2 - 13), size.x + 20.0f, size.y}, title,
          "OpaqueBox");
  if (!shown) {
    if (engine::SceneObject* wanted = hit_trigger_GO_to_show.get()) {
      wanted->set_active(true);
      previously_showed_GO_on_lookat = hit_trigger_GO_to_show;
    }
  } else if (!hit_trigger_GO_to_show.get()) {
    shown->set_active(false);
    previously_showed_GO_on_lookat = {};
  }
}

void scene_interaction_script::draw_window(engine::Gui& gui) {
  // A slide of no length is over at once rather than a division by zero.
  const float span = time_taken_for_window_to_appear;
  // Share of the slide done, from 0 to 1, for either direction: 1.5 seconds into a span of 3 gives
  // 0.5.
  const float t = span > 0.0f ? std::clamp((world().time.time - appear_time) / span, 0.0f, 1.0f) : 1.0f;
  engine::Vec2 from = start_win_pos, to = end_win_pos;
  if (!draw_trigger_gui) {
    // A window closed before it had fully arrived disappears at once; only one that had arrived
    // slides out.
    if (!window_active) return;
    std::swap(from, to);
  }
  // Whole pixels: halfway from -540 to 10 is -265. Arrival is tested below by equality, so the x
  // of both end positions must be a whole number.
  const float x = std::trunc(from.x + (to.x - from.x) * t);
  const float y = std::trunc(from.y + (to.y - from.y) * t);
  const std::string& caption = or_empty(hit_trigger_title);
  gui.window(window_id, {x, y, static_cast<float>(largeur_fenetre), static_cast<float>(hauteur_fenetre)}, caption,
             [&] { window_content(gui); });
  if (draw_trigger_gui && x == end_win_pos.x) window_active = true;
  if (!draw_trigger_gui && x == start_win_pos.x) window_active = false;
}

void scene_interaction_script::window_content(engine::Gui& gui) {
  gui.layout_label(or_empty(hit_trigger_title), "window_title");
  const engine::Input* input = world().find_service<engine::Input>();
  if (input) desired_scroll_pos.y -= input->axis("Mouse ScrollWheel") * scroll_speed;
  int picture_width = 0, picture_height = 0;
  if (!hit_trigger_content.empty()) {
    const auto image = world().singleton<engine::Assets>().texture(hit_trigger_content, world().log);
    picture_width = image->width;
    picture_height = image->height;
  }
  // Height of the picture when scaled to the window's width: 600 by 1000 in a window 540 wide
  // gives 900. The test for zero width avoids a division by zero when no picture is set.
  const float c = picture_width == 0 ? 0.0f : static_cast<float>((largeur_fenetre * picture_height) / picture_width);
  if (desired_scroll_pos.y < 0.0f) desired_scroll_pos.y = 0.0f;
  // Furthest scroll for a tall picture: 900 high in a window of 480 gives 900 - 440 = 460.
  const float lowest = c - static_cast<float>(hauteur_fenetre - 40);
  if (desired_scroll_pos.y > lowest) desired_scroll_pos.y = lowest;
  // Each call closes a tenth of the gap, so a gap of 100 shrinks to 90, then 81; below 1 it snaps
  // to the goal, which easing alone would only creep toward.
  smooth_pos.y += (desired_scroll_pos.y - smooth_pos.y) * 0.1f;
  if (std::fabs(smooth_pos.y - desired_scroll_pos.y) < 1.0f) smooth_pos = desired_scroll_pos;
  const float inner_width = std::trunc(static_cast<float>(largeur_fenetre) - dual_marge);
  const float m = static_cast<float>(marge);
  // With the defaults and marge 1 the view starts at (1, 21) and is 538 wide and 454 high, below
  // the title line.
  const engine::Vec4 view(m, hauteur_titre_fenetre + m, static_cast<float>(largeur_fenetre) - dual_marge,
                          static_cast<float>(hauteur_fenetre) - dual_marge - hauteur_titre_fenetre - 4.0f);
  gui.begin_scroll_view(view, smooth_pos, {0.0f, 0.0f, inner_width, c}, "", "");
  gui.label_texture({0.0f, 0.0f, inner_width, c}, hit_trigger_content);
  gui.end_scroll_view();
}

void scene_interaction_script::on_draw_guides() {
  engine::Camera* camera = engine::Camera::main_camera(world());
  if (!camera) return;
  const engine::Vec3 d = camera->game_object().forward();
  // Uses the same offset as the ray in look, but draws just one forward vector's length of it.
  const engine::Vec3 from = camera->game_object().position() + ray_start * d;
  world().singleton<engine::Guides>().line(from, from + d, {1.0f, 0.0f, 0.0f, 1.0f});
}

}  // namespace town
