// glTF 2.0 in through Assimp, into the engine's left-handed frame.
#include "engine/assets/assets.hpp"
#include "engine/assets/gltf.hpp"
#include "engine/assets/gltf_checks.hpp"
#include "engine/core/files.hpp"
#include "engine/core/paths.hpp"

#include <assimp/DefaultIOSystem.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fmt/format.h>
#include <assimp/IOStream.hpp>
#include <assimp/Importer.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string_view>

namespace engine {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using namespace gltf_checks;

// Points, normals and tangents all change frame by negating x. Scales are copied unmirrored
// elsewhere, because a scale along the axes keeps its value when both sides of it are mirrored.
Vec3 mirror(const aiVector3D& v) { return {-v.x, v.y, v.z}; }
// A mirror in x keeps the part of a rotation about x and reverses the parts about y and z. A
// quarter turn about y, (w 0.707, y 0.707), becomes (w 0.707, y -0.707), the same turn the other
// way round. The constructor takes w first.
Quat mirror(const aiQuaternion& q) { return {q.w, q.x, -q.y, -q.z}; }
Mat4 mirror(const aiMatrix4x4& a) {
  Mat4 m;
  for (int r = 0; r < 4; ++r) {
    // Assimp indexes a matrix by row and then column, glm by column and then row. Swapping the
    // indices keeps the same transform; copying them straight would give its transpose.
    for (int c = 0; c < 4; ++c) m[c][r] = a[r][c];
  }
  const Mat4 s = glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f));
  // The right-hand s takes an engine point into glTF's frame, m acts on it there, and the
  // left-hand s brings the result back. A translation of (2, 3, 4) comes out as (-2, 3, 4).
  return s * m * s;
}

// A file Assimp opened, kept on a list while it lives: Assimp 5.2 drops some streams on its error paths
// without closing them, so the IO system closes what is left when the import ends.
class TrackedStream : public Assimp::IOStream {
 public:
  using Registry = std::set<TrackedStream*>;
  TrackedStream(Assimp::IOStream* inner, std::shared_ptr<Registry> registry)
      : inner_(inner), registry_(std::move(registry)) {
    // The constructor enters the stream and the destructor removes it, so the registry holds just
    // the streams still alive, whether Assimp or the IO system deletes them.
    registry_->insert(this);
  }
  ~TrackedStream() override { registry_->erase(this); }

  size_t Read(void* buffer, size_t size, size_t count) override { return inner_->Read(buffer, size, count); }
  size_t Write(const void* buffer, size_t size, size_t count) override { return inner_->Write(buffer, size, count); }
  aiReturn Seek(size_t offset, aiOrigin origin) override { return inner_->Seek(offset, origin); }
  size_t Tell() const override { return inner_->Tell(); }
  size_t FileSize() const override { return inner_->FileSize(); }
  void Flush() override { inner_->Flush(); }

 private:
  // Owned here, so deleting the wrapper also deletes the stream that DefaultIOSystem opened.
  std::unique_ptr<Assimp::IOStream> inner_;
  std::shared_ptr<Registry> registry_;  // shared, so a stream deleted after its IO system still finds it
};

// Assimp opens the model and every file it names through this: nothing outside the model's folder and
// nothing larger than an asset may be, so that a name Assimp's JSON reader takes differently from ours
// (a duplicate key, a glTF 1.0 buffer table) still cannot reach elsewhere.
class FolderIO : public Assimp::DefaultIOSystem {
 public:
  explicit FolderIO(const fs::path& folder) : folder_(folder) {}
  // Deleting a stream erases it from the set through its own destructor, which is what moves
  // begin() on and ends the loop.
  ~FolderIO() override {
    while (!open_->empty()) delete *open_->begin();
  }

  bool Exists(const char* file) const override { return allowed(file) && DefaultIOSystem::Exists(file); }

