// The demo's figures as the content generator writes them: each model loads through the importer with every
// mesh kept, its bones are the nodes its clips turn, its skin weights sum to one on bones it has, and its
// meshes stay low-poly, the far one coarser than the near one.
#include "engine/assets/gltf.hpp"
#include "engine/core/json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string figures_content = TOWN_CONTENT_DIR;

std::set<std::string> figure_clip_paths(const std::string& clip) {
  std::ifstream f(figures_content + "/anim/" + clip + ".json");
  // The arguments turn exceptions off: a missing or broken file gives a discarded value and so an
  // empty set, which the test reports under the clip's name.
  const engine::Json j = engine::Json::parse(f, nullptr, false);
  std::set<std::string> paths;
  if (j.is_discarded()) return paths;
  for (const engine::Json& c : j.value("curves", engine::Json::array())) {
    // A curve with an empty path gives no node path to look up and is left out.
    if (!c.value("path", std::string()).empty()) paths.insert(c["path"].get<std::string>());
  }
  return paths;
}

std::optional<engine::SkinnedModel> load_figure(const std::string& model) {
  std::string error;
  std::vector<std::string> skipped;
  auto m = engine::import_gltf(figures_content + "/" + model, error, skipped);
  // EXPECT rather than ASSERT, since ASSERT needs a function returning void. Callers must
  // therefore check for an empty result themselves.
  EXPECT_TRUE(m) << model << ": " << error;
  EXPECT_TRUE(skipped.empty()) << model << ": " << (skipped.empty() ? "" : skipped.front());
  return m;
}

// An ASSERT in here leaves this function alone; the calling test goes on to its next check.
void expect_sound_skin(const engine::Mesh& mesh, const std::string& where) {
  ASSERT_EQ(mesh.bone_weights.size(), mesh.vertices.size()) << where;
  for (const engine::BoneWeight& w : mesh.bone_weights) {
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
      sum += w.weight[k];
      // A slot of weight zero adds nothing to the vertex, so its index is not checked.
      if (w.weight[k] > 0.0f) {
        ASSERT_LT(w.bone_index[k], static_cast<int>(mesh.bind_poses.size())) << where;
      }
    }
    ASSERT_NEAR(sum, 1.0f, 1e-4f) << where;
  }
}

TEST(DemoFigures, LoadWithTheBonesTheirClipsTurnAndStayLowPoly) {
  const struct Case {
    const char* model;
    std::vector<const char*> clips;
  } cases[] = {{"meshes/figures/townsfolk_0.gltf", {"townsfolk_walk"}},
               {"meshes/figures/townsfolk_1.gltf", {"townsfolk_walk"}},
               {"meshes/figures/townsfolk_2.gltf", {"townsfolk_walk"}},
               {"meshes/figures/townsfolk_3.gltf", {"townsfolk_walk"}},
               {"meshes/figures/guard.gltf", {"soldat_idle", "soldat_action1", "soldat_action2"}},
               {"meshes/figures/smith.gltf", {"smith_strike"}},
               {"meshes/figures/horse.gltf", {"horse_walk"}}};
  for (const Case& c : cases) {
    const auto model = load_figure(c.model);
    // load_figure has already recorded the failure, so the remaining figures are still tried.
    if (!model) continue;
    std::set<std::string> nodes;
    // Whole paths are compared, not bare names, so a bone under the wrong parent counts as
    // lacking.
    for (std::size_t i = 0; i < model->nodes.size(); ++i) nodes.insert(model->node_path(static_cast<int>(i)));
    for (const char* clip : c.clips) {
      const std::set<std::string> paths = figure_clip_paths(clip);
      EXPECT_FALSE(paths.empty()) << clip;
      for (const std::string& p : paths) EXPECT_TRUE(nodes.count(p)) << c.model << " lacks " << p << " of " << clip;
    }
    // Both stay 0 if their mesh is absent, so the bounds below also fail a model without a near or
    // a far mesh.
    std::size_t near = 0, far = 0;
    for (const engine::ModelMesh& mm : model->meshes) {
      expect_sound_skin(mm.mesh, c.model);
      const std::string node = model->nodes[mm.node].name;
      (node == "figure" ? near : far) = mm.mesh.triangle_count();
      // A mesh on a node of another name has been counted as the far one above, and is reported
      // here.
      EXPECT_TRUE(node == "figure" || node == "figure_far") << c.model << ": " << node;
    }
    EXPECT_GE(near, 1000u) << c.model;
    EXPECT_LE(near, 3000u) << c.model;
    EXPECT_GT(far, 0u) << c.model;
    // The far mesh must have less than half the triangles: with 2000 near, at most 999.
    EXPECT_LT(far * 2, near) << c.model;
  }
}

// A dressed toon shows about ten parts; the largest, the knight, is a whole suit.
TEST(DemoFigures, TheToonTemplatesPartsAreSkinnedAndSmall) {
  const auto model = load_figure("meshes/toons/toon_template.gltf");
  ASSERT_TRUE(model);
  for (const engine::ModelMesh& mm : model->meshes) {
    // Passes the mesh's name, not the file's, because the parts share one file and a failure has
    // to tell which part it is.
    expect_sound_skin(mm.mesh, mm.mesh.name);
    EXPECT_LE(mm.mesh.triangle_count(), 800u) << mm.mesh.name;
  }
}

}  // namespace
