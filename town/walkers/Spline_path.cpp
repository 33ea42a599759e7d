/*
 * Places walkers on a cubic curve through a list of handles and steps them along it each frame.
 * on_start hides the templates and create_walkers fills moving_clones_list, either with the first
 * template itself or with copies at random positions. on_update then asks for each walker whether
 * the observer blocks it and, if not, moves it. Curve evaluation goes through one shared cache,
 * moving_clone: precalc_spline_interpolation_factors must run for a position before the
 * parameterless interp and velocity are read, since they answer for whatever position was prepared
 * last.
 */
#include "town/walkers/Spline_path.hpp"

#include "engine/anim/animator.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace town {
namespace {

using engine::Vec3;

// Counts failures in a row: one successful placement sets the count back to 0.
constexpr int max_failed_placements = 30;
// A scene value is outside input: a count beyond this would fill memory with copies.
constexpr int max_walkers_per_path = 10000;
constexpr float ground_ray_length = 100.0f;
// A townsperson's half-width and height, and the room it keeps before the observer.
constexpr float walker_radius = 0.35f;
constexpr float walker_height = 1.8f;
constexpr float observer_room = 1.0f;
const std::string idle_state = "idle";

// Stopped, a walker plays its template's "idle" state when it has one; going on, its first state again.
void walk_or_idle(const engine::SceneObject& walker, bool idle) {
  auto* animator = walker.get_component_in_children<engine::Animator>();
  if (!animator) return;
  // Without a state of that name the animation is left alone, so such a walker stops but goes on
  // playing what it played.
  const bool has_idle = std::any_of(animator->states.begin(), animator->states.end(),
                                    [](const engine::AnimatorState& s) { return s.name == idle_state; });
  if (has_idle) animator->play(idle ? idle_state : animator->default_state);
}

}  // namespace

void spline_handle::describe(engine::RecordFields<spline_handle>& f) {
  f.field("handle", &spline_handle::handle).field("diam", &spline_handle::diam).field("tim", &spline_handle::tim);
}

void path_user_object::describe(engine::RecordFields<path_user_object>& f) {
  f.field("GO", &path_user_object::GO)
      .field("pos_on_path", &path_user_object::pos_on_path)
      .field("previous_current_point", &path_user_object::previous_current_point)
      .field("curve_tangent_and_speed_compensator", &path_user_object::curve_tangent_and_speed_compensator)
      .field("path_user_height", &path_user_object::path_user_height)
      .field("b", &path_user_object::b)
      .field("u", &path_user_object::u)
      .field("uu", &path_user_object::uu)
      .field("uuu", &path_user_object::uuu)
      .field("factor1", &path_user_object::factor1)
      .field("factor2", &path_user_object::factor2)
      .field("factor3", &path_user_object::factor3);
}

void Spline_path::describe(engine::TypeBuilder<Spline_path>& t) {
  t.field("nb_clones_to_spawn", &Spline_path::nb_clones_to_spawn)
      .field("min_clones_dist", &Spline_path::min_clones_dist)
      .field("sqr_max_obj_view_distance", &Spline_path::sqr_max_obj_view_distance)
      .field("handles", &Spline_path::handles)
      .field("handle_start", &Spline_path::handle_start)
      .field("handle_end", &Spline_path::handle_end)
      .field("txt", &Spline_path::txt)
      .field("path_user", &Spline_path::path_user)
      .field("path_user_displacement_from_curve", &Spline_path::path_user_displacement_from_curve)
      .field("moving_clones_list", &Spline_path::moving_clones_list)
      .field("moving_clone", &Spline_path::moving_clone)
      .field("GroundMask", &Spline_path::GroundMask)
      .field("height_scale", &Spline_path::height_scale)
      .field("spline_loop", &Spline_path::spline_loop)
      .field("pingpong", &Spline_path::pingpong)
      .field("follow_spline_tangent", &Spline_path::follow_spline_tangent)
      .field("moving_clone_always_vertical", &Spline_path::moving_clone_always_vertical)
      .field("keep_path_user_on_ground", &Spline_path::keep_path_user_on_ground)
      .field("moving_speed", &Spline_path::moving_speed);
}

