/*
 * Writes models as glTF text, reads them back through the importer and compares, then feeds the
 * importer damaged or oversized files. A small in-memory toon or a bare chain of nodes is the
 * usual starting point; tests spoil the model or its JSON before writing it to a temporary folder.
 * The importer has two ways to object: it returns nothing and sets one error, or it returns the
 * model and lists the meshes it left out. Error and skipped list are members shared by all reads
 * of a test, so they must be cleared before each one.
 */
#include "engine/assets/gltf.hpp"
#include "engine/scene/object.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using engine::Mat4;
using engine::Mesh;
using engine::ModelMesh;
using engine::SkinnedModel;
using engine::Vec3;

// The label names the compared quantity in a failure, since the coordinates alone do not tell
// which check inside a loop went wrong.
void expect_near(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// A toon root, three bones in a chain and a body on the root, the body's four corners shared by bones.
SkinnedModel small_toon() {
  SkinnedModel m;
  // The second field is the parent's index in this same list, -1 for the root. The turned hips and
  // the neck stretched to twice its height keep rotation and scale from passing merely because
  // they are the identity.
  m.nodes = {{"toon", -1, Vec3(0.0f), engine::quat_identity(), Vec3(1.0f)},
             {"hips", 0, {0.2f, 1.0f, 0.1f}, engine::euler(0, 30, 0), Vec3(1.0f)},
             {"spine", 1, {0, 0.5f, 0}, engine::euler(10, 0, 0), Vec3(1.0f)},
             {"neck", 2, {0, 0.4f, 0}, engine::quat_identity(), Vec3(1.0f, 2.0f, 1.0f)},
             {"body", 0, Vec3(0.0f), engine::quat_identity(), Vec3(1.0f)}};
  ModelMesh body;
  body.node = 4;
  // These are node indices, while the weights below index into this list: bone 2 in a weight means
  // node 3, the neck.
  body.bones = {1, 2, 3};
  Mesh& mesh = body.mesh;
  mesh.name = "body";
  mesh.vertices = {{-0.3f, 1, 0}, {0.3f, 1, 0}, {-0.3f, 2, 0.1f}, {0.3f, 2, 0}};
  mesh.normals.assign(4, Vec3(0, 0, -1));
  mesh.uv = {{0, 0}, {1, 0}, {0, 1}, {1, 0.75f}};
  mesh.triangles = {0, 2, 1, 1, 2, 3};
  mesh.bone_weights.resize(4);
  // The four weights of a vertex must add up to 1, as 0.75 + 0.25 does for the second; a later
  // test shows a sum of 0.7 costing the model its mesh.
  mesh.bone_weights[0] = {{0, 0, 0, 0}, {1, 0, 0, 0}};
  mesh.bone_weights[1] = {{0, 1, 0, 0}, {0.75f, 0.25f, 0, 0}};
  mesh.bone_weights[2] = {{1, 2, 0, 0}, {0.5f, 0.5f, 0, 0}};
  mesh.bone_weights[3] = {{2, 1, 0, 0}, {0.6f, 0.4f, 0, 0}};
  for (int b = 0; b < 3; ++b) {
    // Each bone gets a different offset, (0, -1, 0.2), (0.1, -1.5, 0.2) and (0.2, -2, 0.2), so
    // matrices returned in the wrong order are noticed.
    mesh.bind_poses.push_back(glm::translate(Mat4(1.0f), Vec3(0.1f * float(b), -1.0f - 0.5f * float(b), 0.2f)));
  }
  // A frame carries one offset per vertex, so this list has to stay as long as the vertex list
  // above.
  mesh.add_blend_shape_frame("smile", 1.0f, {{0, 0.1f, 0}, {0, 0, 0}, {0.05f, 0, 0}, {0, 0, 0.2f}},
                             std::vector<Vec3>(4, Vec3(0.0f)), {});
  mesh.recalculate_bounds();
  // The model takes a copy, so the body and the mesh inside it have to be finished before this
  // line.
  m.meshes.push_back(body);
  engine::AnimationClip walk;
  walk.name = "walk";
  walk.length = 1.0f;
  engine::TransformCurve c;
  // Clips find their node by the names from the root down, joined with slashes; renaming a node
  // above means changing the path here.
  c.path = "toon/hips/spine";
  c.rotation = {{0.0f, engine::euler(0, 0, 0)}, {0.5f, engine::euler(0, 20, 0)}, {1.0f, engine::euler(0, 0, 0)}};
  c.position = {{0.0f, {0, 0.5f, 0}}, {1.0f, {0.1f, 0.5f, 0}}};
  walk.curves.push_back(c);
  // Keys shape 0, the smile, from 0 up to 100 at half a second and back to 0.
  walk.shapes.push_back({"toon/body", 0, {{0.0f, 0.0f}, {0.5f, 100.0f}, {1.0f, 0.0f}}});
  m.clips.push_back(walk);
  return m;
}

// Gives each test a temporary folder with a models folder inside. Files are written to the inner
// one, so a "../" name still points into the fixture's own ground and is removed with it.
class GltfFiles : public ::testing::Test {
 protected:
  GltfFiles() : folder(fs::temp_directory_path() / ("town_gltf_" + std::to_string(::getpid()))) {
    fs::create_directories(folder / "models");
  }
  ~GltfFiles() override { fs::remove_all(folder); }

  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = folder / "models" / name;
    // Binary mode keeps the text byte for byte, with no line-end conversion on platforms that do
    // one.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  std::optional<SkinnedModel> read(const fs::path& p) {
    // Cleared on every read, so a reason left by an earlier case cannot satisfy the check of a
    // later one.
    error.clear();
    skipped.clear();
    return engine::import_gltf(p, error, skipped);
  }

  fs::path folder;
  std::string error;
  std::vector<std::string> skipped;
};

