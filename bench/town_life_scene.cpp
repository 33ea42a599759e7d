/*
 * Writes a world as scene text, loads it, adds the walkers in code and steps it frame by frame.
 * The text holds the ground, yards, gulls, cart template and horses; open() loads it, collects the
 * horses by name, builds the walkers' paths, then runs warm-up frames. From then on frame() moves
 * the horses before it steps the world. The clip paths, object names and joint paths in the text
 * must match each other, and horse_centre() ties the loaded positions to those driven later.
 */
#include "bench/town_life_scene.hpp"

#include "engine/anim/animator.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"
#include "town/walkers/Spline_path.hpp"

#include <fmt/format.h>

#include <cmath>

namespace bench_town_life {
namespace {

using engine::Vec3;

// Walkers come in whole paths of this many, so a count should be a multiple of it.
constexpr int walkers_per_path = 50;

// The curve paths name the children that yard() gives each hen. The move clip ends on the pose it
// starts with, so its loop has no jump.
const std::string hen_clips = R"({"type": "Animation", "play_automatically": false, "clips": [
  {"name": "move", "length": 0.6, "loop": true, "curves": [{"path": "leg_l", "rotation": [[0, -25, 0, 0], [0.3, 25, 0, 0], [0.6, -25, 0, 0]]},
                                                         {"path": "leg_r", "rotation": [[0, 25, 0, 0], [0.3, -25, 0, 0], [0.6, 25, 0, 0]]}]},
  {"name": "idle1", "length": 1, "curves": [{"path": "head", "rotation": [[0, 0, 0, 0], [0.5, 50, 0, 0], [1, 0, 0, 0]]}]}]})";

// The single key of glide holds the wing at one angle; both clips address the child named wing in
// gull().
const std::string gull_clips = R"({"type": "Animation", "play_automatically": false, "clips": [
  {"name": "fly", "length": 0.5, "loop": true, "curves": [{"path": "wing", "rotation": [[0, 0, 0, -40], [0.25, 0, 0, 40], [0.5, 0, 0, -40]]}]},
  {"name": "glide", "length": 1, "curves": [{"path": "wing", "rotation": [[0, 0, 0, 5]]}]}]})";

// The joints find their bodies by absolute path, so renaming the cart or a part means changing
// those paths too. The ball joint's anchor, 0.75 ahead of the shafts at z -0.75, falls at z 0,
// exactly where the kinematic _attache sits.
const std::string cart_template =
    R"({"name": "cart", "template": true, "components": [{"type": "attach_cart_to_moving_GO"}], "children": [
  {"name": "body", "position": [0, 0.9, -2.2], "components": [{"type": "BoxCollider", "size": [1.4, 0.5, 1.8]}, {"type": "Rigidbody", "mass": 60}]},
  {"name": "shafts", "position": [0, 0.85, -0.75], "components": [{"type": "BoxCollider", "size": [1.1, 0.1, 1.5]}, {"type": "Rigidbody", "mass": 10},
    {"type": "FixedJoint", "connected_body": "/cart/body"}, {"type": "BallJoint", "connected_body": "/cart/_attache", "anchor": [0, 0, 0.75]}]},
  {"name": "wheel_l", "position": [-0.85, 0.5, -2.2], "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "mass": 10},
    {"type": "HingeJoint", "connected_body": "/cart/body", "axis": [1, 0, 0]}]},
  {"name": "wheel_r", "position": [0.85, 0.5, -2.2], "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "mass": 10},
    {"type": "HingeJoint", "connected_body": "/cart/body", "axis": [1, 0, 0]}]},
  {"name": "_attache", "position": [0, 0.85, 0], "components": [{"type": "SphereCollider", "radius": 0.1}, {"type": "Rigidbody", "is_kinematic": true}]}]})";

std::string at(float x, float y, float z) { return fmt::format("[{:f},{:f},{:f}]", x, y, z); }

// Walls are 1 m high and centred at 0.5, so they stand on the ground box, whose top is at y 0.
std::string wall(float x, float z, float sx, float sz) {
  return R"({"name": "wall", "position": )" + at(x, 0.5f, z) + R"(, "components": [{"type": "BoxCollider", "size": )" +
         at(sx, 1.0f, sz) + "}]}";
}

