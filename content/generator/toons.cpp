/*
 * Builds a single skinned toon model from rounded boxes and writes it as glTF, together with a
 * hair palette and the toon material, then supplies the scene objects that use them. The skeleton
 * table comes first: rest_matrices turns it into model-space matrices, parts() ties boxes to
 * bones, part_mesh skins them and toon_template gathers the nodes and meshes. Bones are numbered
 * in two ways, by node with the armature at 0 and by B with the hips at 0, so a B value plus one
 * is the node. Clips and scene paths spell out the same node names, so a renamed bone has to
 * change there too.
 */
#include "toons.hpp"

#include "body_mesh.hpp"
#include "data_files.hpp"
#include "picture.hpp"

#include "engine/assets/gltf.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace content_gen {
namespace {

using engine::Vec3;
using engine::Vec4;
using Json = nlohmann::json;

// The skeleton: name, parent (node index), offset from the parent, turn about x in degrees.
struct Bone {
  const char* name;
  // -1 marks the root. Any other parent must stand earlier in the table, because rest_matrices
  // reads the parent's matrix from the entries it has already built.
  int parent;
  Vec3 offset;
  float turn = 0.0f;
};
// The neck's up axis points where the face looks, as head turning expects of a neck bone; the head sits
// along the neck's own axes, above it.
constexpr float neck_turn = 90.0f;
// Worked heights at rest: hips 0.95, spine 1.10, neck 1.52. The neck's quarter turn carries -z
// onto +y, so the head's offset of -0.1 in z puts it at 1.62. The arm joints come out at 1.45 and
// the leg joints at 0.90.
const Bone skeleton[] = {
    {"armature", -1, {0, 0, 0}},           {"hips", 0, {0, 0.95f, 0}},       {"spine", 1, {0, 0.15f, 0}},
    {"neck", 2, {0, 0.42f, 0}, neck_turn}, {"head", 3, {0, 0, -0.1f}},       {"arm_l", 2, {-0.24f, 0.35f, 0}},
    {"arm_r", 2, {0.24f, 0.35f, 0}},       {"leg_l", 1, {-0.1f, -0.05f, 0}}, {"leg_r", 1, {0.1f, -0.05f, 0}}};
constexpr int bone_count = 8;  // every node but the armature
// The order must follow the skeleton from its second entry on: head is 3 here and node 4 there.
// These values index the matrices that part_mesh hands to the mesh.
enum B { hips, spine, neck, head, arm_l, arm_r, leg_l, leg_r };

struct Piece {
  Vec3 centre, size;
  int bone;
};
struct Part {
  const char* name;
  Vec4 colour;
  std::vector<Piece> pieces;
};

const Vec4 skin{0.93f, 0.75f, 0.62f, 1}, tan_skin{0.72f, 0.53f, 0.4f, 1}, dark{0.2f, 0.18f, 0.17f, 1},
    brown{0.45f, 0.3f, 0.18f, 1}, blue{0.25f, 0.35f, 0.6f, 1}, red{0.62f, 0.2f, 0.18f, 1}, green{0.3f, 0.45f, 0.3f, 1},
    cream{0.9f, 0.86f, 0.72f, 1}, steel{0.7f, 0.72f, 0.75f, 1};

std::vector<Piece> arms(float y) {
  return {{{-0.28f, y, 0}, {0.12f, 0.5f, 0.12f}, arm_l}, {{0.28f, y, 0}, {0.12f, 0.5f, 0.12f}, arm_r}};
}
std::vector<Piece> torso(Vec3 size) {
  std::vector<Piece> p = arms(1.2f);
  p.push_back({{0, 1.3f, 0}, size, spine});
  return p;
}
// Mirrors one box across x = 0, with the left one at -x. Both bones may be the same, as for eyes
// and brows, which ride on the head.
std::vector<Piece> pair(float x, float y, float z, Vec3 size, int left, int right) {
  return {{{-x, y, z}, size, left}, {{x, y, z}, size, right}};
}

// A head and its nose, below the eyes on the face's front.
std::vector<Piece> with_nose(Piece head_piece) {
  // The nose is centred on the face plane, so half of its 0.05 depth sinks into the head and half
  // stands out. For felix_head_1 the centre is at y 1.71 and z 0.13.
  const Vec3 front = head_piece.centre + Vec3(0, -0.01f, head_piece.size.z * 0.5f);
  return {head_piece, {front, {0.04f, 0.06f, 0.05f}, head_piece.bone}};
}

// Trousers: the seat on the hips and a leg on each leg bone, down to the shoes.
std::vector<Piece> trousers(float width) {
  std::vector<Piece> p = pair(0.1f, 0.5f, 0, {0.15f, 0.8f, 0.16f}, leg_l, leg_r);
  p.push_back({{0, 0.98f, 0}, {width, 0.2f, 0.24f}, hips});
  return p;
}

// Boxes are given in model coordinates, not relative to their bone or to a head. Resizing a head
// moves its nose and nothing else, so eyes, brows, hats and beards have to be shifted by hand.
std::vector<Part> parts() {
  std::vector<Part> p = {
      {"felix_head_1", skin, with_nose({{0, 1.72f, 0}, {0.26f, 0.3f, 0.26f}, head})},
      {"felix_head_2", tan_skin, with_nose({{0, 1.72f, 0}, {0.3f, 0.28f, 0.28f}, head})},
      {"felix_chest_1", blue, torso({0.44f, 0.5f, 0.24f})},
      {"felix_chest_2", red, torso({0.46f, 0.52f, 0.26f})},
      {"felix_pants_1", brown, trousers(0.4f)},
      {"felix_pants_2", dark, trousers(0.42f)},
      {"felix_legs_1", cream, pair(0.1f, 0.3f, 0, {0.17f, 0.36f, 0.18f}, leg_l, leg_r)},
      {"felix_hat_1",
       dark,
       {{{0, 1.92f, 0}, {0.34f, 0.06f, 0.34f}, head}, {{0, 1.98f, 0}, {0.22f, 0.12f, 0.22f}, head}}},
      {"felix_hat_2", red, {{{0, 1.94f, 0}, {0.28f, 0.14f, 0.28f}, head}}},
      {"felix_hair_1", brown, {{{0, 1.86f, -0.02f}, {0.28f, 0.08f, 0.28f}, head}}},
      {"felix_hair_2", dark, {{{0, 1.84f, -0.04f}, {0.29f, 0.14f, 0.26f}, head}}},
      {"felix_eyebrow_1", dark, pair(0.05f, 1.79f, 0.131f, {0.07f, 0.02f, 0.01f}, head, head)},
      {"felix_beard_1", brown, {{{0, 1.6f, 0.12f}, {0.2f, 0.08f, 0.06f}, head}}},
      {"felix_beard_2", dark, {{{0, 1.62f, 0.12f}, {0.22f, 0.16f, 0.08f}, head}}},
      {"shoes_1", dark, pair(0.1f, 0.06f, 0.04f, {0.14f, 0.12f, 0.26f}, leg_l, leg_r)},
      {"shoes_2", brown, pair(0.1f, 0.06f, 0.04f, {0.15f, 0.13f, 0.24f}, leg_l, leg_r)},
      {"hands_1", skin, pair(0.28f, 0.9f, 0, {0.1f, 0.12f, 0.1f}, arm_l, arm_r)},
      {"eyes_1", dark, pair(0.06f, 1.75f, 0.131f, {0.04f, 0.04f, 0.01f}, head, head)},
      {"eyes_2", blue, pair(0.06f, 1.75f, 0.131f, {0.05f, 0.04f, 0.01f}, head, head)},
      {"josette_head_1", skin, with_nose({{0, 1.7f, 0}, {0.24f, 0.28f, 0.24f}, head})},
      {"josette_head_2", tan_skin, with_nose({{0, 1.7f, 0}, {0.25f, 0.27f, 0.25f}, head})},
      {"josette_chest_1", green, torso({0.38f, 0.48f, 0.22f})},
      {"josette_chest_2", cream, torso({0.38f, 0.48f, 0.22f})},
      {"josette_pants_1", brown, {{{0, 0.6f, 0}, {0.5f, 0.86f, 0.34f}, hips}}},
      {"josette_pants_2", red, {{{0, 0.58f, 0}, {0.54f, 0.9f, 0.36f}, hips}}},
      {"josette_legs_1", skin, pair(0.09f, 0.25f, 0, {0.12f, 0.4f, 0.12f}, leg_l, leg_r)},
      {"josette_hat_1", cream, {{{0, 1.88f, -0.02f}, {0.3f, 0.1f, 0.3f}, head}}},
      {"josette_hair_1", brown, {{{0, 1.76f, -0.06f}, {0.3f, 0.38f, 0.26f}, head}}},
      {"josette_eyebrow_1", dark, pair(0.05f, 1.77f, 0.121f, {0.06f, 0.015f, 0.01f}, head, head)},
      {"accessory-bag", brown, {{{0.3f, 1.0f, 0}, {0.16f, 0.2f, 0.08f}, hips}}},
      {"accessory-scarf", red, {{{0, 1.52f, 0}, {0.3f, 0.08f, 0.28f}, spine}}},
      {"accessory-apron", cream, {{{0, 1.05f, 0.13f}, {0.36f, 0.5f, 0.02f}, hips}}},
  };
  Part knight{"spc_knight", steel, torso({0.5f, 0.56f, 0.3f})};
  for (const Piece& x : pair(0.1f, 0.5f, 0, {0.17f, 0.82f, 0.18f}, leg_l, leg_r)) knight.pieces.push_back(x);
  knight.pieces.push_back({{0, 1.74f, 0}, {0.3f, 0.34f, 0.3f}, head});
  p.push_back(knight);
  return p;
}

engine::Quat turn_of(const Bone& b) { return glm::angleAxis(glm::radians(b.turn), Vec3(1, 0, 0)); }

// Each bone's matrix at rest, in the model's space.
std::vector<engine::Mat4> rest_matrices() {
  std::vector<engine::Mat4> m;
  for (const Bone& b : skeleton) {
    // The translation stands on the left, so a bone's own turn leaves its joint where it is but
    // swings its children. That is why the head's offset has to be written in the neck's turned
    // axes.
    const engine::Mat4 local = glm::translate(engine::Mat4(1.0f), b.offset) * glm::mat4_cast(turn_of(b));
    m.push_back(b.parent < 0 ? local : m[b.parent] * local);
  }
  return m;
}

// Hair, eyebrows and beards carry the hair mark, an alpha of zero: the toon shader gives them the toon's
// hair colour.
Vec4 hair_marked(const Part& part) {
  // The underscores on both sides matter: felix_hair_1 matches, while felix_hat_1 keeps its alpha
  // of 1. A new part that should take the hair colour needs one of these three words in its name.
  const std::string name = part.name;
  const bool hair = name.find("_hair_") != std::string::npos || name.find("_eyebrow_") != std::string::npos ||
                    name.find("_beard_") != std::string::npos;
  return hair ? Vec4(Vec3(part.colour), 0.0f) : part.colour;
}

// Limbs bend at their joint: their pieces share the weight with the bone above within a few centimetres of it.
Skin piece_skin(const Piece& piece, const std::vector<engine::Mat4>& rest) {
  const int above = piece.bone == arm_l || piece.bone == arm_r ? spine
                    : piece.bone == leg_l || piece.bone == leg_r ? hips
                                                                 : -1;
  if (above < 0) return {piece.bone};
  // Adding one skips the armature, and column 3 of the matrix is the bone's position, (-0.24,
  // 1.45, 0) for arm_l.
  const Vec3 joint(rest[piece.bone + 1][3]);
  const Vec3 into = piece.centre - joint;
  // `into` points from the joint towards the piece and tells which side belongs to the limb. A
  // piece centred exactly on its joint would give a zero vector, which has no direction, so
  // straight down takes its place.
  return {piece.bone, above, joint, glm::dot(into, into) > 0.0f ? into : Vec3(0, -1, 0), 0.05f};
}

// Each piece a rounded box; small ones (eyes, brows) with fewer segments.
engine::Mesh part_mesh(const Part& part, const std::vector<engine::Mat4>& rest) {
  constexpr int segments = 12;
  BodyMesh body(segments);
  for (const Piece& piece : part.pieces) {
    // Judged by the longest side: an eyebrow at 0.07 is small, a hand at 0.12 is not.
    const bool small = std::max({piece.size.x, piece.size.y, piece.size.z}) < 0.1f;
    body.rounded_box(piece.centre, piece.size * 0.5f, hair_marked(part), piece_skin(piece, rest), small);
  }
  // Leaves out the armature, so that entry i of this list is bone i of B, the numbering piece_skin
  // uses.
  std::vector<engine::Mat4> bones(rest.begin() + 1, rest.begin() + 1 + bone_count);
  return std::move(body).finish(part.name, bones);
}

engine::SkinnedModel toon_template() {
  engine::SkinnedModel model;
  // The skeleton goes in first, so node numbers equal positions in the table and the parent
  // indices can be used as they are. The parts follow from node 9 on, without a parent, as their
  // vertices are already in model space.
  for (const Bone& b : skeleton) model.nodes.push_back({b.name, b.parent, b.offset, turn_of(b)});
  const std::vector<engine::Mat4> rest = rest_matrices();
  std::vector<int> bones;
  for (int b = 1; b <= bone_count; ++b) bones.push_back(b);
  for (const Part& part : parts()) {
    model.nodes.push_back({part.name, -1});
    engine::ModelMesh mm;
    mm.node = static_cast<int>(model.nodes.size()) - 1;
    mm.bones = bones;
    mm.mesh = part_mesh(part, rest);
    model.meshes.push_back(std::move(mm));
  }
  return model;
}

// Rows 17 to 49 of the palette hold the hair colours: browns, blacks, reds and greys across.
Picture palette() {
  const int w = 16, h = 64;
  Picture px = blank_picture(w, h, 4);
  const Vec3 tones[] = {{0.25f, 0.16f, 0.09f}, {0.1f, 0.08f, 0.07f}, {0.55f, 0.25f, 0.1f},
                        {0.6f, 0.58f, 0.55f},  {0.8f, 0.65f, 0.35f}, {0.4f, 0.28f, 0.16f}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Each band of eight rows shifts the tones by one column and brightens from 0.8 to the full
      // tone. At x 0, y 17 the band is 2, so it takes tone 2 at about 0.83. The largest channel is
      // 0.8, so the product stays at 204 or below and the cast cannot overflow.
      const Vec3 c = tones[(x + y / 8) % 6] * (0.8f + 0.2f * static_cast<float>(y % 8) / 7.0f);
      std::uint8_t* p = px.pixel(x, y);
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(c[k] * 255.0f);
      p[3] = 255;
    }
  }
  return px;
}