  Assimp::IOStream* Open(const char* file, const char* mode) override {
    // Reading is all an import needs: "rb" passes, while "wb", "a" and "r+" are refused. The first
    // refused name is kept, and import_gltf fails the import on it even when Assimp carried on
    // without the file.
    if (!allowed(file) || std::string_view(mode).find_first_of("wa+") != std::string_view::npos) {
      if (refused.empty()) refused = file;
      return nullptr;
    }
    // A file that is allowed but does not open gives null without being noted as refused, so the
    // error the user sees is then Assimp's own.
    Assimp::IOStream* inner = DefaultIOSystem::Open(file, mode);
    return inner ? new TrackedStream(inner, open_) : nullptr;
  }

  void Close(Assimp::IOStream* stream) override { delete stream; }

  std::string refused;  // the first file refused, for the log

 private:
  bool allowed(const char* file) const {
    std::error_code ec;
    const std::optional<fs::path> real = resolve_inside(folder_, fs::absolute(fs::path(file), ec));
    // An empty folder refuses every name, so the model's path has to include a directory.
    if (ec || folder_.empty() || !real) return false;
    const auto size = fs::file_size(*real, ec);
    // When the size cannot be read, as for a missing file, the name passes: the failure then shows
    // up in Exists or Open and is not reported as a refusal.
    return ec || size <= max_asset_file_bytes;
  }

  fs::path folder_;
  std::shared_ptr<TrackedStream::Registry> open_ = std::make_shared<TrackedStream::Registry>();
};

// Builds the engine's model from Assimp's scene in three passes: nodes, then meshes, then clips.
// The order matters, because bones and animation channels find their nodes through by_name_, and
// morph channels need the tables that add_mesh leaves in morph_shapes_. The scene and the skipped
// list are borrowed and must outlive the converter.
class Converter {
 public:
  Converter(const aiScene& scene, std::vector<std::string>& skipped) : scene_(scene), skipped_(skipped) {}

  SkinnedModel run(bool skip_root) {
    if (skip_root) {
      // Pushed last to first, since the stack hands back the last one pushed: children A, B, C are
      // pushed as C, B, A and come off as A, B, C. Without the root above them they become roots
      // themselves, with parent -1.
      for (unsigned i = scene_.mRootNode->mNumChildren; i-- > 0;)
        todo_.emplace_back(scene_.mRootNode->mChildren[i], -1);
    } else {
      todo_.emplace_back(scene_.mRootNode, -1);
    }
    // Depth first without recursion, children in order: a deep chain cannot exhaust the stack.
    while (!todo_.empty()) {
      const auto [n, parent] = todo_.back();
      todo_.pop_back();
      add_node(*n, parent);
    }
    // Held back until every node is in, as a mesh may name a bone that comes later in the tree
    // than the mesh's own node.
    for (const auto& [node, index] : pending_meshes_) add_mesh(*scene_.mMeshes[index], node);
    for (unsigned a = 0; a < scene_.mNumAnimations; ++a) add_clip(*scene_.mAnimations[a], a);
    // The model is moved out, so a converter is good for one run.
    return std::move(model_);
  }

 private:
  void add_node(const aiNode& n, int parent) {
    ModelNode node;
    node.name = n.mName.C_Str();
    node.parent = parent;
    aiVector3D s, p;
    aiQuaternion r;
    n.mTransformation.Decompose(s, r, p);
    node.position = mirror(p);
    node.rotation = glm::normalize(mirror(r));
    node.scale = {s.x, s.y, s.z};
    // The index is the node's place in the list. A node is added before its children are queued,
    // so a parent's index is lower than its children's, which node_path and write_nodes both rely
    // on.
    const int index = static_cast<int>(model_.nodes.size());
    // emplace leaves an existing entry alone: when two nodes share a name, bones and channels of
    // that name go to the one met first in depth-first order.
    by_name_.emplace(node.name, index);
    model_.nodes.push_back(std::move(node));
    for (unsigned m = 0; m < n.mNumMeshes; ++m) {
      if (n.mMeshes[m] < scene_.mNumMeshes) pending_meshes_.emplace_back(index, n.mMeshes[m]);
    }
    for (unsigned c = n.mNumChildren; c-- > 0;) todo_.emplace_back(n.mChildren[c], index);
  }

