/*
 * Makes the moving life of two zones: walking townsfolk, a smith, a guard, signs, flags, a
 * windmill and flickering fires. write_town_life_assets writes clips, pictures and materials as
 * files, while put_town_life adds one town_life object to each zone, put together as nested JSON
 * by small helpers. The two halves meet through strings, so clip, material and texture names
 * written by the first have to match those used in the second. Scene paths starting with
 * /town_life/ depend in the same way on the object names given here. The harbour's fires must
 * already be in its zone when put_town_life runs.
 */
#include "townsfolk.hpp"

#include "data_files.hpp"
#include "figures.hpp"
#include "picture.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace content_gen {
namespace {

using Json = nlohmann::json;
struct P {
  float x, y, z;
};

Json arr(P p) { return {p.x, p.y, p.z}; }

// The flame sheet's materials, one for each fire of the harbour.
constexpr int fire_materials = 3;
// `k` counts from 1, so the names run from fire_sheet_1 to fire_sheet_3. Both write_fire_materials
// and fire_sheets add the one before calling.
std::string fire_material(int k) { return "fire_sheet_" + std::to_string(k); }

Json cube(const std::string& name, P pos, P size, const std::string& material) {
  return {{"name", name},
          {"position", arr(pos)},
          {"scale", arr(size)},
          {"components",
           {{{"type", "MeshRenderer"},
             {"mesh", "meshes/cube.obj"},
             {"material_name", material},
             {"cast_shadows", false}}}}};
}

// A figure, feet at its origin, facing +z: its skinned model, made under it, brings the bones the clips
// turn (body, head, arm_l, arm_r, leg_l, leg_r).
Json figure(const std::string& name, Figure f, const std::string& path, Json animation) {
  // The model's components come first and the animation's after them, so `animation` has to be an
  // array of component objects. No position is set here; smithy and guard add one to the result.
  Json components = figure_components(f, path);
  for (Json& c : animation) components.push_back(std::move(c));
  return {{"name", name}, {"components", std::move(components)}};
}

Json keys(std::vector<std::pair<float, P>> k) {
  Json out = Json::array();
  for (const auto& [t, v] : k) out.push_back({t, v.x, v.y, v.z});
  return out;
}

Json rotation_curve(const std::string& path, std::vector<std::pair<float, P>> k) {
  return {{"path", path}, {"rotation", keys(std::move(k))}};
}

// Legs and arms swinging in opposition, one stride a second.
Json walk_clip() {
  const auto swing = [](float a) {
    return std::vector<std::pair<float, P>>{{0, {a, 0, 0}}, {0.5f, {-a, 0, 0}}, {1, {a, 0, 0}}};
  };
  return {{"name", "townsfolk_walk"},
          {"length", 1.0},
          {"loop", true},
          {"curves",
           {rotation_curve("leg_l", swing(24)), rotation_curve("leg_r", swing(-24)),
            rotation_curve("arm_l", swing(-18)), rotation_curve("arm_r", swing(18))}}};
}

// Standing still, legs straight and a slow breath in the arms and head: a walker waits on it for the observer.
Json townsfolk_idle() {
  // The legs hold still and yet have keys, so that the clip itself brings the legs of a walker
  // stopped in mid stride back to zero.
  const std::vector<std::pair<float, P>> straight{{0, {0, 0, 0}}, {3, {0, 0, 0}}};
  return {{"name", "townsfolk_idle"},
          {"length", 3.0},
          {"loop", true},
          {"curves",
           {rotation_curve("leg_l", straight), rotation_curve("leg_r", straight),
            rotation_curve("arm_l", {{0, {0, 0, -3}}, {1.5f, {0, 0, -6}}, {3, {0, 0, -3}}}),
            rotation_curve("arm_r", {{0, {0, 0, 3}}, {1.5f, {0, 0, 6}}, {3, {0, 0, 3}}}),
            rotation_curve("head", {{0, {0, 0, 0}}, {1.5f, {4, 0, 0}}, {3, {0, 0, 0}}})}}};
}

Json soldat_idle() {
  return {{"name", "soldat_idle"},
          {"length", 3.0},
          {"loop", true},
          {"curves",
           {rotation_curve("arm_l", {{0, {0, 0, -4}}, {1.5f, {0, 0, -7}}, {3, {0, 0, -4}}}),
            rotation_curve("arm_r", {{0, {0, 0, 4}}, {1.5f, {0, 0, 7}}, {3, {0, 0, 4}}}),
            rotation_curve("head", {{0, {0, 0, 0}}, {1.5f, {3, 0, 0}}, {3, {0, 0, 0}}})}}};
}

// Looking left and right; added to the idle.
Json soldat_look() {
  // The guard asks for this clip as soldat_action1, not by the function's name. It starts and ends
  // at zero, so adding it to the idle makes no jump at either end.
  return {{"name", "soldat_action1"},
          {"length", 2.4},
          {"loop", false},
          {"curves",
           {rotation_curve("head", {{0, {0, 0, 0}}, {0.6f, {0, -50, 0}}, {1.4f, {0, 50, 0}}, {2.4f, {0, 0, 0}}})}}};
}

// Raising the right arm to the brow.
Json soldat_salute() {
  return {
      {"name", "soldat_action2"},
      {"length", 1.8},
      {"loop", false},
      {"curves",
       {rotation_curve("arm_r", {{0, {0, 0, 0}}, {0.5f, {-150, 0, 25}}, {1.3f, {-150, 0, 25}}, {1.8f, {0, 0, 0}}})}}};
}

// The hammer arm falls on the anvil at 0.45 s; the event there sends the sparks flying.
Json smith_strike() {
  // The arm drops from -130 to -40, rebounds to -50 at 0.6 s and is lifted again by 1.1 s, while
  // the body leans 8 degrees into the blow. The event's time repeats the key's 0.45, so the two
  // have to be changed together.
  return {
      {"name", "smith_strike"},
      {"length", 1.1},
      {"loop", true},
      {"curves",
       {rotation_curve("arm_r", {{0, {-130, 0, 0}}, {0.45f, {-40, 0, 0}}, {0.6f, {-50, 0, 0}}, {1.1f, {-130, 0, 0}}}),
        rotation_curve("body", {{0, {0, 0, 0}}, {0.45f, {8, 0, 0}}, {1.1f, {0, 0, 0}}})}},
      {"events", {{{"time", 0.45}, {"function", "send_msg"}, {"string", "strike"}}}}};
}

// Integer hashing keeps the pictures the same on every machine.
float hash(int x, int y, int seed) {
  // Unsigned arithmetic wraps modulo 2^32 by the language's rules, so overflow here is defined.
  // The low 16 bits divided by 65535 give a value from 0 to 1, both ends included. `seed`
  // separates the uses: 3 for the flame's width, 5 for its flicker.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Clamps before the cast, since the flame's colours can exceed 1. Adding 0.5 rounds to the nearest
// step, so 0.5 becomes 128.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Eight flame frames, four to a row, the first row at the top of the picture; the flame flickers from frame to
// frame. The sheet is drawn additively, so black is clear: a white-yellow core fading through orange to a red
// rim, strong enough to read beside the flame meshes it stands in.
Picture fire_sheet() {
  const int cell = 64, columns = 4, rows = 2, w = cell * columns, h = cell * rows;
  Picture sheet = blank_picture(w, h, 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Frames count from left to right, then down: pixel (70, 80) lies in column 1 of row 1,
      // which is frame 5. fire_sheets repeats the 4 by 2 layout as `columns` and `rows`, and the
      // two must stay equal.
      const int frame = (y / cell) * columns + x / cell;
      const float u = (x % cell + 0.5f) / cell - 0.5f, v = 1.0f - (y % cell + 0.5f) / cell;  // v 0 at the flame's foot
      const float sway = 0.08f * std::sin(frame * 1.7f + v * 6.0f);
      // Narrows from the foot to the tip. The added 0.02 keeps the width above zero at the top, as
      // the next line divides by it. There the sway is scaled by `v`, so the foot stays put while
      // the tip moves.
      const float width = 0.42f * (1.0f - v) * (0.85f + 0.15f * hash(frame, 0, 3)) + 0.02f;
      const float d = std::abs(u - sway * v) / width;
      const float flicker = 0.75f + 0.25f * hash(x / 8, y / 8 + frame * 9, 5);
      const float heat = std::clamp(1.0f - d, 0.0f, 1.0f) * std::clamp(1.2f - v, 0.0f, 1.0f) * flicker;
      std::uint8_t* p = sheet.pixel(x, y);
      // Powers of the heat spread the channels apart. Heat 0.5 gives red 255, green 128 and blue
      // 38, an orange; heat 0.2 gives 122, 20 and 2, the dark red rim. Near 1 all three saturate
      // towards white.
      p[0] = byte(heat * 2.4f), p[1] = byte(heat * heat * 2.0f), p[2] = byte(heat * heat * heat * 1.2f),
      p[3] = byte(heat * 3.0f);
    }
  }
  return sheet;
}

// A soft round spark.
Picture spark() {
  const int s = 16;
  Picture spark = blank_picture(s, s, 4);
  for (int y = 0; y < s; ++y) {
    for (int x = 0; x < s; ++x) {
      const float dx = (x + 0.5f) / s - 0.5f, dy = (y + 0.5f) / s - 0.5f;
      // Falls from 1 at the middle to 0 at half the picture's width; the corners lie further out
      // and would go negative without the clamp. The four middle pixels get about 0.91, so colour
      // 232 and alpha 212, the square making alpha fade sooner.
      const float k = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) * 2.0f, 0.0f, 1.0f);
      std::uint8_t* p = spark.pixel(x, y);
      p[0] = p[1] = p[2] = byte(k), p[3] = byte(k * k);
    }
  }
  return spark;
}