// A key is a time, then turns about x, y and z in degrees. The length is fixed at one second, so
// key times run from 0 to 1, and the first and last values must be equal for the loop to close
// without a jump.
Json clip(const char* name, std::vector<std::pair<const char*, std::vector<std::array<float, 4>>>> curves) {
  Json c = {{"name", name}, {"length", 1.0}, {"loop", true}, {"curves", Json::array()}};
  for (auto& [path, keys] : curves) {
    Json k = Json::array();
    for (const auto& key : keys) k.push_back({key[0], key[1], key[2], key[3]});
    c["curves"].push_back({{"path", path}, {"rotation", k}});
  }
  return c;
}

std::vector<std::array<float, 4>> about_x(float amount) {
  return {{0, 0, 0, 0}, {0.25f, amount, 0, 0}, {0.5f, 0, 0, 0}, {0.75f, -amount, 0, 0}, {1, 0, 0, 0}};
}

// Gives the state a way to each of the others but none to itself. Walk has `select` 1, so it
// leaves for idle when animSelect is 0 and for wave when it is 2. The values listed here must
// agree with those animator() passes.
Json state(const char* name, Json clip_json, int select) {
  Json to = Json::array();
  for (const auto& [other, value] : {std::pair{"idle", 0}, {"walk", 1}, {"wave", 2}}) {
    if (value == select) continue;
    to.push_back({{"to", other},
                  {"duration", 0.2},
                  {"conditions", {{{"parameter", "animSelect"}, {"mode", "equals"}, {"threshold", value}}}}});
  }
  return {{"name", name}, {"clip", std::move(clip_json)}, {"transitions", to}};
}