// The seven default handles, then the end ones mirrored about their neighbours.
Spline_path::Spline_path() {
  for (const Vec3 h :
       {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 0, 1}, Vec3{2, 0, 3}, Vec3{2, 0, 0}, Vec3{3, 0, 0}, Vec3{4, 0, 0}}) {
    handles.push_back({h, 0.1f, 0.0f});
  }
  const std::size_t n = handles.size();
  // Mirroring gives the curve's ends a natural direction: handle 0 becomes 2 * (1,0,0) - (1,0,1) =
  // (1,0,-1), and the last one 2 * (3,0,0) - (2,0,0) = (4,0,0).
  handles[0].handle = 2.0f * handles[1].handle - handles[2].handle;
  handles[n - 1].handle = 2.0f * handles[n - 2].handle - handles[n - 3].handle;
  handle_start = handles[0].handle;
  handle_end = handles[n - 1].handle;
}

void Spline_path::add_handle(Vec3 v, float wait_value) { handles.push_back({v, 0.1f, wait_value}); }

Vec3 Spline_path::get_handle(int index) const {
  // An index out of range gives the zero vector, which a caller cannot tell from a handle at the
  // origin.
  return index >= 0 && index < get_nb_handles() ? handles[static_cast<std::size_t>(index)].handle : Vec3{0.0f};
}

float Spline_path::get_wait_at_handle(int index) const {
  return index >= 0 && index < get_nb_handles() ? handles[static_cast<std::size_t>(index)].tim : 0.0f;
}

void Spline_path::move_handle(int index, Vec3 v) {
  if (index < 0 || index >= get_nb_handles()) return;
  spline_handle& h = handles[static_cast<std::size_t>(index)];
  // The record is rebuilt with its old diam and tim, so moving a handle keeps its wait.
  h = {v, h.diam, h.tim};
}

void Spline_path::set_wait_at_handle(int index, float t) {
  if (index < 0 || index >= get_nb_handles()) return;
  spline_handle& h = handles[static_cast<std::size_t>(index)];
  h = {h.handle, h.diam, t};
}

// A path keeps at least four handles: one segment and its two outer controls.
void Spline_path::del_handle(int index) {
  // With five handles one may still go; with four the call is ignored, as is an index out of
  // range.
  if (handles.size() < 5 || index < 0 || index >= get_nb_handles()) return;
  handles.erase(handles.begin() + index);
}

int Spline_path::segment_count() const {
  const int n = get_nb_handles();
  // A segment needs four handles in a row. Seven handles give 4 segments on an open path and 5 on
  // a loop, whose last one uses handles 4, 5, 6 and, wrapped round, 0.
  return spline_loop ? n - 2 : n - 3;
}

// A position below 0 (a backward step that overshot the start before the reversal caught it) stays on the first
// segment, where the cubic carries on smoothly past handle 1, rather than indexing before the handles.
void Spline_path::precalc_spline_interpolation_factors(float pos_on_curve) {
  path_user_object& cache = moving_clone;
  const int segments = segment_count();
  const float s = static_cast<float>(segments) * pos_on_curve;
  // With 4 segments, position 0.6 gives s = 2.4, so c = 2 and u = 0.4, between handles 3 and 4.
  // Position 1 gives s = 4, which the upper clamp turns into c = 3 and u = 1, the end of the last
  // segment.
  const int c = std::max(std::min(engine::trunc_to_int(std::floor(s)), segments - 1), 0);
  cache.u = s - static_cast<float>(c);
  cache.uu = cache.u * cache.u;
  cache.uuu = cache.uu * cache.u;
  // The factors depend on the segment alone, so within one segment only the powers of u change. A
  // previous_current_point of -1 matches no segment and forces a rebuild.
  if (c == cache.previous_current_point) return;
  cache.previous_current_point = c;
  const std::size_t n = handles.size();
  // The wrap matters on a loop, where the last segment's fourth point is handle 0.
  const auto point = [&](int k) { return handles[static_cast<std::size_t>(c + k) % n].handle; };
  const Vec3 p0 = point(0), p1 = point(1), p2 = point(2), p3 = point(3);
  cache.b = p1;
  // These are the Catmull-Rom coefficients for the cube, the square and the first power of u,
  // without their common factor of one half, which interp and velocity apply.
  cache.factor1 = -p0 + 3.0f * p1 - 3.0f * p2 + p3;
  cache.factor2 = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
  cache.factor3 = p2 - p0;
}