  void add_mesh(const aiMesh& a, int node) {
    ModelMesh mm;
    mm.node = node;
    Mesh& m = mm.mesh;
    m.name = a.mName.C_Str();
    read_vertices(a, m);
    // read_skin may have filled part of mm before it found the trouble, so the whole mesh is
    // dropped. The reason goes on the skipped list and the import carries on with the other
    // meshes.
    if (std::string why = read_skin(a, mm); !why.empty()) {
      skipped_.push_back(fmt::format("mesh \"{}\" on node \"{}\" left out: {}", m.name, model_.node_path(node), why));
      return;
    }
    read_morphs(a, mm);
    // The table is read from the blend shapes that read_morphs has just added, so it has to come
    // after that call. Only the first mesh kept on a node sets it; later ones leave it as it is.
    if (!morph_shapes_.count(node)) morph_shapes_[node] = morph_shape_table(a, m);
    m.recalculate_bounds();
    model_.meshes.push_back(std::move(mm));
  }

  static void read_vertices(const aiMesh& a, Mesh& m) {
    for (unsigned i = 0; i < a.mNumVertices; ++i) m.vertices.push_back(mirror(a.mVertices[i]));
    if (a.HasNormals()) {
      for (unsigned i = 0; i < a.mNumVertices; ++i) m.normals.push_back(mirror(a.mNormals[i]));
    }
    if (a.HasTangentsAndBitangents() && a.HasNormals()) {
      for (unsigned i = 0; i < a.mNumVertices; ++i) {
        const Vec3 t = mirror(a.mTangents[i]), b = mirror(a.mBitangents[i]);
        // The sign tells which way the bitangent points relative to cross(normal, tangent). It is
        // worked out from the mirrored vectors, because mirroring reverses the handedness and a
        // sign taken from the file's own vectors would be wrong here.
        const float w = glm::dot(glm::cross(m.normals[i], t), b) < 0.0f ? -1.0f : 1.0f;
        m.tangents.push_back(Vec4(t, w));
      }
    }
    if (a.HasTextureCoords(0)) {
      for (unsigned i = 0; i < a.mNumVertices; ++i)
        m.uv.push_back({a.mTextureCoords[0][i].x, a.mTextureCoords[0][i].y});
    }
    if (a.HasVertexColors(0)) {
      for (unsigned i = 0; i < a.mNumVertices; ++i) {
        const aiColor4D& c = a.mColors[0][i];
        m.colors.push_back({c.r, c.g, c.b, c.a});
      }
    }
    for (unsigned f = 0; f < a.mNumFaces; ++f) {
      const aiFace& face = a.mFaces[f];
      // Triangulation leaves points and lines as faces of one or two indices; they have no place
      // in a triangle list.
      if (face.mNumIndices != 3) continue;
      // The index order is kept, so the mirroring turns counter-clockwise triangles into clockwise
      // ones.
      for (int k = 0; k < 3; ++k) m.triangles.push_back(face.mIndices[k]);
    }
  }