// Every clip poses the neck, so that a head that stops looking at the observer turns back.
const char* const neck_path = "armature/hips/spine/neck";
// Repeats the skeleton's 90 degrees, since a curve gives the bone's whole rotation and not a
// difference from rest. Zeros here would tip the head over.
std::vector<std::array<float, 4>> neck_at_rest() { return {{0, neck_turn, 0, 0}, {1, neck_turn, 0, 0}}; }

Json animator() {
  const Json idle = clip(
      "idle", {{"armature/hips/spine", {{0, 0, 0, 0}, {0.5f, 0, 0, 3}, {1, 0, 0, 0}}}, {neck_path, neck_at_rest()}});
  const Json walk = clip("walk", {{"armature/hips/leg_l", about_x(25)},
                                  {"armature/hips/leg_r", about_x(-25)},
                                  {"armature/hips/spine/arm_l", about_x(-20)},
                                  {"armature/hips/spine/arm_r", about_x(20)},
                                  {neck_path, neck_at_rest()}});
  const Json wave = clip("wave", {{"armature/hips/spine/arm_r", {{0, 0, 0, 150}, {0.5f, 0, 0, 120}, {1, 0, 0, 150}}},
                                  {neck_path, neck_at_rest()}});
  return {{"type", "Animator"},
          {"default_state", "idle"},
          {"states", {state("idle", idle, 0), state("walk", walk, 1), state("wave", wave, 2)}}};
}

}  // namespace