// One material per fire: a sprite sheet steps its material's offset, so fires sharing one would burn in step.
void write_fire_materials(Output& out) {
  for (int k = 0; k < fire_materials; ++k) {
    write_material(
        out, fire_material(k + 1),
        Json{{"shader", "particles"},
             {"colors", {{"_Color", {1, 1, 1, 1}}}},
             {"textures",
              {{"_MainTex", {{"name", "textures/fire_sheet.png"}, {"offset", {0, 0}}, {"scale", {1, 1}}}}}}});
  }
}

Json plain_material(float r, float g, float b) {
  return {{"shader", "standard"}, {"colors", {{"_Color", {r, g, b, 1}}}}};
}

// A townsfolk template: it walks on an animator whose walk starts at a random point, so copies are out of step.
Json walker_template(int i) {
  // `i` is both the number in the name and the Figure value, so the figures numbered 0 to 3 have
  // to be the townsfolk. The path passed on must be where the template ends up in the zone.
  const std::string name = "townsfolk_" + std::to_string(i);
  Json f = figure(name, static_cast<Figure>(i), "/town_life/" + name,
                  {{{"type", "Animator"},
                    {"default_state", "walk"},
                    {"states",
                     {{{"name", "walk"}, {"clip", "townsfolk_walk"}}, {{"name", "idle"}, {"clip", "townsfolk_idle"}}}}},
                   {{"type", "anim_rnd_start"}}});
  f["template"] = true;
  return f;
}

