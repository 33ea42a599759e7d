/*
 * Builds the harbour's hens, gulls, horse and cart as JSON objects, together with the clips and
 * cries they use. write_animal_assets writes the clips and then the three cry files, while
 * put_animals builds four top-level groups out of small helpers and hands them to the zone. The
 * two halves meet through names: a clip's curve paths must match child or bone names, components
 * list clips and sounds by file name, and joints find other bodies by absolute path. They also
 * share the round_ constants, which set both the horse's path and its starting place.
 */
#include "animals.hpp"

#include "data_files.hpp"
#include "figures.hpp"
#include "sound_file.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace content_gen {
namespace {

using Json = nlohmann::json;
constexpr float pi = 3.14159265f;

Json v3(float x, float y, float z) { return Json::array({x, y, z}); }

// The components entry is an array holding one renderer, so a caller can push more components onto
// it, as fence() does with its collider.
Json part(const std::string& name, Json pos, Json size, const std::string& material, const std::string& mesh = "cube") {
  return {
      {"name", name},
      {"position", std::move(pos)},
      {"scale", std::move(size)},
      {"components", {{{"type", "MeshRenderer"}, {"mesh", "meshes/" + mesh + ".obj"}, {"material_name", material}}}}};
}

// A limb turning about its top: an empty pivot holding the box below it.
Json limb(const std::string& name, Json pivot, float length, float thickness, const std::string& material) {
  // The box hangs half its length below the pivot: a hen's leg of 0.19 is centred at -0.095 and
  // spans 0 to -0.19. Clips must address the pivot by `name`; turning the `_part` child would spin
  // the box about its own middle instead.
  return {{"name", name},
          {"position", std::move(pivot)},
          {"children",
           Json::array({part(name + "_part", v3(0, -length * 0.5f, 0), v3(thickness, length, thickness), material)})}};
}

// Rotation keys of one child path: [time, x, y, z] in degrees.
Json curve(const std::string& path, std::vector<std::vector<float>> keys) {
  return {{"path", path}, {"rotation", std::move(keys)}};
}

Json clip(const std::string& name, float length, bool loop, Json curves) {
  return {{"name", name}, {"length", length}, {"loop", loop}, {"curves", std::move(curves)}};
}

// The horse's round at the west end of the quay: east along the water, a half turn, west along the
// houses, a half turn, at 1.4 m/s.
constexpr float round_r = 3.1f, round_cz = 20.5f, round_west = -38.0f;

// Position and yaw keys are written in pairs at the same times, so the horse faces along its path.
// The two straights take 19 / 1.4 = 13.6 s each and the two half turns pi * 3.1 / 1.4 = 7.0 s
// each, which gives a clip of about 41 s.
Json horse_round_clip() {
  constexpr float speed = 1.4f, r = round_r, cz = round_cz, west = round_west, east = -19.0f;
  std::vector<std::vector<float>> pos, rot;
  float t = 0.0f;
  // Stamps the current `t`, captured by reference, so the time has to be advanced before the key
  // that ends a stretch is added.
  auto key = [&](float x, float z, float yaw) {
    pos.push_back({t, x, 0.0f, z});
    rot.push_back({t, 0.0f, yaw, 0.0f});
  };
  auto half_turn = [&](float cx, float from) {
    constexpr int steps = 12;
    // Starts at 1 because the key at angle `from` is already there as the end of the straight.
    // Each of the 12 steps turns 15 degrees and takes a twelfth of the arc's time.
    for (int i = 1; i <= steps; ++i) {
      const float a = from + pi * static_cast<float>(i) / steps;
      t += pi * r / steps / speed;
      // At angle 0 the point is (cx, cz + r) with yaw 90, at pi / 2 it is the far side of the
      // bend, and at pi it is (cx, cz - r) with yaw 270.
      key(cx + r * std::sin(a), cz + r * std::cos(a), 90.0f + a * 180.0f / pi);
    }
  };
  key(west, cz + r, 90.0f);
  t += (east - west) / speed;
  key(east, cz + r, 90.0f);
  half_turn(east, 0.0f);
  t += (east - west) / speed;
  key(west, cz - r, 270.0f);
  // Continues from pi, so the yaw climbs from 270 to 450 rather than dropping back to 90. The last
  // key has the same place and heading as the first, which closes the loop without a jump.
  half_turn(west, pi);
  return {{"name", "horse_round"},
          {"length", t},
          {"loop", true},
          {"curves", {{{"path", ""}, {"position", pos}, {"rotation", rot}}}}};
}

// Clip files are named after their figure; the states they make take the names the components play.
void write_clips(Output& out) {
  // The legs swing in opposition while the head bobs twice, at 0.125 and 0.375 s. First and last
  // keys are equal, so the loop has no jerk where it restarts.
  write_clip(
      out, "hen_move",
      clip("move", 0.5f, true,
           {curve("leg_l", {{0, -30, 0, 0}, {0.25f, 30, 0, 0}, {0.5f, -30, 0, 0}}),
            curve("leg_r", {{0, 30, 0, 0}, {0.25f, -30, 0, 0}, {0.5f, 30, 0, 0}}),
            curve("head", {{0, 0, 0, 0}, {0.125f, 12, 0, 0}, {0.25f, 0, 0, 0}, {0.375f, 12, 0, 0}, {0.5f, 0, 0, 0}})}));
  // The idle clips do not loop, and they begin and end with the head at zero so that they join
  // onto a resting pose. Json::array is spelled out because bare braces round a single Json value
  // may be taken as that value itself instead of a list of one.
  write_clip(
      out, "hen_peck",
      clip("idle1", 1.2f, false,
           Json::array({curve(
               "head", {{0, 0, 0, 0}, {0.3f, 55, 0, 0}, {0.5f, 40, 0, 0}, {0.7f, 55, 0, 0}, {1.2f, 0, 0, 0}})})));
  write_clip(out, "hen_look",
             clip("idle2", 1.6f, false,
                  Json::array({curve("head", {{0, 0, 0, 0}, {0.4f, 0, 45, 0}, {1.0f, 0, -45, 0}, {1.6f, 0, 0, 0}})})));
  write_clip(out, "gull_fly",
             clip("fly", 0.6f, true,
                  {curve("wing_l", {{0, 0, 0, -35}, {0.3f, 0, 0, 35}, {0.6f, 0, 0, -35}}),
                   curve("wing_r", {{0, 0, 0, 35}, {0.3f, 0, 0, -35}, {0.6f, 0, 0, 35}})}));
  // One key per wing holds a fixed pose; the opposite signs mirror left and right.
  write_clip(out, "gull_glide",
             clip("glide", 1.0f, false, {curve("wing_l", {{0, 0, 0, 6}}), curve("wing_r", {{0, 0, 0, -6}})}));
  // The legs move in diagonal pairs, front left with back right, and the neck nods once for each
  // half of the stride. These paths are the bone names of horse_bones in figures.cpp.
  write_clip(out, "horse_walk",
             clip("walk", 1.0f, true,
                  {curve("leg_fl", {{0, -25, 0, 0}, {0.5f, 25, 0, 0}, {1, -25, 0, 0}}),
                   curve("leg_br", {{0, -25, 0, 0}, {0.5f, 25, 0, 0}, {1, -25, 0, 0}}),
                   curve("leg_fr", {{0, 25, 0, 0}, {0.5f, -25, 0, 0}, {1, 25, 0, 0}}),
                   curve("leg_bl", {{0, 25, 0, 0}, {0.5f, -25, 0, 0}, {1, 25, 0, 0}}),
                   curve("neck", {{0, 0, 0, 0}, {0.25f, 6, 0, 0}, {0.5f, 0, 0, 0}, {0.75f, 6, 0, 0}, {1, 0, 0, 0}})}));
  write_clip(out, "horse_round", horse_round_clip());
}

// `i` names the hen and picks its coat, so it must not be negative. The yard counts from 1 to 4,
// which gives the coats at 1, 2, 3 and 0: four hens, four different coats.
Json hen(int i, float x, float z, float yaw) {
  const char* coats[] = {"plaster_ochre", "plaster", "timber", "plaster_rose"};
  const std::string coat = coats[i % 4];
  // The box is a child beside beak and comb under an unscaled "head" pivot. Were the pivot itself
  // scaled, the beak and comb would be squashed with it; as it is, one head curve turns all three.
  Json head = part("head_part", v3(0, 0, 0), v3(0.13f, 0.15f, 0.15f), coat);
  return {{"name", "hen_" + std::to_string(i)},
          {"position", v3(x, 0.3f, z)},
          {"rotation", v3(0, yaw, 0)},
          {"layer", 9},
          {"components",
           {{{"type", "CharacterController"},
             {"radius", 0.18f},
             {"height", 0.5f},
             {"center", v3(0, 0.25f, 0)},
             {"step_offset", 0.1f},
             {"skin_width", 0.02f}},
            {{"type", "controle_animal"},
             {"max_vitesse_animal", 0.9f},
             {"min_vitesse_animal", 0.25f},
             {"move_anim_factor", 0.6f},
             {"tendance_au_mvt", 0.35f}},
            {{"type", "Animation"}, {"play_automatically", false}, {"clips", {"hen_move", "hen_peck", "hen_look"}}}}},
          {"children",
           {part("body", v3(0, 0.3f, 0), v3(0.28f, 0.24f, 0.38f), coat),
            part("tail", v3(0, 0.4f, -0.2f), v3(0.16f, 0.16f, 0.08f), coat),
            {{"name", "head"},
             {"position", v3(0, 0.45f, 0.19f)},
             {"children",
              {head, part("beak", v3(0, -0.01f, 0.1f), v3(0.04f, 0.04f, 0.06f), "plaster_ochre"),
               part("comb", v3(0, 0.09f, 0.02f), v3(0.03f, 0.05f, 0.08f), "brick")}}},
            limb("leg_l", v3(-0.07f, 0.19f, 0), 0.19f, 0.03f, "plaster_ochre"),
            limb("leg_r", v3(0.07f, 0.19f, 0), 0.19f, 0.03f, "plaster_ochre")}}};
}

// A height of 0.6 centred at y = 0.3 stands the fence on y = 0.
Json fence(const std::string& name, float x, float z, float sx, float sz) {
  Json o = part(name, v3(x, 0.3f, z), v3(sx, 0.6f, sz), "planks");
  o["components"].push_back({{"type", "BoxCollider"}});
  return o;
}

// A fenced yard between the east houses and the quay.
Json hen_yard() {
  // The fences derive from these four bounds: the south one is centred at x = 24 and 8 m long, the
  // west one at z = 17.8 and 3.6 m long. The hens' spots below are plain numbers, so moving the
  // yard means moving them too.
  constexpr float x0 = 20.0f, x1 = 28.0f, z0 = 16.0f, z1 = 19.6f;
  Json children = {
      fence("fence_s", (x0 + x1) / 2, z0, x1 - x0, 0.08f), fence("fence_n", (x0 + x1) / 2, z1, x1 - x0, 0.08f),
      fence("fence_w", x0, (z0 + z1) / 2, 0.08f, z1 - z0), fence("fence_e", x1, (z0 + z1) / 2, 0.08f, z1 - z0)};
  const float spots[][3] = {{21.5f, 17.0f, 40}, {23.5f, 18.5f, 200}, {25.5f, 17.2f, 300}, {27.0f, 18.6f, 120}};
  int i = 0;
  for (const auto& s : spots) children.push_back(hen(++i, s[0], s[1], s[2]));
  return {{"name", "hen_yard"}, {"children", children}};
}

// The outer object marks the centre and carries the tag; the bird is its child, 12 m off along x,
// and carries the behaviour and the clips.
Json gull(int i, float x, float y, float z) {
  const std::string n = std::to_string(i);
  // The wing is 0.64 long and centred 0.32 out from its pivot, so its inner edge lies on the pivot
  // and it flaps from the shoulder. The pivot at 0.08 is just inside the body's half width of
  // 0.085, which leaves no gap.
  Json wing_l = {
      {"name", "wing_l"},
      {"position", v3(-0.08f, 0.04f, 0)},
      {"children", Json::array({part("wing_l_part", v3(-0.32f, 0, 0), v3(0.64f, 0.025f, 0.24f), "plaster")})}};
  Json wing_r = {
      {"name", "wing_r"},
      {"position", v3(0.08f, 0.04f, 0)},
      {"children", Json::array({part("wing_r_part", v3(0.32f, 0, 0), v3(0.64f, 0.025f, 0.24f), "plaster")})}};
  Json bird = {{"name", "gull_" + n},
               {"position", v3(12, 0, 0)},
               {"components",
                {{{"type", "vol_mouette"}, {"sounds", {"gull_cry_1", "gull_cry_2", "gull_cry_3"}}},
                 {{"type", "Animation"}, {"play_automatically", false}, {"clips", {"gull_fly", "gull_glide"}}}}},
               {"children",
                {part("body", v3(0, 0, 0), v3(0.17f, 0.15f, 0.5f), "plaster"),
                 part("head", v3(0, 0.06f, 0.3f), v3(0.11f, 0.11f, 0.13f), "plaster"),
                 part("beak", v3(0, 0.05f, 0.39f), v3(0.03f, 0.03f, 0.08f), "plaster_ochre"),
                 part("tail", v3(0, 0.01f, -0.3f), v3(0.14f, 0.02f, 0.14f), "stone"), wing_l, wing_r}}};
  return {
      {"name", "gull_origin_" + n}, {"tag", "Seagull"}, {"position", v3(x, y, z)}, {"children", Json::array({bird})}};
}

Json gulls() {
  const float origins[][3] = {{-20, 24, 45}, {10, 28, 55}, {35, 22, 42}, {-45, 26, 60}, {0, 32, 85}, {25, 26, 70}};
  Json children = Json::array();
  int i = 0;
  for (const auto& o : origins) children.push_back(gull(++i, o[0], o[1], o[2]));
  return {{"name", "gulls"}, {"children", children}};
}

// `joints` must be an array, empty for a body without joints: iterating over a single joint object
// would push its separate values as components. The visuals are child parts without colliders, so
// `collider` alone gives the body its shape.
Json body(const std::string& name, Json pos, Json collider, Json joints, float mass, Json visuals) {
  Json components = {std::move(collider), {{"type", "Rigidbody"}, {"mass", mass}}};
  for (Json& j : joints) components.push_back(std::move(j));
  return {{"name", name},
          {"layer", 10},
          {"position", std::move(pos)},
          {"components", components},
          {"children", std::move(visuals)}};
}

Json wheel(const std::string& name, float x) {
  // The cylinder stands on its base along y: turned onto x and centred on the axle.
  Json rim = part(name + "_rim", v3(0.06f, 0, 0), v3(0.8f, 0.12f, 0.8f), "timber", "cylinder");
  rim["rotation"] = v3(0, 0, 90);
  // The axle's height equals the sphere's radius, so the wheel just touches y = 0, and the radius
  // is half the rim's 0.8 width. The hinge names the cart's box by absolute path, so renaming
  // either object breaks the link.
  return body(name, v3(x, 0.4f, -2.2f), {{"type", "SphereCollider"}, {"radius", 0.4f}},
              {{{"type", "HingeJoint"}, {"connected_body", "/cart_template/caisse"}, {"axis", v3(1, 0, 0)}}}, 10.0f,
              Json::array({rim}));
}

// The cart: a box body, shafts fixed to it, two wheels on hinges, and the hitch at the shafts' front
// end, a kinematic body that the cart's link pins to the horse. Its bodies stay below 1 m: the sea's
// audio zone is a flat trigger at that height over the quay, and it hears every body that crosses it.
Json cart_template() {
  // The collider reaches 0.65 + 0.15 = 0.8 m, and the tallest visual, the load, reaches 0.65 +
  // 0.12 + 0.2 = 0.97 m, both under the 1 m limit. Raising any of these needs the sum checked
  // again.
  Json caisse = body("caisse", v3(0, 0.65f, -2.2f), {{"type", "BoxCollider"}, {"size", v3(1.4f, 0.3f, 1.8f)}},
                     Json::array(), 60.0f,
                     {part("floor", v3(0, -0.11f, 0), v3(1.4f, 0.08f, 1.8f), "planks"),
                      part("side_l", v3(-0.67f, 0.1f, 0), v3(0.06f, 0.4f, 1.8f), "planks"),
                      part("side_r", v3(0.67f, 0.1f, 0), v3(0.06f, 0.4f, 1.8f), "planks"),
                      part("back", v3(0, 0.1f, -0.87f), v3(1.4f, 0.4f, 0.06f), "planks"),
                      part("load", v3(0.1f, 0.12f, -0.2f), v3(0.7f, 0.4f, 0.7f), "plaster_ochre")});
  // The shafts run from z = -1.5 to 0 and overlap the box, whose front is at -1.3. The ball
  // joint's anchor, 0.75 ahead of their centre, falls at z = 0, exactly where the hitch stands.
  Json shafts =
      body("brancards", v3(0, 0.6f, -0.75f), {{"type", "BoxCollider"}, {"size", v3(1.1f, 0.08f, 1.5f)}},
           {{{"type", "FixedJoint"}, {"connected_body", "/cart_template/caisse"}},
            {{"type", "BallJoint"}, {"connected_body", "/cart_template/_attache"}, {"anchor", v3(0, 0, 0.75f)}}},
           10.0f,
           {part("shaft_l", v3(-0.5f, 0, 0), v3(0.08f, 0.08f, 1.5f), "timber"),
            part("shaft_r", v3(0.5f, 0, 0), v3(0.08f, 0.08f, 1.5f), "timber"),
            part("bar", v3(0, 0, 0.7f), v3(1.0f, 0.06f, 0.06f), "timber")});
  Json hitch = {{"name", "_attache"},
                {"layer", 10},
                {"position", v3(0, 0.6f, 0)},
                {"components",
                 {{{"type", "SphereCollider"}, {"radius", 0.1f}}, {{"type", "Rigidbody"}, {"is_kinematic", true}}}}};
  return {{"name", "cart_template"},
          {"template", true},
          {"components", {{{"type", "attach_cart_to_moving_GO"}}}},
          {"children", {caisse, shafts, wheel("roue_g", -0.85f), wheel("roue_d", 0.85f), hitch}}};
}

// The horse's origin is its chest, where the shafts meet it; its figure stands ahead of it.
Json horse() {
  // The path handed over must spell out the names given to the two objects below, because the
  // level of detail finds its meshes by it. The outer object plays the round and the inner one the
  // walk, so the steps ride on top of the travel.
  Json components = figure_components(Figure::horse, "/horse_round/horse");
  components.push_back({{"type", "cart_creator"}, {"cart_template", "/cart_template"}});
  components.push_back({{"type", "Animation"}, {"clip", "horse_walk"}});
  // The 0.6 m lift puts the chest at the hitch's height and the model's hooves, which end at -0.6,
  // on the ground.
  Json horse = {{"name", "horse"}, {"position", v3(0, 0.6f, 0)}, {"components", components}};
  // It stands where its round begins, so that the cart made before the clip's first frame is not left behind.
  return {{"name", "horse_round"},
          {"position", v3(round_west, 0, round_cz + round_r)},
          {"rotation", v3(0, 90, 0)},
          {"components", {{{"type", "Animation"}, {"clip", "horse_round"}}}},
          {"children", Json::array({horse})}};
}

constexpr int rate = sample_rate;

// A gull's call: a few falling, nasal yelps.
Samples cry(std::mt19937& rng, int yelps, float pitch) {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // Three yelps give 0.25 + 0.9 = 1.15 s. Yelps start 0.3 s apart and last at most 0.27 s, so they
  // never overlap.
  Samples s(static_cast<std::size_t>(rate * (0.25f + 0.3f * yelps)), 0.0f);
  for (int y = 0; y < yelps; ++y) {
    const auto start = static_cast<std::size_t>(rate * (0.05f + 0.3f * y));
    const auto len = static_cast<std::size_t>(rate * (0.22f + 0.05f * u(rng)));
    const float base = pitch * (1.0f + 0.08f * u(rng));
    float phase = 0.0f;
    for (std::size_t i = 0; i < len && start + i < s.size(); ++i) {
      const float x = static_cast<float>(i) / static_cast<float>(len);
      // The pitch falls from 1.25 to 0.8 of the base over a yelp. The phase is summed sample by
      // sample because the frequency changes; computing it from time times frequency would bend
      // the pitch wrongly.
      phase += 2.0f * pi * base * (1.25f - 0.45f * x) / rate;
      // Zero at both ends, so a yelp starts and stops without a click. The square root moves the
      // sine's peak to a quarter of the length, giving a fast attack and a long fall.
      const float env = std::sin(pi * std::sqrt(x)) * (1.0f - 0.3f * x);
      s[start + i] += env * (std::sin(phase) + 0.45f * std::sin(2.0f * phase) + 0.25f * std::sin(3.0f * phase));
    }
  }
  // Starting just above zero keeps the division below defined for a silent buffer. The loudest
  // sample ends at 0.7 of full scale.
  float m = 1e-6f;
  for (float v : s) m = std::max(m, std::abs(v));
  for (float& v : s) v *= 0.7f / m;
  return s;
}

}  // namespace

void write_animal_assets(Output& out) {
  write_clips(out);
  // One seeded generator runs through the three cries, so reordering them or changing a count of
  // yelps alters the cries that follow.
  std::mt19937 rng(77);
  write_sound(out, "sounds/gull_cry_1.wav", cry(rng, 3, 1500.0f), SoundFormat::wav);
  write_sound(out, "sounds/gull_cry_2.wav", cry(rng, 2, 1750.0f), SoundFormat::wav);
  write_sound(out, "sounds/gull_cry_3.wav", cry(rng, 4, 1300.0f), SoundFormat::wav);
}

void put_animals(ZoneFile& harbour) {
  // An initializer list's elements are const, so the loop takes a copy of each in order to have
  // something to move from.
  for (Json part : {hen_yard(), gulls(), cart_template(), horse()}) harbour.put(std::move(part));
}

}  // namespace content_gen