void write_toons(Output& out) {
  out.text("meshes/toons/toon_template.gltf", engine::write_gltf(toon_template()));
  write_png(out, "textures/hairs_palette.png", palette());
  const Json material = {
      {"shader", "toon"},
      {"colors", {{"_Color", {1, 1, 1, 1}}, {"_HairsColor", {0.45, 0.3, 0.18, 1}}}},
      {"floats", {{"_UVMetres", 1}}},
      {"textures", {{"_MainTex", {{"name", "textures/plaster.png"}, {"offset", {0, 0}}, {"scale", {1, 1}}}}}}};
  write_material(out, "toon", material);
}

// The absolute paths in ToonLookat and the builder spell out the names given below, tailor_shop
// and toon_template, and then the skeleton's nodes. Renaming or moving either object means
// changing those strings, as nothing here checks them.
Json tailor_shop() {
  const Json components = Json::array(
      {{{"type", "ModelInstance"},
        {"model", "meshes/toons/toon_template.gltf"},
        {"material_name", "toon"},
        {"play_clips", false}},
       {{"type", "BoxCollider"}, {"is_trigger", true}, {"center", {0, 1, 0}}, {"size", {3, 2.5, 3}}},
       {{"type", "ToonBuilderElements"}},
       animator(),
       {{"type", "PerToonProperties"}, {"randomColor", true}, {"hairsColorVariants", "textures/hairs_palette.png"}},
       {{"type", "ToonLookat"}, {"neckBone", "/tailor_shop/toon_template/armature/hips/spine/neck"}},
       {{"type", "ingame_toon_builder"},
        {"toon_behaviour_script", "toon_random_walk"},
        {"anim_for_created_toons", "/tailor_shop/toon_template"}}});
  Json sign = {{"name", "tailor_sign"},
               {"position", {1.2f, 2.6f, 0}},
               {"scale", {0.1f, 0.5f, 1.2f}},
               {"components", {{{"type", "MeshRenderer"}, {"mesh", "meshes/cube.obj"}, {"material_name", "planks"}}}}};
  Json toon = {
      {"name", "toon_template"}, {"position", {0, 0, 0}}, {"rotation", {0, -120, 0}}, {"components", components}};
  return {{"name", "tailor_shop"}, {"position", {3.5f, 0, 11}}, {"children", {toon, sign}}};
}

Json street_navigation() {
  return {{"name", "street_navigation"},
          {"position", {0, 0, -3}},
          {"components", {{{"type", "NavMeshSurface"}, {"size", {16, 8, 44}}}}}};
}

}  // namespace content_gen