Vec3 Spline_path::interp() const {
  const path_user_object& c = moving_clone;
  // At u = 0 this gives p1 and at u = 1 the terms add up to p2, so neighbouring segments meet at
  // the handles.
  return 0.5f * (c.factor1 * c.uuu + c.factor2 * c.uu + c.factor3 * c.u + 2.0f * c.b);
}

Vec3 Spline_path::velocity() const {
  const path_user_object& c = moving_clone;
  // The derivative of interp by u, thus per segment and not per unit of pos_on_path. At u = 0 it
  // is half of p2 - p0.
  return 1.5f * c.factor1 * c.uu + c.factor2 * c.u + 0.5f * c.factor3;
}

Vec3 Spline_path::interp(float t) {
  // The check also keeps an empty handle list away from the index wrap, which would divide by
  // zero.
  if (!usable()) return Vec3{0.0f};
  precalc_spline_interpolation_factors(t);
  return interp();
}

Vec3 Spline_path::velocity(float t) {
  if (!usable()) return Vec3{0.0f};
  precalc_spline_interpolation_factors(t);
  return velocity();
}

Vec3 Spline_path::facing(Vec3 tangent) const {
  Vec3 d = go_fwd ? tangent : -tangent;
  // Dropping y keeps the walker upright on slopes. A purely vertical tangent then becomes zero, so
  // code that builds a rotation from the result must test its length first.
  if (moving_clone_always_vertical) d.y = 0.0f;
  return d;
}

void Spline_path::on_start() {
  if (engine::Camera* cam = engine::Camera::main_camera(world())) main_cam.handle = cam->handle();
  observer_.find(world());
  // The templates start hidden, the one that walks itself included; with a main camera,
  // move_object_on_path activates a walker that is within view distance.
  for (const engine::ObjectRef& r : path_user) {
    if (engine::SceneObject* o = r.get()) o->set_active(false);
  }
  if (!usable()) {
    world().log.linef("Spline_path on \"{}\": {} handles, a path needs at least 4; no walker made",
                      game_object().path(), handles.size());
    return;
  }
  create_walkers();
}

void Spline_path::create_walkers() {
  if (nb_clones_to_spawn > max_walkers_per_path) {
    world().log.linef("Spline_path on \"{}\": nb_clones_to_spawn {} is above {}; {} made at most", game_object().path(),
                      nb_clones_to_spawn, max_walkers_per_path, max_walkers_per_path);
    nb_clones_to_spawn = max_walkers_per_path;
  }
  // A single walker is the template itself, set at the start of the path; other counts make
  // copies, and zero or less makes none.
  if (nb_clones_to_spawn == 1) {
    create_path_user(0.0f, false);
    return;
  }
  for (int i = 0, failures = 0; i < nb_clones_to_spawn;) {
    // i moves on only after a success, so a refused position is tried again with a new draw. A
    // template that cannot be copied ends the loop at once, as another draw would not help.
    if (create_path_user(world().random.value(), true)) {
      failures = 0;
      ++i;
    } else if (template_refused_) {
      return;
    } else if (++failures == max_failed_placements) {
      world().log.linef("Clone creation failed.\nNo room for clone No{} and followings on {}", i,
                        engine::printable(game_object().name));
      return;
    }
  }
}