TEST_F(GltfFiles, ASkinnedToonComesBackAsItWasWritten) {
  SkinnedModel original = small_toon();
  original.meshes[0].mesh.add_blend_shape_frame("blink", 1.0f, std::vector<Vec3>(4, Vec3(0, -0.05f, 0)), {}, {});
  // One weight per shape: the smile rests at 0 and the blink at 40, the value its animation keys
  // are expected to hold further down.
  original.meshes[0].blend_shape_weights = {0.0f, 40.0f};
  const auto model = read(write("toon.gltf", engine::write_gltf(original)));
  ASSERT_TRUE(model) << error;
  EXPECT_TRUE(skipped.empty());
  ASSERT_EQ(model->nodes.size(), original.nodes.size());
  for (std::size_t i = 0; i < original.nodes.size(); ++i) {
    EXPECT_EQ(model->nodes[i].name, original.nodes[i].name);
    EXPECT_EQ(model->nodes[i].parent, original.nodes[i].parent);
    expect_near(model->nodes[i].position, original.nodes[i].position, "node position");
    EXPECT_TRUE(engine::nearly_equal(model->nodes[i].rotation, original.nodes[i].rotation)) << i;
    expect_near(model->nodes[i].scale, original.nodes[i].scale, "node scale");
  }
  ASSERT_EQ(model->meshes.size(), 1u);
  const ModelMesh& mm = model->meshes[0];
  EXPECT_EQ(mm.node, 4);
  EXPECT_EQ(mm.bones, (std::vector<int>{1, 2, 3}));
  const Mesh& m = mm.mesh;
  const Mesh& o = original.meshes[0].mesh;
  ASSERT_EQ(m.vertex_count(), 4u);
  EXPECT_EQ(m.triangles, o.triangles);
  for (std::size_t i = 0; i < 4; ++i) {
    expect_near(m.vertices[i], o.vertices[i], "vertex");
    expect_near(m.normals[i], o.normals[i], "normal");
    // The last corner's 0.75 makes this telling: flipped on one side alone it would come back as
    // 0.25.
    EXPECT_NEAR(m.uv[i].y, o.uv[i].y, 1e-6f) << i;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(m.bone_weights[i].bone_index[k], o.bone_weights[i].bone_index[k]) << i;
      EXPECT_NEAR(m.bone_weights[i].weight[k], o.bone_weights[i].weight[k], 1e-6f) << i;
    }
  }
  ASSERT_EQ(m.bind_poses.size(), 3u);
  // In glm's column-major matrices column 3 holds the translation, the one part in which these
  // bind poses differ from the identity.
  for (int b = 0; b < 3; ++b) expect_near(Vec3(m.bind_poses[b][3]), Vec3(o.bind_poses[b][3]), "bind pose");
  ASSERT_EQ(m.blend_shapes.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(m.blend_shapes[k].name, o.blend_shapes[k].name);
    for (std::size_t i = 0; i < 4; ++i) {
      expect_near(m.blend_shapes[k].frames.back().delta_vertices[i], o.blend_shapes[k].frames[0].delta_vertices[i],
                  "blend shape delta");
    }
  }
  ASSERT_EQ(mm.blend_shape_weights.size(), 2u);
  EXPECT_EQ(mm.blend_shape_weights[0], 0.0f);
  EXPECT_NEAR(mm.blend_shape_weights[1], 40.0f, 1e-3f);
  ASSERT_EQ(model->clips.size(), 1u);
  const engine::AnimationClip& walk = model->clips[0];
  EXPECT_EQ(walk.name, "walk");
  EXPECT_NEAR(walk.length, 1.0f, 1e-4f);
  ASSERT_EQ(walk.curves.size(), 1u);
  EXPECT_EQ(walk.curves[0].path, "toon/hips/spine");
  ASSERT_EQ(walk.curves[0].rotation.size(), 3u);
  EXPECT_NEAR(walk.curves[0].rotation[1].time, 0.5f, 1e-4f);
  EXPECT_TRUE(engine::nearly_equal(walk.curves[0].rotation[1].value, engine::euler(0, 20, 0)));
  expect_near(walk.curves[0].position[1].value, {0.1f, 0.5f, 0}, "clip position");
  // glTF keys every morph weight of the body at once: the smile as keyed, the blink held at its weight.
  ASSERT_EQ(walk.shapes.size(), 2u);
  for (const engine::BlendShapeCurve& shape : walk.shapes) {
    EXPECT_EQ(shape.path, "toon/body");
    ASSERT_EQ(shape.weights.size(), 3u);
    EXPECT_NEAR(shape.weights[1].time, 0.5f, 1e-4f);
    for (std::size_t k = 0; k < 3; ++k) {
      // Shape 0 is expected to give 0, 100, 0 over the three keys and shape 1 a steady 40.
      // Choosing by the curve's own shape index leaves the order of the curves open.
      const float want = shape.shape == 0 ? (k == 1 ? 100.0f : 0.0f) : 40.0f;
      EXPECT_NEAR(shape.weights[k].value, want, 1e-3f) << "shape " << shape.shape << " key " << k;
    }
  }
}