Json handles(const std::vector<P>& points) {
  Json out = Json::array();
  for (const P& p : points) out.push_back({{"handle", arr(p)}});
  return out;
}

// A closed ring: the handle list repeats the ring's last point before it and its first after it, so the looped
// curve ends where it started.
std::vector<P> ring(std::vector<P> points) {
  // Three points A, B, C become C, A, B, C, A. The list must not be empty, as back() and front()
  // need an element.
  std::vector<P> h{points.back()};
  h.insert(h.end(), points.begin(), points.end());
  h.push_back(points.front());
  return h;
}

// Walkers cover about moving_speed x segments units a second.
Json path(const std::string& name, const std::vector<P>& points, bool loop, int walkers, float speed,
          std::vector<std::string> templates) {
  // An open list of n handles counts as n - 3 segments, a ring's as n - 2, which is its number of
  // points before ring() added two. quay_walk has 10 handles and so 7 segments, and its speed of
  // 1.1 is written as about 0.157. The division keeps `speed` in units a second whatever the
  // number of handles. An open path needs at least four, or the divisor is zero or negative.
  const int segments = static_cast<int>(points.size()) - (loop ? 2 : 3);
  Json users = Json::array();
  // Walkers are found by path, so the same town_life object must also hold what templates()
  // returns.
  for (const std::string& t : templates) users.push_back("/town_life/" + t);
  return {{"name", name},
          {"components",
           {{{"type", "Spline_path"},
             {"handles", handles(points)},
             {"spline_loop", loop},
             {"pingpong", !loop},
             {"nb_clones_to_spawn", walkers},
             {"min_clones_dist", 3.0},
             {"moving_speed", speed / segments},
             {"sqr_max_obj_view_distance", 45 * 45},
             {"path_user", users}}}}};
}