bool Spline_path::create_path_user(float pos_on_path, bool clone_template_GO) {
  engine::SceneObject& self = game_object();
  // Without a template a plain cube is made and kept inactive as the one to use.
  if (path_user.empty()) {
    engine::SceneObject& cube = world().create_object("Cube");
    auto& r = cube.add_component<engine::MeshRenderer>();
    r.mesh = "meshes/cube.obj";
    cube.set_active(false);
    path_user.push_back(cube.ref());
  }
  const Vec3 curve = interp(pos_on_path);
  // The curve is offset by the object's position alone; its rotation and scale play no part.
  const Vec3 p = self.position() + curve;
  for (const path_user_object& w : moving_clones_list) {
    const engine::SceneObject* o = w.GO.get();
    // The spacing is the straight distance to the walkers already made, not the length along the
    // path. With min_clones_dist 1, a walker 0.8 away refuses the place and one exactly 1 away
    // does not.
    if (o && glm::length(o->position() - p) < min_clones_dist) return false;
  }
  path_user_object record;
  record.pos_on_path = pos_on_path;
  // The new record carries previous_current_point = -1, so the velocity call that follows rebuilds
  // the factors for this position.
  moving_clone = record;
  record.curve_tangent_and_speed_compensator = velocity(pos_on_path);
  engine::SceneObject* object = nullptr;
  if (clone_template_GO) {
    const std::size_t count = path_user.size();
    // With 3 templates a draw of 0.7 gives 2.1, so slot 2. A draw of exactly 1 would give 3, past
    // the end, and is held at 2.
    const auto pick = std::min(static_cast<std::size_t>(world().random.value() * static_cast<float>(count)), count - 1);
    if (const engine::SceneObject* t = path_user[pick].get()) {
      object = world().clone_for(self, *t);
      if (!object) {
        template_refused_ = true;
        return false;
      }
      const Vec3 d = facing(record.curve_tangent_and_speed_compensator);
      object->set_position_and_rotation(p + path_user_displacement_from_curve,
                                        glm::dot(d, d) > 0.0f ? engine::look_rotation(d) : object->rotation());
    }
  } else {
    object = path_user.front().get();
  }
  // An empty slot counts as a failed placement, so create_walkers may still draw a filled one on
  // its next try.
  if (!object) {
    world().log.linef("Spline_path on \"{}\": a template slot of path_user is empty; no walker made", self.path());
    return false;
  }
  object->set_parent(&self, true);
  record.GO = object->ref();
  record.path_user_height = model_height(*object);
  object->set_position(p);
  // Copied field by field, because assigning the whole record would throw away the factors just
  // computed for this segment.
  moving_clone.GO = record.GO;
  moving_clone.pos_on_path = record.pos_on_path;
  moving_clone.curve_tangent_and_speed_compensator = record.curve_tangent_and_speed_compensator;
  moving_clone.path_user_height = record.path_user_height;
  moving_clones_list.push_back(record);
  return true;
}

// The mesh's own z extent, not y, as the models are authored.
float Spline_path::model_height(const engine::SceneObject& o) const {
  const auto* r = o.get_component_in_children<engine::MeshRenderer>(true);
  const engine::Mesh* mesh = r ? r->resolved_mesh() : nullptr;
  // The extents are half sizes, hence the doubling. Without a mesh the height is 0 and the ground
  // ray starts at the target itself.
  return mesh ? 2.0f * mesh->bounds.extents.z : 0.0f;
}

void Spline_path::on_update() {
  // waiting_ runs parallel to moving_clones_list by index; new entries start at 0, walking.
  if (waiting_.size() != moving_clones_list.size()) waiting_.resize(moving_clones_list.size(), 0);
  for (std::size_t i = 0; i < moving_clones_list.size(); ++i) {
    path_user_object& w = moving_clones_list[i];
    // A blocked walker skips the whole move, so its path position stands still and it goes on from
    // there.
    if (!waits_for_observer(w, waiting_[i])) move_object_on_path(w);
  }
}