// A 10 m yard of four walls with five animals in it.
std::string yard(float x, float z, int animals) {
  std::string s = wall(x + 5, z, 0.2f, 10) + "," + wall(x - 5, z, 0.2f, 10) + "," + wall(x, z + 5, 10, 0.2f) + "," +
                  wall(x, z - 5, 10, 0.2f);
  // Five animals start at x offsets -3, -1.5, 0, 1.5 and 3, clear of the walls at 5 either side; a
  // larger number would soon reach the wall.
  for (int i = 0; i < animals; ++i) {
    s += R"(,{"name": "hen", "position": )" + at(x - 3.0f + 1.5f * static_cast<float>(i), 0.3f, z) +
         R"(, "components": [{"type": "CharacterController", "radius": 0.2, "height": 0.5, "step_offset": 0.1},
           {"type": "controle_animal"}, )" +
         hen_clips + R"(], "children": [{"name": "leg_l"}, {"name": "leg_r"}, {"name": "head"}]})";
  }
  return s;
}

// Steps of 0.7 radians put about nine gulls on a turn. Gull 9 stands at 6.3 radians, some 3.4 m
// past gull 0, so later turns fill the gaps rather than stack up.
std::string gull(int i) {
  const float a = 0.7f * static_cast<float>(i);
  return R"({"name": "gull_origin", "tag": "Seagull", "position": )" +
         at(200.0f * std::cos(a), 30, 200.0f * std::sin(a)) +
         R"(, "children": [{"name": "gull", "position": [10, 0, 0], "components": [{"type": "vol_mouette"}, )" +
         gull_clips + R"(], "children": [{"name": "wing"}]}]})";
}

// Rows of 25 centres lie 30 m apart, which leaves 10 m between neighbouring circles of radius 10.
// Horse 27 gets x -340 and z 340.
Vec3 horse_centre(int i) {
  return {-400.0f + 30.0f * static_cast<float>(i % 25), 0.85f, 310.0f + 30.0f * static_cast<float>(i / 25)};
}

// The walkers' rings lie round the camera at the origin, the yards and carts far to the west, the gulls on a
// circle of 200 m: every kind keeps to its own ground.
std::string scene(const Life& life) {
  std::string s =
      R"({"objects": [{"name": "ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [1000, 1, 1000]}]})";
  s += "," + cart_template;
  // Only full yards are made: 7 animals give one yard of five. Yards are 12 m apart, wider than
  // their 10 m sides, so neighbours share no wall.
  for (int y = 0; y < life.animals / 5; ++y) {
    s += ',';
    s += yard(-400.0f + 12.0f * static_cast<float>(y % 60), -300.0f + 12.0f * static_cast<float>(y / 60), 5);
  }
  for (int i = 0; i < life.gulls; ++i) s.append(",").append(gull(i));
  for (int i = 0; i < life.carts; ++i) {
    // This is the point drive() computes at time 0, so the first frame does not yank the horse,
    // and the cart behind it, to another place.
    const Vec3 c = horse_centre(i) - Vec3(0.0f, 0.0f, 10.0f);
    s += R"(,{"name": "horse", "position": )" + at(c.x, c.y, c.z) +
         R"(, "components": [{"type": "cart_creator", "cart_template": "/cart"}]})";
  }
  return s + "]}";
}

std::shared_ptr<engine::AnimationClip> walk_clip() {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "walk";
  clip->length = 1.0f;
  clip->loop = true;
  for (const char* limb : {"leg_l", "leg_r", "arm_l", "arm_r"}) {
    engine::TransformCurve c;
    c.path = limb;
    // The first letter tells legs from arms: legs start at 24 degrees and arms at -18, so they
    // swing against each other. The key at 1.0 repeats the one at 0.0 to close the loop.
    const float a = limb[0] == 'l' ? 24.0f : -18.0f;
    c.rotation = {{0.0f, engine::euler(a, 0, 0)}, {0.5f, engine::euler(-a, 0, 0)}, {1.0f, engine::euler(a, 0, 0)}};
    clip->curves.push_back(std::move(c));
  }
  return clip;
}

// The part names are the paths that walk_clip() animates. The world owns the figure; the caller
// gets a reference only.
engine::SceneObject& figure(engine::World& world, const Walkers& w) {
  engine::SceneObject& root = world.create_object("townsfolk");
  for (const char* part : {"body", "head", "arm_l", "arm_r", "leg_l", "leg_r"}) {
    auto& r = world.create_object(part, &root).add_component<engine::MeshRenderer>();
    r.mesh = "cube";
  }
  if (w.animated) {
    auto& a = root.add_component<engine::Animator>();
    engine::AnimatorState walk;
    walk.name = "walk";
    walk.clip = {"walk", walk_clip()};
    a.states.push_back(std::move(walk));
    a.default_state = "walk";
  }
  return root;
}

// A ring of twelve handles, its ends repeated so that the looped curve closes.
std::vector<town::spline_handle> ring(float radius) {
  std::vector<town::spline_handle> h;
  // Index -1 lands on the same point as 11, and 12 on the same point as 0, which makes 14 handles
  // from twelve places.
  for (int i = -1; i <= 12; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
    h.push_back({{radius * std::cos(a), 0.0f, radius * std::sin(a)}, 0.1f, 0.0f});
  }
  return h;
}

}  // namespace