Json templates() {
  Json out = Json::array();
  for (int i = 0; i < 4; ++i) out.push_back(walker_template(i));
  return out;
}

// A board hanging from a bracket, swinging about the bracket's line.
Json sign(const std::string& name, P pos, float yaw = 0) {
  // The swing sits on the parent, so bracket and board move together.
  return {{"name", name},
          {"position", arr(pos)},
          {"rotation", {0, yaw, 0}},
          {"components",
           {{{"type", "oscille"},
             {"enable_rotate_Z", true},
             {"amp_rz", 7},
             {"vit_rz", 1.6},
             {"enable_rnd_start_rotz", true}}}},
          {"children",
           {cube("bracket", {0, 0.02f, 0.3f}, {0.05f, 0.05f, 0.7f}, "timber"),
            cube("board", {0, -0.32f, 0.4f}, {0.05f, 0.55f, 0.6f}, "planks")}}};
}

// The cloth object stands at the pole and is what swings. Its mesh is set 0.6 aside, half of its
// 1.2 width, so the flag turns about its edge at the pole and not about its middle.
Json flag(const std::string& name, P pos) {
  return {{"name", name},
          {"position", arr(pos)},
          {"children",
           {cube("pole", {0, 1.2f, 0}, {0.08f, 2.4f, 0.08f}, "timber"),
            {{"name", "cloth"},
             {"position", {0, 2.1, 0}},
             {"components",
              {{{"type", "oscille"},
                {"enable_rotate_Y", true},
                {"amp_ry", 14},
                {"vit_ry", 1.3},
                {"enable_rnd_start_roty", true}}}},
             {"children", {cube("cloth_mesh", {0.6f, 0, 0}, {1.2f, 0.7f, 0.03f}, "flag_cloth")}}}}}};
}

Json solid(Json part) {
  // Works on its own copy of the part and appends to the component list, so the collider sits on
  // the same object as the mesh.
  part["components"].push_back({{"type", "BoxCollider"}});
  return part;
}

Json windmill(P pos) {
  Json blades = Json::array();
  // Blades stand at 0, 90, 180 and 270 degrees about the hub. Each sail is centred 2.4 out and is
  // 4.2 long, so it reaches from 0.3 to 4.5. With the hub at 8.2, the tips pass 3.7 above the
  // mill's base.
  for (int i = 0; i < 4; ++i) {
    blades.push_back({{"name", "blade_" + std::to_string(i)},
                      {"rotation", {0, 0, 90 * i}},
                      {"children", {cube("sail", {0, 2.4f, 0}, {0.9f, 4.2f, 0.05f}, "planks")}}});
  }
  return {{"name", "windmill"},
          {"position", arr(pos)},
          {"children",
           {solid(cube("tower", {0, 4, 0}, {3.6f, 8, 3.6f}, "plaster")),
            cube("cap", {0, 8.6f, 0}, {4, 1.2f, 4}, "tiles"),
            {{"name", "sails"},
             {"position", {0, 8.2, 2.2}},
             {"components", {{{"type", "rotate"}, {"rot_speed_x", 0}, {"rot_speed_y", 0}, {"rot_speed_z", 24}}}},
             {"children", blades}}}}};
}