// The way ahead is the one the walker faces since its last step.
bool Spline_path::waits_for_observer(const path_user_object& O, std::uint8_t& waiting) {
  const engine::SceneObject* o = O.GO.get();
  if (!o) return false;
  const bool blocked = observer_.in_the_way({o->position(), walker_radius, walker_height},
                                            facing(O.curve_tangent_and_speed_compensator), observer_room);
  // The animation is switched on a change only; playing the state every frame would keep asking
  // for it anew.
  if (blocked != (waiting != 0)) {
    waiting = blocked ? 1 : 0;
    walk_or_idle(*o, blocked);
  }
  return blocked;
}

void Spline_path::move_object_on_path(path_user_object& O) {
  engine::SceneObject* o = O.GO.get();
  if (!o) return;
  if (const engine::Camera* cam = main_cam.get()) {
    const Vec3 d = o->position() - cam->game_object().position();
    // The limit is a squared distance: the default of 100 means 10 units.
    const bool far = glm::dot(d, d) > sqr_max_obj_view_distance;
    // far equal to active means that the state is wrong: far but shown, or near but hidden. A
    // hidden walker still moves on below.
    if (far == o->active_self()) o->set_active(!far);
  }
  if (spline_loop || !pingpong) {
    go_fwd = true;
    if (O.pos_on_path >= 1.0f) O.pos_on_path = 0.0f;
  } else {
    // A position just past 1 can still be drawn: with 4 segments, 1.01 gives c = 3 and u = 1.04, a
    // little beyond the last segment's end.
    if (O.pos_on_path >= 1.0f && go_fwd) go_fwd = false;
    // Turns once another step of the last size would reach or pass 0: at 0.01 with a step of 0.02
    // it goes forward again.
    if (O.pos_on_path <= moving_step && !go_fwd) go_fwd = true;
  }
  // Must come before velocity and interp, as the cache may still hold another walker's position.
  precalc_spline_interpolation_factors(O.pos_on_path);
  if (follow_spline_tangent) O.curve_tangent_and_speed_compensator = velocity();
  Vec3 target = game_object().position() + path_user_displacement_from_curve + interp();
  if (keep_path_user_on_ground) {
    // A miss leaves the last contact in place: the scene is expected to have ground under every path.
    if (auto* physics = world().find_service<engine::PhysicsWorld>()) {
      // The ray starts one model height above the target, so ground a little higher than the curve
      // is found as well. With a height of 1.8 it reaches 98.2 below the target.
      physics->raycast(target + Vec3{0.0f, O.path_user_height, 0.0f}, Vec3{0.0f, -1.0f, 0.0f}, ground_ray_length,
                       GroundMask, &ground_contact_point);
    }
    // The ground height replaces the whole y, so the displacement's y has to be added again.
    target.y = ground_contact_point.point.y + path_user_displacement_from_curve.y;
  }
  if (follow_spline_tangent) {
    const Vec3 d = facing(O.curve_tangent_and_speed_compensator);
    if (glm::dot(d, d) > 0.0f) {
      o->set_position_and_rotation(target, engine::look_rotation(d));
    } else {
      o->set_position(target);
    }
  } else {
    o->set_position(target);
  }
  // Where handles coincide the tangent vanishes: the walker then steps as if it were of unit length, rather
  // than by an infinite step.
  const float len = glm::length(O.curve_tangent_and_speed_compensator);
  // Dividing by the tangent's length evens out the speed: speed 1, 0.02 seconds and length 2 give
  // a step of 0.01. As the tangent is per segment while the position spans the path, 4 segments
  // turn that into about 0.08 units, so world speed is near moving_speed times the segment count.
  moving_step = moving_speed * world().time.delta_time / (len > 0.0f ? len : 1.0f);
  O.pos_on_path += go_fwd ? moving_step : -moving_step;
}

}  // namespace town
