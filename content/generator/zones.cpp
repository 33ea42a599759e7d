#include "zones.hpp"

#include "signs.hpp"
#include "toons.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace content_gen {
namespace {

using Json = nlohmann::json;
struct V {
  float x, y, z;
};

Json shape(const std::string& name, V pos, V size, const std::string& mesh, const std::string& material) {
  return {
      {"name", name},
      {"position", {pos.x, pos.y, pos.z}},
      {"scale", {size.x, size.y, size.z}},
      {"components", {{{"type", "MeshRenderer"}, {"mesh", "meshes/" + mesh + ".obj"}, {"material_name", material}}}}};
}

Json box(const std::string& name, V pos, V size, const std::string& material) {
  return shape(name, pos, size, "cube", material);
}

// A box the observer cannot walk through.
Json wall(const std::string& name, V pos, V size, const std::string& material) {
  Json o = box(name, pos, size, material);
  o["components"].push_back({{"type", "BoxCollider"}});
  return o;
}

// Six significant digits, as %g writes them: the templates' mesh names carry their sizes (house_8x7x5.5_framed_l).
std::string number(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

Json merged(BuiltMeshes& meshes, const std::string& name, const std::string& mesh, std::vector<Block> blocks,
            const std::string& material) {
  meshes[mesh] = std::move(blocks);
  return shape(name, {0, 0, 0}, {1, 1, 1}, "built/" + mesh, material);
}

Json group(const std::string& name, V pos, float yaw, Json children) {
  return {{"name", name},
          {"position", {pos.x, pos.y, pos.z}},
          {"rotation", {0, yaw, 0}},
          {"children", std::move(children)}};
}

// The timber and the glass of a building's windows and framing, merged into a mesh each.
struct Fittings {
  std::vector<Block> timber, glass, stone, planks, brick;
};

// A window on a wall at x (across: the wall's plane is x = const) or z: glass in a timber frame with a sill.
void add_window(Fittings& f, float x, float y, float z, bool across) {
  const float out = 0.06f;
  const float sx = across ? (x > 0 ? out : -out) : 0.0f, sz = across ? 0.0f : (z > 0 ? out : -out);
  f.timber.push_back(across ? Block{x + sx * 0.5f, y, z, 0.04f, 1.4f, 1.1f}
                            : Block{x, y, z + sz * 0.5f, 1.1f, 1.4f, 0.04f});
  f.glass.push_back(across ? Block{x + sx, y, z, 0.05f, 1.2f, 0.9f} : Block{x, y, z + sz, 0.9f, 1.2f, 0.05f});
  f.timber.push_back(across ? Block{x + sx * 1.5f, y - 0.72f, z, 0.25f, 0.1f, 1.2f}
                            : Block{x, y - 0.72f, z + sz * 1.5f, 1.2f, 0.1f, 0.25f});
}

// Small parts cast no shadow: every shadow pass would draw them again for a few texels.
void add_fittings(Json& parts, BuiltMeshes& meshes, const std::string& key, Fittings f) {
  const std::pair<const char*, std::vector<Block>*> sets[] = {
      {"glass", &f.glass}, {"timber", &f.timber}, {"stone", &f.stone}, {"planks", &f.planks}, {"brick", &f.brick}};
  for (const auto& [material, blocks] : sets) {
    if (blocks->empty()) continue;
    Json part = merged(meshes, std::string("fittings_") + material, key + "_" + material, std::move(*blocks), material);
    part["components"][0]["cast_shadows"] = false;
    parts.push_back(std::move(part));
  }
}

struct HouseStyle {
  float width, depth, height;
  const char* plaster;
  bool timbered;
  bool chimney_left;
};

// Walls, a door at the front (local -z) and one at the back, windows on two storeys all round, eaves and a
// chimney; timber framing on the front and back of some.
Json house(BuiltMeshes& meshes, const std::string& name, V pos, float yaw, const HouseStyle& s) {
  const float w = s.width, d = s.depth, h = s.height, hw = w * 0.5f, hd = d * 0.5f;
  Json parts = Json::array();
  Fittings f;
  Json walls = wall("walls", {0, h * 0.5f, 0}, {w, h, d}, s.plaster);
  parts.push_back(walls);
  f.stone.push_back({0, 0.3f, 0, w + 0.1f, 0.6f, d + 0.1f});
  for (const float side : {-1.0f, 1.0f}) {
    const std::string tag = side < 0 ? "front" : "back";
    const float z = side * hd;
    // The front door is an object of its own, so that a door opener can swing it.
    if (side < 0) {
      parts.push_back(box("door", {0, 1.1f, z - 0.06f}, {1.2f, 2.2f, 0.12f}, "planks"));
    } else {
      f.planks.push_back({0, 1.1f, z + 0.06f, 1.2f, 2.2f, 0.12f});
    }
    f.stone.push_back({0, 2.3f, z + side * 0.08f, 1.6f, 0.25f, 0.16f});
    const int columns = w > 8.5f ? 4 : 3;
    for (int i = 0; i < columns; ++i) {
      const float x = -hw + w * (i + 0.5f) / columns;
      add_window(f, x, h - 1.6f, z, false);
      if (std::abs(x) > 1.2f) add_window(f, x, 1.6f, z, false);
    }
    if (s.timbered) {
      const float zt = z + side * 0.04f;
      for (const float y : {h * 0.5f + 0.2f, h - 0.1f}) f.timber.push_back({0, y, zt, w, 0.22f, 0.08f});
      for (int i = 0; i <= columns; ++i)
        f.timber.push_back({-hw + w * i / columns, h * 0.75f + 0.05f, zt, 0.2f, h * 0.5f - 0.3f, 0.08f});
    }
  }
  for (const float side : {-1.0f, 1.0f}) {
    for (int i = 0; i < 2; ++i) add_window(f, side * hw, h - 1.6f, (i - 0.5f) * d * 0.5f, true);
  }
  const std::string key = "house_" + number(w) + "x" + number(d) + "x" + number(h) + (s.timbered ? "_framed" : "") +
                          (s.chimney_left ? "_l" : "_r");
  const float cx = (s.chimney_left ? -1.0f : 1.0f) * hw * 0.5f;
  f.brick.push_back({cx, h + 2.2f, hd * 0.3f, 0.8f, 2.6f, 0.8f});
  f.stone.push_back({cx, h + 3.55f, hd * 0.3f, 1.0f, 0.15f, 1.0f});
  add_fittings(parts, meshes, key, std::move(f));
  parts.push_back(shape("roof", {0, h, 0}, {w + 1.2f, 2.8f, d + 1.0f}, "roof", "tiles"));
  return group(name, pos, yaw, parts);
}

// A hall of stone with tall windows and a square bell tower at its west end.
Json church(V pos, float yaw) {
  Json parts = Json::array();
  parts.push_back(wall("nave", {0, 5, 0}, {10, 10, 20}, "stone"));
  parts.push_back(shape("nave_roof", {0, 10, 0}, {11, 5, 21}, "roof", "tiles"));
  for (int i = 0; i < 4; ++i) {
    for (const float side : {-1.0f, 1.0f}) {
      const float z = -6.0f + 4.0f * i;
      parts.push_back(box("window_" + std::to_string(i) + (side < 0 ? "_l" : "_r"), {side * 5.05f, 5.5f, z},
                          {0.1f, 4.0f, 1.4f}, "glass"));
    }
  }
  parts.push_back(box("portal", {0, 2, -10.06f}, {2.4f, 4, 0.12f}, "planks"));
  parts.push_back(box("portal_arch", {0, 4.3f, -10.1f}, {3.2f, 0.6f, 0.2f}, "stone"));
  parts.push_back(wall("bell_tower", {0, 11, -13}, {6, 22, 6}, "stone"));
  for (const float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
    Json opening = box("belfry_" + std::to_string(int(a)), {0, 19, 0}, {1.4f, 2.6f, 6.1f}, "glass");
    parts.push_back(group("belfry_side_" + std::to_string(int(a)), {0, 0, -13}, a, Json::array({opening})));
  }
  parts.push_back(shape("spire", {0, 22, -13}, {8.5f, 6, 8.5f}, "tower", "tiles"));
  return group("church", pos, yaw, parts);
}

// A stretch of town wall along x with a gate house over a passage at x = 0: two round towers flank it. The
// passage is `passage` wide and lies on the zoning trigger.
Json town_wall(BuiltMeshes& meshes, V pos, float yaw, float half_length) {
  const float passage = 4.0f, height = 7.0f, thick = 1.6f;
  Json parts = Json::array();
  const float gate_half = passage * 0.5f + 2.5f;
  const float run = half_length - gate_half;
  for (const float side : {-1.0f, 1.0f}) {
    const std::string tag = side < 0 ? "west" : "east";
    parts.push_back(
        wall(tag + "_wall", {side * (gate_half + run * 0.5f), height * 0.5f, 0}, {run, height, thick}, "stone"));
    std::vector<Block> merlons;
    for (int i = 0; i < static_cast<int>(run / 2.0f); ++i)
      merlons.push_back({side * (gate_half + 1.0f + 2.0f * i), height + 0.5f, 0, 1.0f, 1.0f, thick});
    const std::string key = "wall_" + number(half_length) + "_" + tag + "_merlons";
    parts.push_back(merged(meshes, tag + "_merlons", key, std::move(merlons), "stone"));
    parts.push_back(wall(tag + "_gate_pier", {side * (passage * 0.5f + 1.25f), 5, 0}, {2.5f, 10, 5}, "stone"));
    Json tower = shape(tag + "_tower", {side * (gate_half + 2.5f), 0, 0}, {6, 13, 6}, "tower", "stone");
    tower["components"].push_back({{"type", "BoxCollider"}, {"size", {1, 1.6, 1}}, {"center", {0, 0.8, 0}}});
    parts.push_back(tower);
  }
  parts.push_back(box("gate_house", {0, 8, 0}, {passage + 5.0f, 4, 5}, "stone"));
  parts.push_back(shape("gate_roof", {0, 10, 0}, {passage + 5.6f, 3, 5.6f}, "roof", "tiles"));
  parts.push_back(box("arch", {0, 5.6f, 0}, {passage, 0.8f, 5.2f}, "stone"));
  for (const float side : {-1.0f, 1.0f}) {
    parts.push_back(box(std::string("gate_leaf_") + (side < 0 ? "w" : "e"),
                        {side * (passage * 0.5f - 0.1f), 2.6f, -1.2f}, {0.2f, 5.2f, 1.9f}, "planks"));
  }
  return group("town_wall", pos, yaw, parts);
}

Json barrel(const std::string& name, V pos) { return shape(name, pos, {0.7f, 1.0f, 0.7f}, "cylinder", "planks"); }
Json crate(const std::string& name, V pos, float size) {
  return box(name, {pos.x, pos.y + size * 0.5f, pos.z}, {size, size, size}, "planks");
}

Json boat(const std::string& name, V pos, float yaw) {
  Json parts = Json::array({box("hull", {0, 0.3f, 0}, {2.2f, 0.8f, 6}, "planks"),
                            box("bow", {0, 0.45f, 3.3f}, {1.2f, 0.7f, 1}, "planks"),
                            box("thwart", {0, 0.7f, 0}, {2.0f, 0.1f, 0.4f}, "timber"),
                            box("mast", {0, 2.5f, 0.8f}, {0.15f, 4.5f, 0.15f}, "timber")});
  return group(name, pos, yaw, parts);
}

Json well(V pos) {
  Json shaft = shape("shaft", {0, 0, 0}, {2.2f, 0.9f, 2.2f}, "cylinder", "stone");
  shaft["components"].push_back({{"type", "BoxCollider"}, {"size", {0.8, 1, 0.8}}, {"center", {0, 0.5, 0}}});
  return group("well", pos, 0,
               {shaft, box("post_w", {-0.9f, 1.5f, 0}, {0.15f, 2.2f, 0.15f}, "timber"),
                box("post_e", {0.9f, 1.5f, 0}, {0.15f, 2.2f, 0.15f}, "timber"),
                shape("hood", {0, 2.5f, 0}, {2.4f, 0.8f, 1.4f}, "roof", "tiles")});
}

Json stall(const std::string& name, V pos, float yaw, const char* awning) {
  Json parts = Json::array({box("counter", {0, 0.5f, 0}, {2.6f, 1.0f, 1.0f}, "planks")});
  for (const float x : {-1.25f, 1.25f})
    parts.push_back(box("pole_" + std::to_string(int(x * 10)), {x, 1.2f, 0.45f}, {0.1f, 2.4f, 0.1f}, "timber"));
  parts.push_back(shape("awning", {0, 2.2f, 0.1f}, {2.9f, 0.5f, 1.6f}, "roof", awning));
  parts.push_back(crate("goods", {0.6f, 1.0f, 0}, 0.35f));
  return group(name, pos, yaw, parts);
}

// The existing light of a fire with its flicker, the embers, and a flame that hangs from the light so that it
// wavers with it.
Json fire(const std::string& name, V pos) {
  Json light = {
      {"name", "light"},
      {"position", {0, 0.8, 0}},
      {"components",
       {{{"type", "Light"}, {"light_type", 1}, {"color", {1, 0.55, 0.2, 1}}, {"intensity", 1.4}, {"range", 9}},
        {{"type", "fire_light_flicker"},
         {"IntensityVariationSpeed", 12},
         {"IntensityVariationMin", 55},
         {"IntensityVariationMax", 100},
         {"distanceVariationMax", 0.15}}}},
      {"children",
       {shape("flame", {0, -0.65f, 0}, {0.7f, 1.1f, 0.7f}, "flame", "flame"),
        shape("flame_inner", {0.1f, -0.7f, 0.05f}, {0.4f, 0.8f, 0.4f}, "flame", "flame_core")}}};
  Json ring = Json::array();
  for (int i = 0; i < 6; ++i) {
    const float a = 6.2831853f * i / 6.0f;
    ring.push_back(
        box("stone_" + std::to_string(i), {0.6f * std::cos(a), 0.1f, 0.6f * std::sin(a)}, {0.3f, 0.2f, 0.3f}, "stone"));
  }
  ring.push_back(shape("embers", {0, 0, 0}, {1, 0.4f, 1}, "embers", "embers"));
  ring.push_back(light);
  return group(name, pos, 0, ring);
}

// The lamp is out until dusk plays its clip forward (lantern_lighting, environment_parts): put out early in the
// clip and lit late, so that dawn, which plays it backward, puts it out.
Json lantern(const std::string& name, V pos) {
  const Json clip = {
      {"name", "lantern_lighting"},
      {"length", 1},
      {"events", {{{"time", 0.1}, {"function", "light_off"}}, {{"time", 0.9}, {"function", "light_on"}}}}};
  Json lamp = {{"name", "lamp"},
               {"position", {0, 2.9, 0}},
               {"components",
                {{{"type", "Light"},
                  {"enabled", false},
                  {"light_type", 1},
                  {"color", {1, 0.85, 0.6, 1}},
                  {"intensity", 1.0},
                  {"range", 10},
                  {"shadows", 2},
                  {"shadow_strength", 0.8}},
                 {{"type", "point_light_shadow_fader"}, {"fade_start", 8}, {"fade_len", 6}},
                 {{"type", "Animation"}, {"play_automatically", false}, {"clip", clip}},
                 {{"type", "lamp_lighter"}}}}};
  return group(name, pos, 0,
               {shape("post", {0, 0, 0}, {0.18f, 2.6f, 0.18f}, "cylinder", "timber"),
                box("glass", {0, 2.85f, 0}, {0.32f, 0.42f, 0.32f}, "lantern_glass"),
                box("cap", {0, 3.12f, 0}, {0.45f, 0.1f, 0.45f}, "timber"),
                box("base", {0, 2.6f, 0}, {0.4f, 0.08f, 0.4f}, "timber"), lamp});
}

const char* const plasters[] = {"plaster", "plaster_ochre", "plaster_rose"};

// The centre of the square inside the town gate's wall, along the street.
constexpr float town_gate_square_z = -17.5f;

Json harbour_houses(BuiltMeshes& meshes) {
  Json houses = Json::array();
  int n = 0;
  for (const float x : harbour_front_row) {
    const HouseStyle s{8, 7, 5.5f + (n % 3) * 0.8f, plasters[n % 3], n % 2 == 1, n % 2 == 0};
    const std::string name = harbour_house_name(++n);
    houses.push_back(house(meshes, name, {x, 0, 12}, 180.0f + (n % 2 ? 1.0f : -1.0f), s));
  }
  for (const float x : harbour_back_row) {
    const HouseStyle s{8, 7, 6.0f + (n % 2) * 1.0f, plasters[(n + 1) % 3], n % 2 == 0, n % 2 == 1};
    const std::string name = harbour_house_name(++n);
    houses.push_back(house(meshes, name, {x, 0, -8}, 177.0f, s));
  }
  return {{"name", "houses"}, {"children", houses}};
}

Json harbour_props() {
  Json props = Json::array();
  const V barrels[] = {{12, 0, 21},     {12.8f, 0, 21.3f},  {12.4f, 0, 22.1f},
                       {-20, 0, 21.5f}, {-20.8f, 0, 21.2f}, {26, 0, 16.3f}};
  int i = 0;
  for (const V b : barrels) props.push_back(barrel("barrel_" + std::to_string(++i), b));
  const V crates[] = {{14, 0, 21.5f}, {14, 0.8f, 21.5f}, {15, 0, 21.2f}, {-23, 0, 21.6f}, {-24, 0, 21.2f}};
  i = 0;
  for (const V c : crates) props.push_back(crate("crate_" + std::to_string(++i), c, 0.8f));
  props.push_back(boat("boat_1", {-25, -1.0f, 28}, 80));
  props.push_back(boat("boat_2", {8, -1.0f, 28.5f}, 95));
  props.push_back(boat("boat_3", {22, -1.0f, 29}, 70));
  for (int k = 0; k < 8; ++k)
    props.push_back(
        box("bollard_" + std::to_string(k), {-42.0f + 12.0f * k, 0.35f, 25.6f}, {0.35f, 0.7f, 0.35f}, "timber"));
  props.push_back(well({-15, 0, 3}));
  props.push_back(stall("stall_1", {12, 0, 4.8f}, 0, "tiles"));
  props.push_back(stall("stall_2", {18, 0, 4.8f}, 0, "planks"));
  props.push_back(stall("stall_3", {-26, 0, 1.2f}, 180, "tiles"));
  return {{"name", "props"}, {"children", props}};
}

// The lane to the gate runs straight from the quay through both rows, so that the gate's towers stand at its end
// seen from the quay. Its paving stops at the street's edges: two coplanar pavings would fight for the pixels.
Json harbour_lane(BuiltMeshes& meshes) {
  const float half = harbour_lane_width * 0.5f;
  Json parts = Json::array({merged(
      meshes, "paving", "harbour_lane_paving",
      {{0, 0.003f, 12.75f, harbour_lane_width, 0.005f, 14.5f}, {0, 0.003f, -18.75f, harbour_lane_width, 0.005f, 38.5f}},
      "cobbles")});
  // The sign at the lane's mouth faces the quay; the posts, behind it from there, hold it above the walkers' heads.
  parts.push_back(merged(
      meshes, "sign_posts", "harbour_lane_sign_posts",
      {{-half - 0.9f, 1.3f, 19.09f, 0.14f, 2.6f, 0.14f}, {-half + 0.9f, 1.3f, 19.09f, 0.14f, 2.6f, 0.14f}}, "timber"));
  parts.push_back(sign_board("sign_gate", "porte", -half, 2.35f, 19.2f, 0, 2.4f, 0.6f));
  // Street names where the lane leaves the quay and where it crosses the street, on the corner houses' walls.
  parts.push_back(sign_board("plate_lane_quay", "ruelle_de_la_porte", -half + 0.14f, 2.75f, 14.6f, 90, 1.5f, 0.38f));
  parts.push_back(sign_board("plate_lane_street", "ruelle_de_la_porte", half - 0.25f, 2.75f, -5.4f, 90, 1.5f, 0.38f));
  parts.push_back(sign_board("plate_street", "rue_du_port", half + 1.6f, 2.75f, 8.38f, 0, 1.5f, 0.38f));
  return {{"name", "lane_to_gate"}, {"children", parts}};
}

// The lane's name on the street layer, read out on the screen as the observer walks it.
Json harbour_lane_name() {
  return {{"name", "stn_Ruelle_de_la_Porte"},
          {"layer", 31},
          {"position", {0, 1, -9}},
          {"components", {{{"type", "BoxCollider"}, {"is_trigger", true}, {"size", {harbour_lane_width, 2, 58}}}}}};
}

// Houses face the street on both sides; the pair nearest the gate stands back to open a square inside it, and the
// tailor's shop takes the place of the east house of the second pair.
Json town_gate_houses(BuiltMeshes& meshes) {
  Json houses = Json::array();
  int n = 0;
  for (const float z : {town_gate_square_z, -6.0f, 6.0f, 16.0f}) {
    for (const float side : {-1.0f, 1.0f}) {
      if (z == tailor_shop_spot.z && side > 0) continue;
      const HouseStyle s{8, 7, 5.5f + (n % 3) * 0.8f, plasters[n % 3], n % 2 == 0, n % 2 == 1};
      const float x = side * (z == town_gate_square_z ? 13.5f : 9.5f);
      houses.push_back(house(meshes, "house_" + std::to_string(++n), {x, 0, z}, side < 0 ? 90.0f : -90.0f, s));
    }
  }
  return {{"name", "houses"}, {"children", houses}};
}

// A timber shop open on the street, where the tailor's template stands under a lettered sign: three walls, a
// counter by the opening and a roof whose eaves reach over it.
Json tailor_shop_building(BuiltMeshes& meshes) {
  const float x0 = 4.2f, x1 = 10.5f, z0 = tailor_shop_spot.z - 3.2f, z1 = tailor_shop_spot.z + 3.2f, h = 3.6f;
  const float cx = (x0 + x1) * 0.5f, depth = x1 - x0;
  Json parts =
      Json::array({wall("back_wall", {x1 - 0.15f, h * 0.5f, tailor_shop_spot.z}, {0.3f, h, z1 - z0}, "plaster_ochre"),
                   wall("north_wall", {cx, h * 0.5f, z0 + 0.15f}, {depth, h, 0.3f}, "plaster_ochre"),
                   wall("south_wall", {cx, h * 0.5f, z1 - 0.15f}, {depth, h, 0.3f}, "plaster_ochre")});
  Fittings f;
  f.planks.push_back({cx, 0.01f, tailor_shop_spot.z, depth - 0.3f, 0.02f, z1 - z0 - 0.6f});
  f.planks.push_back({x0 + 0.4f, 0.5f, z1 - 1.3f, 0.6f, 1.0f, 1.8f});
  f.timber.push_back({x0 + 0.1f, h - 0.15f, tailor_shop_spot.z, 0.2f, 0.3f, z1 - z0});
  for (const float z : {z0 + 0.15f, z1 - 0.15f}) f.timber.push_back({x0 + 0.1f, h * 0.5f, z, 0.22f, h, 0.32f});
  add_fittings(parts, meshes, "tailor_shop", std::move(f));
  Json roof = shape("roof", {cx, h, tailor_shop_spot.z}, {z1 - z0 + 1.0f, 2.0f, depth + 1.2f}, "roof", "tiles");
  roof["rotation"] = {0, 90, 0};
  parts.push_back(roof);
  parts.push_back(sign_board("sign", "tailleur", x0 - 0.7f, h + 0.5f, tailor_shop_spot.z, 90, 2.6f, 0.6f));
  return group("tailor_shop_building", {0, 0, 0}, 0, parts);
}

// The square inside the gate, paved on both sides of the street, with a well; outside the gate a road runs on
// between fenced fields, and fields lie fenced behind the houses.
Json town_gate_square_and_fields(BuiltMeshes& meshes) {
  const float north = -24.6f, south = town_gate_square_z + 4.0f;
  const float len = south - north, mid = (north + south) * 0.5f;
  Json parts =
      Json::array({merged(meshes, "square_paving", "town_gate_square_paving",
                          {{-6, 0.003f, mid, 8, 0.005f, len}, {6, 0.003f, mid, 8, 0.005f, len}}, "cobbles"),
                   merged(meshes, "road_out", "town_gate_road_out", {{0, 0.003f, -37.5f, 4, 0.005f, 15}}, "sand")});
  Json well_ = well({-6, 0, town_gate_square_z + 0.5f});
  parts.push_back(well_);
  std::vector<Block> fences;
  // A post every 2.5 m and two rails along each side of a field's rectangle.
  const auto fence = [&fences](float xa, float xb, float za, float zb) {
    const auto run = [&fences](float ax, float az, float bx, float bz) {
      const float length = std::hypot(bx - ax, bz - az);
      const int posts = std::max(1, static_cast<int>(length / 2.5f));
      for (int i = 0; i < posts; ++i) {
        const float t = static_cast<float>(i) / posts;
        fences.push_back({ax + (bx - ax) * t, 0.55f, az + (bz - az) * t, 0.14f, 1.1f, 0.14f});
      }
      const bool along_x = std::abs(bx - ax) > std::abs(bz - az);
      for (const float y : {0.45f, 0.9f}) {
        fences.push_back(
            {(ax + bx) * 0.5f, y, (az + bz) * 0.5f, along_x ? length : 0.07f, 0.09f, along_x ? 0.07f : length});
      }
    };
    run(xa, za, xb, za);
    run(xb, za, xb, zb);
    run(xb, zb, xa, zb);
    run(xa, zb, xa, za);
  };
  std::vector<Block> fields;
  for (const float side : {-1.0f, 1.0f}) {
    const float inner = side * 19.0f, outer = side * 40.0f;
    fence(std::min(inner, outer), std::max(inner, outer), -22.0f, 22.0f);
    fields.push_back({(inner + outer) * 0.5f, 0.01f, 0, 20.6f, 0.02f, 43.6f});
    const float road = side * 3.5f, far = side * 30.0f;
    fence(std::min(road, far), std::max(road, far), -42.5f, -30.0f);
    fields.push_back({(road + far) * 0.5f, 0.01f, -36.25f, 25.9f, 0.02f, 12.1f});
  }
  Json fence_mesh = merged(meshes, "fences", "town_gate_fences", std::move(fences), "timber");
  fence_mesh["components"][0]["cast_shadows"] = false;
  parts.push_back(fence_mesh);
  parts.push_back(merged(meshes, "fields", "town_gate_fields", std::move(fields), "sand"));
  parts.push_back(sign_board("plate_street", "rue_de_la_porte", -5.8f, 2.75f, -8.0f, 90, 1.5f, 0.38f));
  return {{"name", "square_and_fields"}, {"children", parts}};
}

// The template of the tailor's shop stands inside the shop's opening, whose lettered sign stands for the plank
// the template carries.
Json tailor_shop_in_its_building() {
  Json shop = tailor_shop();
  shop["position"] = {tailor_shop_spot.x, 0, tailor_shop_spot.z};
  Json& children = shop["children"];
  for (std::size_t i = children.size(); i-- > 0;) {
    if (children[i]["name"] == "tailor_sign") children.erase(i);
  }
  return shop;
}

// The walk-in house at the end of the street keeps its walls and flat roof (the inside test reads them); this
// gives it a gabled roof, a chimney and windows.
Json town_gate_house_dressing(BuiltMeshes& meshes) {
  Json parts = Json::array({shape("gable", {0, 3.2f, 20}, {11.2f, 3.2f, 11.2f}, "roof", "tiles"),
                            box("chimney", {3, 5.4f, 22}, {0.8f, 2.6f, 0.8f}, "brick")});
  Fittings f;
  for (const float x : {-3.0f, 3.0f}) add_window(f, x, 1.7f, 14.85f - 0.06f, false);
  for (const float side : {-1.0f, 1.0f}) add_window(f, side * 5.15f, 1.7f, 20, true);
  add_fittings(parts, meshes, "town_gate_walk_in_house", std::move(f));
  return {{"name", "house_dressing"}, {"children", parts}};
}

Json town_gate_props() {
  Json props = Json::array({barrel("barrel_1", {4, 0, -10}), barrel("barrel_2", {4.4f, 0, -9.3f}),
                            crate("crate_1", {-4.2f, 0, 11}, 0.8f), lantern("lantern_1", {2.6f, 0, -19}),
                            lantern("lantern_2", {-2.6f, 0, -19})});
  return {{"name", "props"}, {"children", props}};
}

// Flags every drawn part of a built group static, so that the renderer merges them per material; the front
// doors stay apart, since a door opener swings them.
Json still(Json o) {
  const bool drawn = o.contains("components") && std::any_of(o["components"].begin(), o["components"].end(),
                                                             [](const Json& c) { return c["type"] == "MeshRenderer"; });
  if (drawn && o["name"] != "door") o["static"] = true;
  if (o.contains("children")) {
    for (Json& c : o["children"]) c = still(std::move(c));
  }
  return o;
}

// The observer's footsteps: the walking sound at its feet, its rate and volume following the walking speed.
Json footsteps() {
  return {{"name", "footsteps"},
          {"position", {0, -0.9, 0}},
          {"components",
           {{{"type", "AudioSource"}, {"clip", "footsteps"}, {"loop", true}, {"play_on_create", false}},
            {{"type", "FootstepSound"}, {"walk_speed", 3}, {"volume", 0.45}}}}};
}

void put_harbour(ZoneFile& zone, BuiltMeshes& meshes) {
  const Json fires = {
      {"name", "fires"},
      {"children", {fire("fire_1", {-45, 0, 20}), fire("fire_2", {-10, 0, 21}), fire("fire_3", {40, 0, 19})}}};
  const Json lanterns = {
      {"name", "lanterns"},
      {"children",
       {lantern("lantern_1", {-30, 0, 19}), lantern("lantern_2", {harbour_lane_width * 0.5f + 0.4f, 0, 19.2f}),
        lantern("lantern_3", {30, 0, 19}), lantern("lantern_4", {2.5f, 0, -34})}}};
  for (Json part :
       {still(harbour_houses(meshes)), still(church({-62, 0, -2}, 0)), still(town_wall(meshes, {0, 0, -40}, 0, 60)),
        still(harbour_props()), still(harbour_lane(meshes)), harbour_lane_name(), fires, lanterns}) {
    zone.put(std::move(part));
  }
}

void put_town_gate(ZoneFile& zone, BuiltMeshes& meshes) {
  for (Json part :
       {still(town_gate_houses(meshes)), still(town_wall(meshes, {0, 0, -26}, 0, 40)),
        still(town_gate_house_dressing(meshes)), still(town_gate_props()), still(tailor_shop_building(meshes)),
        still(town_gate_square_and_fields(meshes)), tailor_shop_in_its_building(), street_navigation()}) {
    zone.put(std::move(part));
  }
}

}  // namespace

std::string harbour_house_name(int n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  return "house_" + digits;
}

BuiltMeshes put_built_parts(ZoneFile& harbour, ZoneFile& town_gate) {
  BuiltMeshes meshes;
  put_harbour(harbour, meshes);
  put_town_gate(town_gate, meshes);
  for (ZoneFile* zone : {&harbour, &town_gate}) zone->put_child("/observer", footsteps());
  return meshes;
}

void write_built_meshes(Output& out, const BuiltMeshes& meshes) {
  for (const auto& [name, blocks] : meshes)
    write_blocks(out, std::filesystem::path("meshes/built") / (name + ".obj"), blocks);
}

}  // namespace content_gen