// Four crossed quads of the flame sheet on each fire, sharing that fire's own material: the fire's one sprite_anim
// steps them together, from a start frame and at a rate of its own, so that no two fires flicker in step.
Json fire_sheets(const Json& fires) {
  Json out = Json::array();
  int n = 0;
  // Fires without children give an empty group. `value` throws on anything but an object, so
  // put_town_life passes an empty object and not null when the zone has no fires.
  for (const Json& f : fires.value("children", Json::array())) {
    // Three fires get a material each; beyond that the names come round again, so fire_materials
    // has to cover the number of fires.
    const std::string material = fire_material(n % fire_materials + 1);
    Json quads = Json::array();
    // Sides 0 and 2 share a plane but face opposite ways, and so do 1 and 3, which gives two
    // crossed planes with a quad towards either side.
    for (int side = 0; side < 4; ++side) {
      Json q = {{"name", "quad_" + std::to_string(side)},
                {"position", {0, 0.8, 0}},
                {"rotation", {0, 90 * side, 0}},
                {"scale", {1.2, 1.6, 1}},
                {"components",
                 {{{"type", "MeshRenderer"},
                   {"mesh", "meshes/sprite.obj"},
                   {"material_name", material},
                   {"cast_shadows", false}}}}};
      // One stepper is enough, as the four quads draw with the same material, and a second would
      // step that material again. The first three fires run at 11, 13 and 15 frames a second from
      // frames 0, 3 and 6.
      if (side == 0) {
        q["components"].push_back({{"type", "sprite_anim"},
                                   {"columns", 4},
                                   {"rows", 2},
                                   {"framesPerSecond", 11 + 2 * (n % 3)},
                                   {"start_index", (3 * n) % 8}});
      }
      quads.push_back(q);
    }
    // The count goes up here, after the material, rate and start frame have used it from zero, so
    // that names begin at 1. Each fire must have a `position`, since reading a missing key through
    // a const Json is undefined.
    out.push_back({{"name", "fire_sheet_" + std::to_string(++n)}, {"position", f["position"]}, {"children", quads}});
  }
  return {{"name", "fire_sheets"}, {"children", out}};
}

Json sparks(const std::string& name, P pos, float speed) {
  return {{"name", name},
          {"position", arr(pos)},
          {"components",
           {{{"type", "ParticleSystem"},
             {"lifetime", 0.7},
             {"lifetime_variation", 0.4},
             {"speed", speed},
             {"speed_variation", 1.5},
             {"spread", 0.9},
             {"start_size", 0.07},
             {"end_size", 0.02},
             {"start_color", {1, 0.8, 0.35, 1}},
             {"end_color", {1, 0.25, 0.05, 0}},
             {"max_particles", 90},
             {"texture", "textures/spark.png"}},
            {{"type", "particle_emit_on_message"}}}}};
}

// The smith strikes the anvil; his clip's event reaches both emitters under the smithy.
Json smithy(P pos) {
  // The path must match the nesting: town_life, smithy, smith. A figure faces +z, so the turn of
  // 90 degrees about y points the smith along +x, from his place at -0.75 towards the anvil at the
  // smithy's origin.
  Json smith = figure("smith", Figure::smith, "/town_life/smithy/smith",
                      {{{"type", "Animation"}, {"clip", "smith_strike"}}, {{"type", "trig_msg_from_anim"}}});
  smith["position"] = {-0.75, 0, 0};
  smith["rotation"] = {0, 90, 0};
  return {{"name", "smithy"},
          {"position", arr(pos)},
          {"children",
           {cube("anvil", {0, 0.3f, 0}, {0.55f, 0.3f, 0.3f}, "guard_steel"),
            cube("block", {0, 0.08f, 0}, {0.4f, 0.16f, 0.4f}, "timber"), smith, sparks("sparks", {0, 0.5f, 0}, 3.2f),
            sparks("sparks_low", {0.1f, 0.48f, 0}, 1.8f)}}};
}

Json guard(P pos, float yaw) {
  // The path is fixed, so it fits one guard in a zone, directly under town_life. The clip names
  // are those inside the JSON of soldat_idle, soldat_look and soldat_salute.
  Json g = figure("guard", Figure::guard, "/town_life/guard",
                  {{{"type", "Animation"}, {"clip", "soldat_idle"}, {"clips", {"soldat_action1", "soldat_action2"}}},
                   {{"type", "human_idle_anim_handler"}, {"clip_run_chance_in_percent", {0, 45, 35}}}});
  g["position"] = arr(pos);
  g["rotation"] = {0, yaw, 0};
  return g;
}