  // The four strongest influences of each vertex, or why the skin cannot be drawn.
  std::string read_skin(const aiMesh& a, ModelMesh& mm) {
    // A mesh without bones is no failure: the empty string means there is nothing to complain of.
    if (!a.HasBones()) return {};
    const unsigned n = a.mNumVertices;
    std::vector<std::vector<std::pair<float, int>>> influences(n);
    for (unsigned b = 0; b < a.mNumBones; ++b) {
      const aiBone& bone = *a.mBones[b];
      auto it = by_name_.find(bone.mName.C_Str());
      if (it == by_name_.end()) return fmt::format("bone \"{}\" is no node of the model", bone.mName.C_Str());
      // bones and bind_poses grow together, one entry per bone in Assimp's order. The number b
      // stored with each weight is an index into both, so neither list may skip a bone.
      mm.bones.push_back(it->second);
      mm.mesh.bind_poses.push_back(mirror(bone.mOffsetMatrix));
      for (unsigned w = 0; w < bone.mNumWeights; ++w) {
        const aiVertexWeight& vw = bone.mWeights[w];
        // Checked before the id is used to index influences, which has one list for each of the n
        // vertices.
        if (vw.mVertexId >= n)
          return fmt::format("bone \"{}\" weighs vertex {} of {}", bone.mName.C_Str(), vw.mVertexId, n);
        if (vw.mWeight != 0.0f) influences[vw.mVertexId].emplace_back(vw.mWeight, static_cast<int>(b));
      }
    }
    mm.mesh.bone_weights.resize(n);
    for (unsigned v = 0; v < n; ++v) {
      auto& list = influences[v];
      float sum = 0.0f;
      for (const auto& [w, b] : list) sum += w;
      // Written as a negated comparison so that a NaN sum is refused too. A vertex without any
      // influence sums to 0 and is refused as well.
      if (!(std::fabs(sum - 1.0f) <= 0.01f)) {
        return fmt::format("the weights of vertex {} sum to {}, not one (or name a bone beyond the skeleton)", v, sum);
      }
      // Heaviest first, so that cutting the list to four drops the weakest influences.
      std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
      list.resize(std::min<std::size_t>(list.size(), 4));
      float kept = 0.0f;
      for (const auto& [w, b] : list) kept += w;
      BoneWeight& bw = mm.mesh.bone_weights[v];
      for (std::size_t k = 0; k < list.size(); ++k) {
        bw.bone_index[k] = list[k].second;
        // Dividing by what was kept makes the weights sum to one again. Weights 0.4, 0.3, 0.15,
        // 0.1 and 0.05 lose the last, leaving 0.95, and the first becomes 0.4 / 0.95, about 0.421.
        bw.weight[k] = list[k].first / kept;
      }
    }
    return {};
  }

  // Morph targets, which Assimp gives as whole shapes, become deltas from the base mesh; the file's
  // default weights (0 to 1) become the renderer's (0 to 100).
  static void read_morphs(const aiMesh& a, ModelMesh& mm) {
    Mesh& m = mm.mesh;
    for (unsigned k = 0; k < a.mNumAnimMeshes; ++k) {
      const aiAnimMesh& t = *a.mAnimMeshes[k];
      // morph_shape_table repeats this test and the naming below to find the same shapes again.
      // Change one and the other must follow, or morph keys would land on the wrong shape.
      if (t.mNumVertices != a.mNumVertices || !t.mVertices) continue;
      std::vector<Vec3> dv, dn, dt;
      // The difference is taken in Assimp's frame and mirrored afterwards, which gives the same
      // result as mirroring both shapes first.
      for (unsigned i = 0; i < a.mNumVertices; ++i) dv.push_back(mirror(t.mVertices[i] - a.mVertices[i]));
      if (t.mNormals && a.HasNormals()) {
        for (unsigned i = 0; i < a.mNumVertices; ++i) dn.push_back(mirror(t.mNormals[i] - a.mNormals[i]));
      }
      if (t.mTangents && a.mTangents && m.tangents.size() == a.mNumVertices) {
        for (unsigned i = 0; i < a.mNumVertices; ++i) dt.push_back(mirror(t.mTangents[i] - a.mTangents[i]));
      }
      const std::string name = t.mName.length ? t.mName.C_Str() : fmt::format("shape{}", k);
      m.add_blend_shape_frame(name, 1.0f, std::move(dv), std::move(dn), std::move(dt));
      // A default of 0.25 becomes 25 and one of 1.5 is held at 100. NaN and infinity become 0,
      // since clamp would let NaN through.
      const float w = std::isfinite(t.mWeight) ? std::clamp(t.mWeight, 0.0f, 1.0f) * 100.0f : 0.0f;
      // Looked up by name, because k also counts the targets skipped above and so need not match
      // the shape's index.
      const std::size_t shape = static_cast<std::size_t>(m.blend_shape_index(name));
      if (mm.blend_shape_weights.size() <= shape) mm.blend_shape_weights.resize(shape + 1, 0.0f);
      mm.blend_shape_weights[shape] = w;
    }
    // All zeros is the same as no weights: the writer reads a missing entry as 0.
    if (std::all_of(mm.blend_shape_weights.begin(), mm.blend_shape_weights.end(), [](float w) { return w == 0.0f; })) {
      mm.blend_shape_weights.clear();
    }
  }