TEST_F(GltfFiles, UnreadableFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    const char* reason;
  } cases[] = {
      {"missing.gltf", nullptr, ""},
      {"broken.gltf", "{\"asset\": {\"version\": \"2.0\"", "its JSON does not parse"},
      {"empty.gltf", "{}", "not glTF 2.0"},
      {"escape.gltf", R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"../../secret.bin"}]})",
       "buffers names \"../../secret.bin\" outside its folder"},
      {"absolute.gltf", R"({"asset":{"version":"2.0"},"images":[{"uri":"/etc/passwd"}]})", "outside its folder"},
      {"old.gltf", R"({"asset":{"version":"1.0"},"buffers":{"b":{"uri":"../outside.bin"}}})", "not glTF 2.0"},
      // Our JSON reader keeps the last of two equal keys, Assimp's the first.
      {"twice.gltf",
       R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
          "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
          "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}],
          "bufferViews":[{"buffer":0,"byteLength":36}],
          "buffers":[{"byteLength":36,"uri":"../outside.bin","uri":"inside.bin"}]})",
       "a key appears twice in one object"},
  };
  // The outside file really exists, so a refusal comes from the rule about folders and not from a
  // failed open. 36 bytes are three vertices of three 4-byte floats, just what twice.gltf asks
  // for. There the two uri values differ: a check that sees inside.bin would say nothing about a
  // reader that opens ../outside.bin.
  std::ofstream(folder / "outside.bin", std::ios::binary) << std::string(36, '\0');
  std::ofstream(folder / "models" / "inside.bin", std::ios::binary) << std::string(36, '\0');
  for (const Case& c : cases) {
    const fs::path p = c.text ? write(c.name, c.text) : folder / "models" / c.name;
    EXPECT_FALSE(read(p)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    // Reasons are searched for as part of the message, so the importer may add the file name or
    // other detail around them.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

// Malformed files that Assimp reads through a null pointer or leaks on are refused, with their reason,
// before it sees them; the toon they were made from reads.
TEST_F(GltfFiles, FilesAssimpMishandlesAreRefusedBeforeItReadsThem) {
  using Json = nlohmann::json;
  const Json toon = Json::parse(engine::write_gltf(small_toon()));
  // The untouched toon has to read first; only then can each refusal below be put down to its one
  // change.
  ASSERT_TRUE(read(write("toon.gltf", toon.dump()))) << error;
  // Each case is a single edit to the toon's JSON, made by a lambda without captures so that it
  // converts to a plain function pointer. The long accessor, for instance, claims 5 positions
  // where the toon has 4 corners, one more than its data holds.
  struct Case {
    const char* name;
    void (*spoil)(Json&);
    const char* reason;
  } cases[] = {
      {"no_bind_matrices", [](Json& j) { j["skins"][0].erase("inverseBindMatrices"); },
       "skin 0 has no inverse bind matrix for each joint"},
      {"no_joints", [](Json& j) { j["skins"][0]["joints"] = Json::array(); }, "skin 0 has no joints"},
      {"long_accessor", [](Json& j) { j["accessors"][0]["count"] = 5; }, "accessor 0 reaches past its buffer"},
      {"zero_accessor", [](Json& j) { j["accessors"][1].erase("bufferView"); }, "accessor 1 has no bufferView"},
      {"unknown_path", [](Json& j) { j["animations"][0]["channels"][0]["target"]["path"] = "rotetion"; },
       "animation 0 has a channel without a sampler or a known path"},
      {"rotation_keys_as_positions",
       [](Json& j) {
         // Rotation keys have four components and translation keys three, so renaming the path
         // alone makes channel and keys disagree.
         for (Json& c : j["animations"][0]["channels"]) {
           if (c["target"]["path"] == "rotation") c["target"]["path"] = "translation";
         }
       },
       "animation 0 has a sampler whose keys do not match its channel"},
      {"flat_positions", [](Json& j) { j["accessors"][0]["type"] = "VEC2"; }, "mesh 0 has a POSITION of 2 components"},
      // Fields of another type than glTF's read as missing, never as a throw.
      {"type_a_number", [](Json& j) { j["accessors"][0]["type"] = 24; }, "accessor 0 has no type or count"},
      {"path_a_number", [](Json& j) { j["animations"][0]["channels"][0]["target"]["path"] = 5; },
       "animation 0 has a channel without a sampler or a known path"},
      {"version_a_number", [](Json& j) { j["asset"]["version"] = 2; }, "not glTF 2.0"},
      {"not_base64",
       [](Json& j) {
         std::string uri = j["buffers"][0]["uri"];
         // Swaps the third character after the comma for one outside the base64 alphabet. It is a
         // whole character, not a stray byte, because dump() throws on invalid UTF-8.
         uri.replace(uri.find(',') + 3, 1, "\u00e9");
         j["buffers"][0]["uri"] = uri;
       },
       "buffers 0 has a data URI that is not base64"},
  };
  for (const Case& c : cases) {
    // A fresh copy per case, so that the edits do not pile up.
    Json j = toon;
    c.spoil(j);
    EXPECT_FALSE(read(write(std::string(c.name) + ".gltf", j.dump()))) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

// A broken skin leaves out only its mesh: the rest of the model, a rigid hat here, still comes in.
TEST_F(GltfFiles, AnUnusableSkinLeavesOutItsMeshOnly) {
  // Both weights go onto vertex 2. The first adds up to 0.5 + 0.2 = 0.7; the second adds up to 1
  // but names bone 7 where the body has three.
  struct Case {
    const char* name;
    engine::BoneWeight weight;
    const char* reason;
  } cases[] = {
      {"light", {{0, 1, 0, 0}, {0.5f, 0.2f, 0, 0}}, "the weights of vertex 2 sum to 0.7"},
      {"beyond", {{0, 7, 0, 0}, {0.5f, 0.5f, 0, 0}}, "vertex 2"},
  };
  for (const Case& c : cases) {
    SkinnedModel m = small_toon();
    m.meshes[0].mesh.bone_weights[2] = c.weight;
    ModelMesh hat;
    // The hat hangs on the neck and has no bones, so the body's broken skin does not concern it.
    hat.node = 3;
    hat.mesh.name = "hat";
    hat.mesh.vertices = {{0, 2, 0}, {0.1f, 2, 0}, {0, 2.1f, 0}};
    hat.mesh.triangles = {0, 1, 2};
    m.meshes.push_back(hat);
    const auto model = read(write(std::string(c.name) + ".gltf", engine::write_gltf(m)));
    // Still a successful import: a bad skin is reported in the skipped list, not as an error.
    ASSERT_TRUE(model) << c.name << ": " << error;
    ASSERT_EQ(model->meshes.size(), 1u) << c.name;
    EXPECT_EQ(model->meshes[0].mesh.name, "hat");
    ASSERT_EQ(skipped.size(), 1u) << c.name;
    EXPECT_NE(skipped[0].find("mesh \"body\" on node \"toon/body\" left out"), std::string::npos) << skipped[0];
    EXPECT_NE(skipped[0].find(c.reason), std::string::npos) << c.name << ": " << skipped[0];
  }
}

std::string with_members(std::string text, const std::string& members) {
  // The last brace closes the top object, so the new members land at its end: {"a":1} with "b":2
  // becomes {"a":1,"b":2}. The leading comma means the object must already hold a member.
  if (!members.empty()) text.insert(text.rfind('}'), std::string(",").append(members));
  return text;
}

// Builds nodes that each list the next one as a child `children_each` times; the last has none.
// With 2, a depth of 16 stays at 16 nodes in the file but would unfold to 65535 if every mention
// were followed as a separate child.
nlohmann::json chain(int depth, int children_each) {
  nlohmann::json nodes = nlohmann::json::array();
  for (int i = 0; i < depth; ++i) {
    nlohmann::json node = nlohmann::json::object();
    if (i + 1 < depth) node["children"] = std::vector<int>(static_cast<std::size_t>(children_each), i + 1);
    nodes.push_back(node);
  }
  return nodes;
}

// A chain of `depth` nodes with a triangle on its last node (Assimp reads no file without a mesh).
std::string chain_model(int depth, const std::string& members = "") {
  SkinnedModel m;
  for (int i = 0; i < depth; ++i) {
    // Node 0 gets parent -1 and so becomes the root; each later node hangs on the one before it.
    m.nodes.push_back({std::string("n").append(std::to_string(i)), i - 1, Vec3(0.0f, 0.1f, 0.0f),
                       engine::quat_identity(), Vec3(1.0f)});
  }
  ModelMesh tip;
  tip.node = depth - 1;
  tip.mesh.name = "tip";
  tip.mesh.vertices = {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}};
  tip.mesh.triangles = {0, 1, 2};
  m.meshes.push_back(tip);
  return with_members(engine::write_gltf(m), members);
}

// The triangle of a one-node chain on node 0 of `nodes`, under the scene's top nodes `tops` (none: no scene).
std::string node_file(nlohmann::json nodes, const nlohmann::json& tops) {
  // Starting from a written one-node model supplies a valid mesh, accessors and buffer, so the
  // node graph is the part that varies.
  nlohmann::json j = nlohmann::json::parse(chain_model(1));
  // Node 0 carries the mesh in every graph, so `nodes` must not be empty.
  nodes[0]["mesh"] = 0;
  j["nodes"] = nodes;
  j.erase("scene");
  j.erase("scenes");
  // The nested braces make an array holding one object, {"nodes": tops}. With null tops the file
  // keeps neither scene nor scenes.
  if (!tops.is_null()) j["scenes"] = {{{"nodes", tops}}}, j["scene"] = 0;
  return j.dump();
}

std::string empty_objects(int n) {
  std::string list;
  // Two objects give "extras":[{},{}], each adding exactly one to the file's object count.
  for (int i = 0; i < n; ++i) list += i ? ",{}" : "{}";
  return std::string("\"extras\":[").append(list).append("]");
}

// "extras" of arrays nested `depth` deep, inside the file's top object.
std::string nested_arrays(std::size_t depth) {
  // A depth of 2 gives "extras":[[]]. The top object is itself a level, so 127 arrays reach the
  // bound of 128 and 128 arrays pass it.
  return std::string("\"extras\":").append(depth, '[').append(depth, ']');
}

// Node graphs that are no trees, or too deep, and JSON beyond the bounds or nested too deep, refused with one line
// before Assimp builds anything; the files at the bounds read.
TEST_F(GltfFiles, HostileNodeGraphsAndBulkyJsonAreRefusedBeforeAssimpReadsThem) {
  using Json = nlohmann::json;
  const int deepest = engine::max_hierarchy_depth;
  const std::string two = chain_model(2);
  // Counting opening braces gives the objects in the plain two-node file; the 8 on top are room
  // for extras. Eight empty objects therefore meet the bound exactly and nine exceed it by one.
  const auto few_objects = static_cast<std::size_t>(std::count(two.begin(), two.end(), '{')) + 8;
  // Bounds are tried from both sides, such as 256 levels that read and 257 that do not. The reason
  // for a loop depends on the scene: a node that is its own child is "reached twice" when a scene
  // starts from it, and "its own ancestor" in a file without scenes. A loop is refused even beside
  // a sound tree, where no top node leads to it.
  struct Case {
    const char* name;
    std::string text;
    // Empty braces take the default limits; otherwise the object bound comes first and the node
    // bound second.
    engine::ModelLimits limits;
    const char* reason;  // nullptr: the file reads
    std::size_t nodes;   // read
  } cases[] = {
      {"child_twice", node_file(Json::parse(R"([{"children":[1,1]},{}])"), {0}), {}, "node 1 is reached twice", 0},
      {"doubling", node_file(chain(16, 2), {0}), {}, "node 1 is reached twice", 0},
      {"shared_child",
       node_file(Json::parse(R"([{"children":[2]},{"children":[2]},{}])"), {0, 1}),
       {},
       "node 2 is reached twice",
       0},
      {"top_is_a_child", node_file(Json::parse(R"([{"children":[1]},{}])"), {0, 1}), {}, "node 1 is reached twice", 0},
      {"top_twice", node_file(Json::parse(R"([{}])"), {0, 0}), {}, "node 0 is reached twice", 0},
      {"own_child", node_file(Json::parse(R"([{"children":[0]}])"), nullptr), {}, "node 0 is its own ancestor", 0},
      {"own_child_in_scene", node_file(Json::parse(R"([{"children":[0]}])"), {0}), {}, "node 0 is reached twice", 0},
      {"loop_with_a_tail",
       node_file(Json::parse(R"([{"children":[1]},{"children":[0,2]},{}])"), nullptr),
       {},
       "is its own ancestor",
       0},
      {"loop_beside_a_tree",
       node_file(Json::parse(R"([{"children":[1]},{},{"children":[3]},{"children":[2]}])"), {0}),
       {},
       "is its own ancestor",
       0},
      {"loop_under_a_top",
       node_file(Json::parse(R"([{"children":[1]},{"children":[2]},{"children":[1]}])"), {0}),
       {},
       "node 1 is reached twice",
       0},
      {"child_beyond",
       node_file(Json::parse(R"([{"children":[7]}])"), {0}),
       {},
       "node 0 has a child that is no node",
       0},
      {"top_beyond", node_file(Json::parse(R"([{}])"), {3}), {}, "scene 0 names a node the file lacks", 0},
      {"too_deep", node_file(chain(deepest + 1, 1), {0}), {}, "nodes nested deeper than 256 levels", 0},
      {"far_too_deep", node_file(chain(20000, 1), {0}), {}, "nodes nested deeper than 256 levels", 0},
      {"deepest", chain_model(deepest), {}, nullptr, static_cast<std::size_t>(deepest)},
      {"many_nodes", node_file(chain(5, 1), {0}), {engine::default_max_model_objects, 4}, "more than 4 nodes", 0},
      {"nodes_at_bound", chain_model(5), {engine::default_max_model_objects, 5}, nullptr, 5},
      {"many_objects",
       chain_model(2, empty_objects(9)),
       {few_objects, engine::default_max_model_nodes},
       "its JSON holds more than",
       0},
      {"objects_at_bound",
       chain_model(2, empty_objects(8)),
       {few_objects, engine::default_max_model_nodes},
       nullptr,
       2},
      {"bulky", chain_model(2, empty_objects(200000)), {}, nullptr, 2},
      {"json_nested", chain_model(1, nested_arrays(127)), {}, nullptr, 1},
      {"json_nested_deeper", chain_model(1, nested_arrays(128)), {}, "its JSON nests deeper than 128 levels", 0},
      {"json_nested_far_deeper",
       chain_model(1, nested_arrays(1000000)),
       {},
       "its JSON nests deeper than 128 levels",
       0},
      // Each object's keys are its own, however objects nest.
      {"keys_of_siblings", chain_model(1, R"("extras":{"a":{"x":1,"y":{"x":2}},"b":{"x":3}})"), {}, nullptr, 1},
      {"key_twice_after_a_nested_object",
       chain_model(1, R"("extras":{"x":1,"y":{"x":2},"x":3})"),
       {},
       "a key appears twice in one object",
       0},
  };
  for (const Case& c : cases) {
    // This loop calls the importer itself, because read() takes no limits, and so has to do the
    // clearing too.
    error.clear();
    skipped.clear();
    const auto model = engine::import_gltf(write(std::string(c.name) + ".gltf", c.text), error, skipped, c.limits);
    if (!c.reason) {
      ASSERT_TRUE(model) << c.name << ": " << error;
      EXPECT_EQ(model->nodes.size(), c.nodes) << c.name;
      // The files that read are all chains, so the last node's parent is the one before it: 254
      // for 256 nodes, and -1 for a single node, which is the root.
      EXPECT_EQ(model->nodes.back().parent, static_cast<int>(c.nodes) - 2) << c.name;
      continue;
    }
    EXPECT_FALSE(model) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    // The reason has to stay on one line, even for a file with a million nested arrays.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
  }
}

}  // namespace