Json harbour_life(const Json& fires) {
  Json parts = templates();
  parts.push_back(path("quay_walk",
                       {{-52, 0, 23.5f},
                        {-40, 0, 23.5f},
                        {-28, 0, 23.3f},
                        {-16, 0, 23.7f},
                        {-4, 0, 23.4f},
                        {8, 0, 23.6f},
                        {20, 0, 23.5f},
                        {32, 0, 23.4f},
                        {40, 0, 23.5f},
                        {52, 0, 23.5f}},
                       false, 6, 1.1f, {"townsfolk_0", "townsfolk_1", "townsfolk_2"}));
  parts.push_back(path("street_round",
                       ring({{-36, 0, 6.8f},
                             {-18, 0, 6.9f},
                             {0, 0, 6.8f},
                             {18, 0, 6.9f},
                             {36, 0, 6.8f},
                             {38, 0, 2.2f},
                             {36, 0, -2.4f},
                             {18, 0, -2.5f},
                             {0, 0, -2.4f},
                             {-18, 0, -2.5f},
                             {-36, 0, -2.4f},
                             {-38, 0, 2.2f}}),
                       true, 8, 1.25f, {"townsfolk_1", "townsfolk_2", "townsfolk_3"}));
  parts.push_back(path("lane_to_gate",
                       {{-0.5f, 0, 6},
                        {-0.5f, 0, 1},
                        {-0.3f, 0, -6},
                        {-0.7f, 0, -13},
                        {-0.5f, 0, -20},
                        {-0.4f, 0, -27},
                        {-0.5f, 0, -33},
                        {-0.5f, 0, -38}},
                       false, 2, 1.0f, {"townsfolk_0", "townsfolk_3"}));
  parts.push_back(sign("sign_inn", {-24.5f, 3.3f, 16.0f}));
  parts.push_back(sign("sign_baker", {6.5f, 3.3f, 16.0f}));
  parts.push_back(sign("sign_chandler", {29.5f, 3.3f, 16.0f}));
  parts.push_back(windmill({52, 0, -24}));
  parts.push_back(fire_sheets(fires));
  parts.push_back(smithy({26, 0, 17.6f}));
  return {{"name", "town_life"}, {"children", parts}};
}

Json town_gate_life() {
  Json parts = templates();
  parts.push_back(
      path("street_walk",
           {{1.4f, 0, 16}, {1.4f, 0, 12}, {1.2f, 0, 4}, {1.6f, 0, -4}, {1.4f, 0, -12}, {1.4f, 0, -20}, {1.4f, 0, -24}},
           false, 3, 1.0f, {"townsfolk_0", "townsfolk_1", "townsfolk_2", "townsfolk_3"}));
  parts.push_back(path("street_walk_west",
                       {{-1.4f, 0, -24},
                        {-1.4f, 0, -20},
                        {-1.6f, 0, -10},
                        {-1.3f, 0, 0},
                        {-1.5f, 0, 10},
                        {-1.4f, 0, 13},
                        {-1.4f, 0, 17}},
                       false, 2, 1.2f, {"townsfolk_1", "townsfolk_3"}));
  parts.push_back(guard({3.3f, 0, -22.6f}, 0));
  parts.push_back(flag("flag_west", {-7, 13, -26}));
  parts.push_back(flag("flag_east", {7, 13, -26}));
  parts.push_back(sign("sign_tavern", {-6.0f, 3.2f, -4.5f}, 90));
  // Has the same name as the harbour's object, because the paths built by walker_template, path
  // and guard begin with it.
  return {{"name", "town_life"}, {"children", parts}};
}

}  // namespace

void write_town_life_assets(Output& out) {
  // Each clip is written under the name it carries inside, so that is the name an Animator or
  // Animation component has to use.
  for (const Json& clip : {walk_clip(), townsfolk_idle(), soldat_idle(), soldat_look(), soldat_salute(), smith_strike()}) {
    write_clip(out, clip["name"].get<std::string>(), clip);
  }
  write_png(out, "textures/fire_sheet.png", fire_sheet());
  write_png(out, "textures/spark.png", spark());
  write_fire_materials(out);
  write_figures(out);
  const std::pair<const char*, Json> cloths[] = {{"guard_steel", plain_material(0.62f, 0.64f, 0.68f)},
                                                 {"flag_cloth", plain_material(0.75f, 0.12f, 0.1f)}};
  for (const auto& [name, m] : cloths) write_material(out, name, m);
}

void put_town_life(ZoneFile& harbour, ZoneFile& town_gate) {
  // The fires are looked up and copied before put changes the harbour, so the pointer from `find`
  // is not used afterwards. A harbour without fires still gets its town life, with an empty
  // fire_sheets group.
  const ZoneFile::Json* fires = harbour.find("/fires");
  harbour.put(harbour_life(fires ? Json(*fires) : Json::object()));
  town_gate.put(town_gate_life());
}

}  // namespace content_gen