  // Per morph target of the file, the blend shape it became, or -1 when it was left out.
  static std::vector<int> morph_shape_table(const aiMesh& a, const Mesh& m) {
    std::vector<int> table;
    for (unsigned k = 0; k < a.mNumAnimMeshes; ++k) {
      const aiAnimMesh& t = *a.mAnimMeshes[k];
      const bool kept = t.mNumVertices == a.mNumVertices && t.mVertices;
      table.push_back(kept ? m.blend_shape_index(t.mName.length ? t.mName.C_Str() : fmt::format("shape{}", k)) : -1);
    }
    return table;
  }

  // A morph channel keys the weights (0 to 1) of the first mesh on its node, which become the renderer's.
  void add_morph_channel(const aiMeshMorphAnim& ch, double tps, AnimationClip& clip) {
    auto node = by_name_.find(ch.mName.C_Str());
    if (node == by_name_.end()) return;
    auto table = morph_shapes_.find(node->second);
    if (table == morph_shapes_.end()) return;
    // Marks where this channel's own curves begin, so the search below does not add keys to a
    // curve made by an earlier channel.
    const std::size_t first = clip.shapes.size();
    for (unsigned k = 0; k < ch.mNumKeys; ++k) {
      const aiMeshMorphKey& key = ch.mKeys[k];
      // Ticks become seconds: tick 500 at 1000 ticks a second is 0.5. A time that is not finite is
      // dropped, which also keeps NaN out of the sort in add_clip.
      const float time = static_cast<float>(key.mTime / tps);
      if (!std::isfinite(time)) continue;
      for (unsigned v = 0; v < key.mNumValuesAndWeights; ++v) {
        const unsigned target = key.mValues[v];
        // The target number comes from the file, so it is checked against the table before use; -1
        // there marks a target that read_morphs left out.
        if (target >= table->second.size() || table->second[target] < 0 || !std::isfinite(key.mWeights[v])) continue;
        const int shape = table->second[target];
        auto curve = std::find_if(clip.shapes.begin() + first, clip.shapes.end(),
                                  [&](const auto& c) { return c.shape == shape; });
        if (curve == clip.shapes.end()) {
          clip.shapes.push_back({model_.node_path(node->second), shape, {}});
          // push_back may move the vector's storage, so the iterator is taken afresh. Curves are
          // made on a target's first usable key, so a target without one gets no curve.
          curve = clip.shapes.end() - 1;
        }
        curve->weights.push_back({time, static_cast<float>(key.mWeights[v]) * 100.0f});
      }
    }
  }

  void add_clip(const aiAnimation& a, unsigned index) {
    AnimationClip clip;
    clip.name = a.mName.length ? a.mName.C_Str() : fmt::format("clip{}", index);
    // A clip without a tick rate is read at 25 ticks a second: 50 ticks then last 2 seconds.
    const double tps = a.mTicksPerSecond > 0.0 ? a.mTicksPerSecond : 25.0;
    clip.length = static_cast<float>(a.mDuration / tps);
    clip.loop = true;
    for (unsigned c = 0; c < a.mNumChannels; ++c) {
      const aiNodeAnim& ch = *a.mChannels[c];
      auto it = by_name_.find(ch.mNodeName.C_Str());
      if (it == by_name_.end()) continue;
      TransformCurve curve;
      curve.path = model_.node_path(it->second);
      for (unsigned k = 0; k < ch.mNumPositionKeys; ++k) {
        curve.position.push_back(
            {static_cast<float>(ch.mPositionKeys[k].mTime / tps), mirror(ch.mPositionKeys[k].mValue)});
      }
      for (unsigned k = 0; k < ch.mNumRotationKeys; ++k) {
        curve.rotation.push_back(
            {static_cast<float>(ch.mRotationKeys[k].mTime / tps), glm::normalize(mirror(ch.mRotationKeys[k].mValue))});
      }
      for (unsigned k = 0; k < ch.mNumScalingKeys; ++k) {
        const aiVector3D& s = ch.mScalingKeys[k].mValue;
        curve.scale.push_back({static_cast<float>(ch.mScalingKeys[k].mTime / tps), Vec3(s.x, s.y, s.z)});
      }
      clip.curves.push_back(std::move(curve));
    }
    for (unsigned c = 0; c < a.mNumMorphMeshChannels; ++c) add_morph_channel(*a.mMorphMeshChannels[c], tps, clip);
    for (BlendShapeCurve& c : clip.shapes) {
      // The keys are appended in the order the file gives them, while sample_weight needs them by
      // rising time. The stable sort keeps keys of equal time in their file order.
      std::stable_sort(c.weights.begin(), c.weights.end(),
                       [](const FloatKey& x, const FloatKey& y) { return x.time < y.time; });
    }
    model_.clips.push_back(std::move(clip));
  }