// Call it once per object and before frame() or world(): horses_, walkers_ and t_ are not reset,
// and world_ is null until then.
bool TownLife::open(const Life& life, std::string& error) {
  // The scene text names component types, so they must be registered before it is loaded.
  town::register_all_types();
  world_ = std::make_unique<engine::World>();
  engine::World& world = *world_;
  world.log.set_stderr(false);
  // A fixed seed starts the world's random numbers alike in each run, so that runs can be
  // compared.
  world.random.seed(7);
  engine::install_services(world, {});
  world.singleton<engine::Assets>().add_mesh("cube", engine::make_cube());
  world.create_object("camera").add_component<engine::Camera>().main = true;
  const engine::SceneLoadResult r = engine::load_scene_text(world, scene(life), "town life bench");
  if (!r.ok) {
    error = r.error;
    return false;
  }
  add_walkers(life.walkers);
  // drive() pairs the horse at index i with horse_centre(i), so this walk has to meet the horses
  // in the order the scene lists them.
  world.for_each_object([&](engine::SceneObject& o) {
    if (o.name == "horse") horses_.push_back(o.ref());
  });
  // Every walker is shown in the first frames, so that the components of every copy have started before the
  // measured frames; then the view distance hides the far ones.
  for (int i = 0; i < 3; ++i) frame();
  world.for_each_object([](engine::SceneObject& o) {
    if (auto* s = o.get_component<town::Spline_path>()) s->sqr_max_obj_view_distance = 45.0f * 45.0f;
  });
  // The animals settle on the ground and every task and scratch list reaches its working size.
  for (int i = 0; i < 300; ++i) frame();
  return true;
}

void TownLife::add_walkers(const Walkers& w) {
  // Whole division drops the remainder: 120 walkers asked for give 2 paths and 100 walkers, and
  // fewer than 50 give none.
  const int paths = w.count / walkers_per_path;
  for (int p = 0; p < paths; ++p) {
    engine::SceneObject& t = figure(*world_, w);
    engine::SceneObject& o = world_->create_object("path_" + std::to_string(p));
    // Paths stand five to a row, 20 m apart, starting at -40 on both axes: path 7 is centred at x
    // 0, z -20.
    o.set_position({static_cast<float>(p % 5) * 20.0f - 40.0f, 0.0f, static_cast<float>(p / 5) * 20.0f - 40.0f});
    auto& s = o.add_component<town::Spline_path>();
    s.handles = ring(20.0f + static_cast<float>(p % 3) * 5.0f);
    s.spline_loop = true;
    s.nb_clones_to_spawn = walkers_per_path;
    s.min_clones_dist = 0.5f;
    s.moving_speed = 1.2f / 12.0f;
    // The limit is a squared distance, here over 31 km, so no walker is hidden while the copies
    // start. open() lowers it to 45 m after three frames.
    s.sqr_max_obj_view_distance = 1e9f;
    s.keep_path_user_on_ground = w.ground_rays;
    s.path_user = {t.ref()};
    walkers_.push_back(o.ref());
  }
}

void TownLife::frame() {
  drive();
  world_->frame(frame_time);
}

// Counts the copies whose own active flag is set, and passes over paths or walkers that no longer
// exist.
int TownLife::visible_walkers() const {
  int n = 0;
  for (const engine::ObjectRef& r : walkers_) {
    const auto* s = r.get() ? r.get()->get_component<town::Spline_path>() : nullptr;
    if (!s) continue;
    for (const town::path_user_object& w : s->moving_clones_list) n += w.GO.get() && w.GO.get()->active_self();
  }
  return n;
}

// The horses drive circles of 10 m at 1.5 m/s.
void TownLife::drive() {
  // 1.5 m/s on a radius of 10 m is 0.15 radians a second, a full circle in about 42 seconds.
  const float a = 0.15f * t_;
  for (std::size_t i = 0; i < horses_.size(); ++i) {
    engine::SceneObject* o = horses_[i].get();
    // A vanished horse is skipped but keeps its index, so the others stay on their own circles.
    if (!o) continue;
    const Vec3 centre = horse_centre(static_cast<int>(i));
    // The yaw follows the direction of travel: at a = 0 the horse moves along +x with yaw 90, and
    // a quarter turn later along +z with yaw 0.
    o->set_position_and_rotation(centre + Vec3(10.0f * std::sin(a), 0.0f, -10.0f * std::cos(a)),
                                 engine::euler(0.0f, 90.0f - glm::degrees(a), 0.0f));
  }
  t_ += frame_time;
}

}  // namespace bench_town_life
