/*
 * Models the townsfolk, guard, smith and horse out of tubes and ellipsoids and writes them as
 * glTF. For a person, a Look supplies colours and clothing, human_mesh() assembles the body parts,
 * and model() runs that twice, for a fine and a coarse mesh over the same bones. The horse takes
 * the same path with fixed colours. Bone numbers tie it together: the enums index the bone tables,
 * the skins store those numbers, and the bind poses and nodes are listed in the same order.
 * figure_components() then refers to the written model and its two mesh nodes by name.
 */
#include "figures.hpp"

#include "body_mesh.hpp"
#include "data_files.hpp"

#include "engine/assets/gltf.hpp"

#include <array>
#include <random>
#include <string>
#include <vector>

namespace content_gen {
namespace {

using Json = nlohmann::json;

// Beyond this many metres from the camera a figure shows its coarse mesh.
constexpr float far_distance = 16.0f;
// Segments round the fine and the coarse meshes' limbs.
constexpr int fine_segments = 16, coarse_segments = 6;

// `at` is the joint's place in the figure's own space, not relative to another bone, because the
// bones have no parents.
struct Bone {
  const char* name;
  Vec3 at;
};

// The people's bones are siblings at their joints, as their clips address them: the body turns about its
// middle, the head about the neck, arms about the shoulders and legs about the hips.
const Bone human_bones[] = {{"body", {0, 1.15f, 0}},         {"head", {0, 1.5f, 0}},
                            {"arm_l", {-0.3f, 1.43f, 0}},    {"arm_r", {0.3f, 1.43f, 0}},
                            {"leg_l", {-0.12f, 0.85f, 0}},   {"leg_r", {0.12f, 0.85f, 0}}};
// The order must match human_bones: these values index that table and are stored in the vertices
// as bone numbers.
enum Human { body, head, arm_l, arm_r, leg_l, leg_r };

// The horse's, from its chest: its clip swings the legs and nods the neck.
const Bone horse_bones[] = {{"body", {0, 0.8f, 1.0f}},       {"neck", {0, 1.05f, 1.75f}},
                            {"tail", {0, 0.95f, 0.15f}},     {"leg_fl", {-0.2f, 0.45f, 1.6f}},
                            {"leg_fr", {0.2f, 0.45f, 1.6f}}, {"leg_bl", {-0.2f, 0.45f, 0.4f}},
                            {"leg_br", {0.2f, 0.45f, 0.4f}}};
// Same rule as for the people: the order is that of horse_bones.
enum Horse { h_body, h_neck, h_tail, h_leg_fl, h_leg_fr, h_leg_bl, h_leg_br };

Vec4 rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// The looks below fill the first five colours by position, so reordering them would swap colours
// silently. `legs` also colours the skirt, and a helmet replaces hair, long hair and hat.
struct Look {
  Vec4 skin, hair, coat, legs, shoes;
  bool skirt = false, long_hair = false, hat = false, apron = false, helmet = false;
  Vec4 hat_colour{1.0f};
};

// `dark` serves shoes, pupils and hooves alike, so changing it shows in several places.
const Vec4 dark = rgb(0.12f, 0.1f, 0.09f), white = rgb(0.92f, 0.9f, 0.86f), lips = rgb(0.55f, 0.25f, 0.22f),
           steel = rgb(0.62f, 0.64f, 0.68f), leather = rgb(0.36f, 0.22f, 0.12f);

// The townsfolk's clothes and colouring, drawn from a seeded generator so that every run writes the same.
Look townsfolk_look(int i) {
  const Vec4 skins[] = {rgb(0.93f, 0.75f, 0.62f), rgb(0.8f, 0.6f, 0.47f), rgb(0.62f, 0.44f, 0.32f)};
  const Vec4 hairs[] = {rgb(0.25f, 0.16f, 0.09f), rgb(0.1f, 0.08f, 0.07f), rgb(0.55f, 0.3f, 0.12f),
                        rgb(0.6f, 0.58f, 0.55f), rgb(0.78f, 0.64f, 0.36f)};
  const Vec4 coats[] = {rgb(0.22f, 0.3f, 0.55f), rgb(0.6f, 0.16f, 0.12f), rgb(0.25f, 0.42f, 0.22f),
                        rgb(0.45f, 0.3f, 0.17f), rgb(0.72f, 0.58f, 0.3f), rgb(0.42f, 0.4f, 0.45f)};
  const Vec4 legs[] = {rgb(0.38f, 0.27f, 0.16f), rgb(0.3f, 0.3f, 0.33f), rgb(0.2f, 0.22f, 0.3f),
                       rgb(0.55f, 0.5f, 0.4f)};
  std::mt19937 rng(1000u + static_cast<unsigned>(i));
  // Each pick uses up one number of the sequence, so adding a pick or moving one changes the ones
  // after it. Within the braces below the order is fixed, since a braced list is evaluated from
  // left to right.
  const auto pick = [&](const auto& list) { return list[rng() % std::size(list)]; };
  Look l{pick(skins), pick(hairs), pick(coats), pick(legs), pick(std::array{dark, leather})};
  // Odd numbers get both skirt and long hair; this draws nothing from the generator.
  l.skirt = l.long_hair = i % 2 == 1;
  l.hat = rng() % 2 == 0;
  // Drawn even for a bare head; the colour then goes unused.
  l.hat_colour = pick(std::array{dark, leather, rgb(0.85f, 0.8f, 0.65f)});
  return l;
}

Look guard_look() {
  // The coat is steel, so torso and sleeves read as armour, with red legs below.
  Look l{rgb(0.8f, 0.6f, 0.47f), rgb(0.1f, 0.08f, 0.07f), steel, rgb(0.6f, 0.16f, 0.12f), dark};
  l.helmet = true;
  return l;
}

Look smith_look() {
  Look l{rgb(0.72f, 0.53f, 0.4f), rgb(0.1f, 0.08f, 0.07f), rgb(0.45f, 0.3f, 0.17f), rgb(0.2f, 0.22f, 0.3f), dark};
  l.apron = true;
  return l;
}

// Leaves `other` at -1, which gives the vertex wholly to this bone.
Skin only(int bone) { return {bone}; }
// `into` points to the side that follows `bone`; beyond the blend on the opposite side `other`
// takes over completely.
Skin blend(int bone, int other, Vec3 joint, Vec3 into, float half_width) {
  return {bone, other, joint, into, half_width};
}

// Leaves squareness at its default, so these rings are plain ellipses. `side` needs changing just
// for tubes that run along x.
Tube tube(Vec3 from, Vec3 to, std::vector<Ring> rings, Vec4 colour, Skin skin, Vec3 side = {1, 0, 0}) {
  return {from, to, std::move(rings), colour, skin, side};
}

void legs_and_feet(BodyMesh& b, const Look& l) {
  for (int side : {-1, 1}) {
    const float x = 0.11f * static_cast<float>(side);
    const int bone = side < 0 ? leg_l : leg_r;
    const Vec3 hip = human_bones[bone].at;
    // The leg starts 0.1 above the hip so that its top is buried in the torso and moves with it.
    // Between 0.91 and 0.79 it passes over to the leg bone: the ring at y = 0.82 follows the leg
    // by about 0.88, which bends the hip without a tear.
    b.tube(tube({x, 0.95f, 0}, {x, 0.06f, 0},
                {{0.03f, 0.07f, 0.07f}, {0.15f, 0.085f, 0.09f}, {0.5f, 0.06f, 0.065f}, {0.85f, 0.05f, 0.05f},
                 {0.97f, 0.045f, 0.045f}},
                l.legs, blend(bone, body, hip, {0, -1, 0}, 0.06f)));
    // The shoe runs along z with its toe forward. Its thickest ring is 0.05 deep round y = 0.05,
    // so the sole reaches y = 0.
    b.tube(tube({x, 0.05f, -0.06f}, {x, 0.05f, 0.18f}, {{0.1f, 0.045f, 0.04f}, {0.5f, 0.055f, 0.05f}, {0.9f, 0.045f, 0.035f}},
                l.shoes, only(bone)));
  }
}

void torso(BodyMesh& b, const Look& l) {
  const Vec3 neck = human_bones[head].at;
  // Here the joint's `into` points down, since the torso's side of the neck is below it; the neck
  // tube in head_and_face() uses the same joint pointing up. At y = 1.5 both are shared half and
  // half, so they nod together.
  b.tube(tube({0, 0.82f, 0}, {0, 1.52f, 0},
              {{0.05f, 0.15f, 0.1f}, {0.2f, 0.17f, 0.11f}, {0.35f, 0.155f, 0.1f}, {0.6f, 0.18f, 0.115f},
               {0.8f, 0.2f, 0.115f}, {0.9f, 0.17f, 0.1f}, {0.97f, 0.09f, 0.07f}},
              l.coat, blend(body, head, neck, {0, -1, 0}, 0.04f)));
  b.tube(tube({0, 0.97f, 0}, {0, 1.02f, 0}, {{0.1f, 0.162f, 0.107f}, {0.9f, 0.162f, 0.107f}}, leather, only(body)));
  if (l.skirt) {
    // The skirt follows the body alone, so the legs swing inside it without pulling it along.
    b.tube(tube({0, 1.02f, 0}, {0, 0.42f, 0}, {{0.05f, 0.16f, 0.12f}, {0.5f, 0.22f, 0.19f}, {0.97f, 0.27f, 0.24f}},
                l.legs, only(body)));
  }
  if (l.apron) {
    // A flat slab centred at z = 0.125 and 0.015 deep: it reaches 0.14, in front of the coat's
    // deepest ring at 0.115.
    b.tube(tube({0, 0.55f, 0.125f}, {0, 1.35f, 0.125f}, {{0.05f, 0.16f, 0.015f}, {0.95f, 0.14f, 0.015f}}, leather,
                only(body)));
  }
}

void arms_and_hands(BodyMesh& b, const Look& l) {
  for (int side : {-1, 1}) {
    const float s = static_cast<float>(side);
    const int bone = side < 0 ? arm_l : arm_r;
    b.tube(tube({0.27f * s, 1.47f, 0}, {0.31f * s, 0.89f, 0},
                {{0.05f, 0.06f, 0.06f}, {0.2f, 0.058f, 0.058f}, {0.5f, 0.048f, 0.05f}, {0.9f, 0.04f, 0.042f},
                 {0.97f, 0.035f, 0.037f}},
                l.coat, blend(bone, body, human_bones[bone].at, {0, -1, 0}, 0.05f)));
    // The hand's top at 0.905 reaches into the sleeve, which ends at 0.89, so no gap shows at the
    // wrist.
    b.ellipsoid({0.315f * s, 0.85f, 0.01f}, {0.03f, 0.055f, 0.045f}, l.skin, only(bone), true);
  }
}

// The face looks along +z: eyes, brows, nose, mouth and ears on an egg of a head, under hair, a hat or a
// helmet.
void head_and_face(BodyMesh& b, const Look& l) {
  const Vec3 neck = human_bones[head].at;
  b.tube(tube({0, 1.44f, 0}, {0, 1.6f, 0.01f}, {{0.1f, 0.05f, 0.05f}, {0.9f, 0.045f, 0.045f}}, l.skin,
              blend(head, body, neck, {0, 1, 0}, 0.05f)));
  b.ellipsoid({0, 1.67f, 0.01f}, {0.095f, 0.115f, 0.105f}, l.skin, only(head));
  // The coarse mesh has exactly coarse_segments and so skips eyes, brows, ears and mouth. The nose
  // below stays in both.
  if (b.segments() > coarse_segments) {
    for (float s : {-1.0f, 1.0f}) {
      b.ellipsoid({0.035f * s, 1.685f, 0.098f}, {0.017f, 0.012f, 0.01f}, white, only(head), true);
      // The pupil's front lies at 0.104 + 0.006 = 0.110, just ahead of the white's 0.108; set any
      // further back it would vanish inside the white.
      b.ellipsoid({0.035f * s, 1.685f, 0.104f}, {0.008f, 0.008f, 0.006f}, dark, only(head), true);
      // A brow runs along x, so it needs y as its side: the default x would be parallel to the
      // axis, and tube() could not make a ring from it.
      b.tube(tube({0.035f * s - 0.022f, 1.708f, 0.1f}, {0.035f * s + 0.022f, 1.708f, 0.1f},
                  {{0.2f, 0.006f, 0.005f}, {0.8f, 0.006f, 0.005f}}, l.hair, only(head), {0, 1, 0}),
             true);
      b.ellipsoid({0.095f * s, 1.67f, 0.0f}, {0.015f, 0.03f, 0.02f}, l.skin, only(head), true);
    }
    b.ellipsoid({0, 1.615f, 0.097f}, {0.025f, 0.006f, 0.008f}, lips, only(head), true);
  }
  b.tube(tube({0, 1.67f, 0.1f}, {0, 1.635f, 0.132f}, {{0.3f, 0.014f, 0.012f}, {0.8f, 0.018f, 0.015f}},
              l.skin * Vec4(0.95f, 0.9f, 0.88f, 1.0f), only(head)),
         true);
  if (l.helmet) {
    b.ellipsoid({0, 1.73f, 0.0f}, {0.112f, 0.09f, 0.122f}, steel, only(head));
    b.tube(tube({0, 1.7f, 0}, {0, 1.72f, 0}, {{0.1f, 0.14f, 0.15f}, {0.9f, 0.14f, 0.15f}}, steel, only(head)));
    // Leaves before the hair and the hat, which would poke through the helmet.
    return;
  }
  // The hair is a slightly larger egg set higher and further back than the head. Its front at z =
  // 0.103 stays behind the face's 0.115, while its top at 1.803 covers the skull's 1.785.
  b.ellipsoid({0, 1.705f, -0.012f}, {0.102f, 0.098f, 0.115f}, l.hair, only(head));
  if (l.long_hair) {
    // The strands end 0.08 below the neck joint, past the blend's 0.06, so their tips rest with
    // the body while the upper part turns with the head.
    b.tube(tube({0, 1.72f, -0.07f}, {0, 1.42f, -0.1f}, {{0.1f, 0.08f, 0.05f}, {0.6f, 0.075f, 0.045f}, {0.9f, 0.05f, 0.03f}},
                l.hair, blend(head, body, neck, {0, 1, 0}, 0.06f)));
  }
  if (l.hat) {
    b.tube(tube({0, 1.76f, -0.01f}, {0, 1.78f, -0.01f}, {{0.1f, 0.16f, 0.17f}, {0.9f, 0.16f, 0.17f}}, l.hat_colour,
                only(head)));
    // The crown starts inside the brim's thickness, so the two join without a slit.
    b.tube(tube({0, 1.77f, -0.01f}, {0, 1.88f, -0.01f}, {{0.1f, 0.1f, 0.11f}, {0.8f, 0.095f, 0.105f}, {0.95f, 0.07f, 0.08f}},
                l.hat_colour, only(head)));
  }
}

engine::Mesh human_mesh(const Look& l, int segments, const char* name) {
  BodyMesh b(segments);
  legs_and_feet(b, l);
  torso(b, l);
  arms_and_hands(b, l);
  head_and_face(b, l);
  std::vector<engine::Mat4> rest;
  // The rest matrices are pure translations, so their inverses just move a joint to the origin; a
  // hip at y = 0.85 comes to 0.
  for (const Bone& bone : human_bones) rest.push_back(glm::translate(engine::Mat4(1.0f), bone.at));
  return std::move(b).finish(name, rest);
}

void horse_legs(BodyMesh& b, Vec4 coat) {
  for (int leg : {h_leg_fl, h_leg_fr, h_leg_bl, h_leg_br}) {
    const Vec3 hip = horse_bones[leg].at;
    // Heights are measured from the chest. The leg starts at 0.62 inside the barrel and passes to
    // the leg bone between 0.55 and 0.35.
    b.tube(tube({hip.x, 0.62f, hip.z}, {hip.x, -0.52f, hip.z + 0.02f},
                {{0.05f, 0.12f, 0.15f}, {0.2f, 0.11f, 0.13f}, {0.4f, 0.07f, 0.08f}, {0.55f, 0.05f, 0.06f},
                 {0.8f, 0.045f, 0.05f}, {0.93f, 0.055f, 0.06f}},
                coat, blend(leg, h_body, hip, {0, -1, 0}, 0.1f)));
    // The hoof overlaps the leg's end at -0.52 and stops at -0.6, the ground for a horse whose
    // origin is held 0.6 m up.
    b.tube(tube({hip.x, -0.5f, hip.z + 0.02f}, {hip.x, -0.6f, hip.z + 0.03f}, {{0.1f, 0.055f, 0.06f}, {0.9f, 0.065f, 0.07f}},
                dark, only(leg)),
           true);
  }
}

// Neck, head, ears, mane and the face's eyes and nostrils all ride on the neck bone, which the walk nods.
void horse_neck_and_head(BodyMesh& b, Vec4 coat, Vec4 mane) {
  const Vec3 joint = horse_bones[h_neck].at;
  // `into` leans forward with the neck and need not be a unit vector, because weight_of()
  // normalizes it. The mane reuses this same skin, so it bends with the neck instead of coming
  // away from it.
  const Skin neck = blend(h_neck, h_body, joint, {0, 1, 0.5f}, 0.12f);
  b.tube(tube({0, 1.0f, 1.72f}, {0, 1.72f, 2.08f}, {{0.05f, 0.15f, 0.22f}, {0.5f, 0.12f, 0.17f}, {0.95f, 0.1f, 0.13f}},
              coat, neck));
  b.tube(tube({0, 1.78f, 2.0f}, {0, 1.42f, 2.42f},
              {{0.05f, 0.1f, 0.12f}, {0.3f, 0.11f, 0.13f}, {0.7f, 0.085f, 0.1f}, {0.95f, 0.07f, 0.08f}}, coat,
              only(h_neck)));
  b.tube(tube({0, 1.76f, 1.98f}, {0, 1.12f, 1.61f}, {{0.05f, 0.03f, 0.05f}, {0.5f, 0.035f, 0.07f}, {0.95f, 0.025f, 0.04f}},
              mane, neck));
  for (float s : {-1.0f, 1.0f}) {
    b.tube(tube({0.05f * s, 1.82f, 2.0f}, {0.065f * s, 1.95f, 1.98f}, {{0.2f, 0.025f, 0.015f}, {0.6f, 0.02f, 0.012f}},
                coat, only(h_neck)),
           true);
    if (b.segments() > coarse_segments) {
      b.ellipsoid({0.1f * s, 1.7f, 2.12f}, {0.015f, 0.02f, 0.025f}, dark, only(h_neck), true);
      b.ellipsoid({0.035f * s, 1.45f, 2.43f}, {0.012f, 0.015f, 0.01f}, dark, only(h_neck), true);
    }
  }
}

engine::Mesh horse_mesh(int segments, const char* name) {
  const Vec4 coat = rgb(0.42f, 0.26f, 0.15f), mane = rgb(0.12f, 0.08f, 0.06f);
  BodyMesh b(segments);
  // The barrel belongs to the body up to the neck joint at z = 1.75. Over 0.1 m on either side it
  // passes to the neck bone, so the front of the chest follows the nod.
  b.tube(tube({0, 0.82f, 0.05f}, {0, 0.82f, 1.95f},
              {{0.03f, 0.14f, 0.16f}, {0.12f, 0.25f, 0.3f}, {0.3f, 0.3f, 0.35f}, {0.6f, 0.29f, 0.34f},
               {0.85f, 0.28f, 0.33f}, {0.95f, 0.22f, 0.26f}, {0.99f, 0.12f, 0.14f}},
              coat, blend(h_body, h_neck, horse_bones[h_neck].at, {0, 0, -1}, 0.1f)));
  horse_neck_and_head(b, coat, mane);
  b.tube(tube({0, 1.02f, 0.08f}, {0, 0.35f, -0.12f},
              {{0.05f, 0.05f, 0.05f}, {0.3f, 0.07f, 0.07f}, {0.8f, 0.06f, 0.06f}, {0.97f, 0.03f, 0.03f}}, mane,
              only(h_tail)));
  horse_legs(b, coat);
  std::vector<engine::Mat4> rest;
  for (const Bone& bone : horse_bones) rest.push_back(glm::translate(engine::Mat4(1.0f), bone.at));
  return std::move(b).finish(name, rest);
}

// The bones first, as top nodes, then a node for each mesh: "figure" near, "figure_far" away.
template <std::size_t N, class Make>
engine::SkinnedModel model(const Bone (&bones)[N], Make make) {
  // Because the bones go in first, a bone's number in the skins equals its node index: a person's
  // bones are nodes 0 to 5, "figure" is 6 and "figure_far" is 7.
  engine::SkinnedModel m;
  std::vector<int> indices;
  for (const Bone& b : bones) {
    indices.push_back(static_cast<int>(m.nodes.size()));
    m.nodes.push_back({b.name, -1, b.at});
  }
  for (const auto& [name, segments] : {std::pair{"figure", fine_segments}, {"figure_far", coarse_segments}}) {
    m.nodes.push_back({name, -1});
    engine::ModelMesh mm;
    mm.node = static_cast<int>(m.nodes.size()) - 1;
    mm.bones = indices;
    // `make` is called once per level with its segment count and node name; a person's look comes
    // in through the caller's lambda.
    mm.mesh = make(segments, name);
    m.meshes.push_back(std::move(mm));
  }
  return m;
}

// The remaining values are taken as townsfolk numbers, so the horse must not be passed here.
Look look_of(Figure f) {
  if (f == Figure::guard) return guard_look();
  if (f == Figure::smith) return smith_look();
  return townsfolk_look(static_cast<int>(f));
}

// The table is indexed by the enumerator's value, so a new figure needs its name at the matching
// position.
const char* figure_name(Figure f) {
  static const char* const names[] = {"townsfolk_0", "townsfolk_1", "townsfolk_2", "townsfolk_3",
                                      "guard",       "smith",       "horse"};
  return names[static_cast<int>(f)];
}

}  // namespace

// Both the writer and the components ask here for the path, which keeps the file and the reference
// to it the same.
std::string figure_model(Figure f) { return std::string("meshes/figures/") + figure_name(f) + ".gltf"; }

void write_figures(Output& out) {
  for (Figure f : {Figure::townsfolk_0, Figure::townsfolk_1, Figure::townsfolk_2, Figure::townsfolk_3, Figure::guard,
                   Figure::smith}) {
    const Look l = look_of(f);
    out.text(figure_model(f),
             engine::write_gltf(model(human_bones, [&](int s, const char* n) { return human_mesh(l, s, n); })));
  }
  out.text(figure_model(Figure::horse), engine::write_gltf(model(horse_bones, horse_mesh)));
  // One white material serves the seven models, since their colours are stored in the vertices.
  write_material(out, "figure", Json{{"shader", "standard"}, {"colors", {{"_Color", {1, 1, 1, 1}}}}});
}

// `path` is the absolute path of the object that carries these components; the node names appended
// to it must be those model() gives the two meshes.
Json figure_components(Figure f, const std::string& path) {
  return Json::array({{{"type", "ModelInstance"}, {"model", figure_model(f)}, {"material_name", "figure"}},
                      {{"type", "LodGroup"},
                       {"levels", {path + "/figure", path + "/figure_far"}},
                       {"distances", {far_distance}}}});
}

}  // namespace content_gen