  const aiScene& scene_;
  std::vector<std::string>& skipped_;
  SkinnedModel model_;
  std::map<std::string, int> by_name_;
  // Pairs of node index and Assimp mesh index, gathered by add_node and used up once all nodes
  // exist.
  std::vector<std::pair<int, unsigned>> pending_meshes_;
  std::vector<std::pair<const aiNode*, int>> todo_;  // nodes to add, with their parents' indices
  std::map<int, std::vector<int>> morph_shapes_;     // by node, its first mesh's morph_shape_table
};

}  // namespace

// Checks the JSON first and hands the file to Assimp only when every check has passed. Failure
// returns nothing and puts the reason in error; a mesh that cannot be used is merely added to
// skipped and does not fail the import.
std::optional<SkinnedModel> import_gltf(const fs::path& file, std::string& error, std::vector<std::string>& skipped,
                                        const ModelLimits& limits) {
  std::string bytes;
  if (auto why = read_whole_file(file, max_asset_file_bytes, bytes)) {
    error = *why;
    return std::nullopt;
  }
  const std::string text = json_part(bytes);
  // Runs on the raw text, ahead of the parser, so that text it rejects is never built into a
  // document.
  if (std::string why = json_pitfall(text, limits.objects); !why.empty()) {
    error = why;
    return std::nullopt;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // test catches.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not glTF: its JSON does not parse";
    return std::nullopt;
  }
  if (!doc.contains("asset") || string_field(doc["asset"], "version") != "2.0") {
    error = "not glTF 2.0: asset.version is not \"2.0\"";
    return std::nullopt;
  }
  if (std::string why = outside_reference(doc, file.parent_path()); !why.empty()) {
    error = why;
    return std::nullopt;
  }
  if (std::string why = node_graph_pitfall(doc, limits.nodes, limits.depth); !why.empty()) {
    error = fmt::format("not read: {}", why);
    return std::nullopt;
  }
  if (std::string why = assimp_pitfall(doc); !why.empty()) {
    error = fmt::format("not read: {}", why);
    return std::nullopt;
  }
  Assimp::Importer importer;
  auto* io = new FolderIO(file.parent_path());
  // The importer takes ownership of the handler and deletes it with itself, hence the bare new. io
  // stays valid up to the end of this function.
  importer.SetIOHandler(io);
  const aiScene* scene = importer.ReadFile(file.string(), aiProcess_Triangulate | aiProcess_ValidateDataStructure);
  // Looked at before the scene, because a refused file may be the very reason the scene failed,
  // and its name says more than Assimp's message.
  if (!io->refused.empty()) {
    error = fmt::format("names \"{}\", outside its folder or too large", io->refused);
    return std::nullopt;
  }
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    error = fmt::format("not readable as glTF: {}", importer.GetErrorString());
    return std::nullopt;
  }
  // Unless the document has exactly one top node, Assimp puts a root of its own above them, and
  // that one is skipped. The scene belongs to the importer and goes when this function returns, so
  // the converter copies all it keeps.
  return Converter(*scene, skipped).run(top_node_count(doc) != 1);
}

}  // namespace engine
