// glTF 2.0 in through Assimp, into the engine's left-handed frame.
#include "engine/assets/assets.hpp"
#include "engine/assets/gltf.hpp"

#include <assimp/DefaultIOSystem.h>
#include <assimp/IOStream.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>

namespace engine {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

Vec3 mirror(const aiVector3D& v) { return {-v.x, v.y, v.z}; }
Quat mirror(const aiQuaternion& q) { return {q.w, q.x, -q.y, -q.z}; }
Mat4 mirror(const aiMatrix4x4& a) {
  Mat4 m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m[c][r] = a[r][c];
  }
  const Mat4 s = glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f));
  return s * m * s;
}

// The JSON part of a .gltf text or a .glb container, or empty.
std::string json_part(const std::string& bytes) {
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return bytes;
  std::uint32_t length = 0, type = 0;
  std::memcpy(&length, bytes.data() + 12, 4);
  std::memcpy(&type, bytes.data() + 16, 4);
  if (type != 0x4E4F534Au || length > bytes.size() - 20) return {};
  return bytes.substr(20, length);
}

// The file's JSON, and whether an object of it holds a key twice: Assimp's reader takes the first of
// the two and ours the last, so the checks below would look at what Assimp does not read.
Json parse_once(const std::string& text, bool& twice) {
  std::vector<std::set<std::string>> keys;
  return Json::parse(
      text,
      [&](int, Json::parse_event_t event, Json& value) {
        if (event == Json::parse_event_t::object_start) keys.emplace_back();
        if (event == Json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        if (event == Json::parse_event_t::key && !keys.empty() && !keys.back().insert(value.get<std::string>()).second) {
          twice = true;
        }
        return true;
      },
      false);
}

// Why a buffer or image name of the file would read outside its folder, or empty.
std::string outside_reference(const Json& doc, const fs::path& folder) {
  for (const char* list : {"buffers", "images"}) {
    if (!doc.contains(list) || !doc[list].is_array()) continue;
    for (const Json& item : doc[list]) {
      if (!item.is_object() || !item.contains("uri") || !item["uri"].is_string()) continue;
      const std::string uri = item["uri"].get<std::string>();
      if (uri.rfind("data:", 0) == 0) continue;
      const fs::path p(uri);
      const bool plain = !p.is_absolute() && uri.find(':') == std::string::npos && uri.find('\\') == std::string::npos &&
                         uri.find('%') == std::string::npos &&
                         std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
      if (!plain) return fmt::format("{} names \"{}\" outside its folder", list, uri);
      std::error_code ec;
      const fs::path real = fs::weakly_canonical(folder / p, ec);
      const fs::path base = fs::weakly_canonical(folder, ec);
      const auto rel = real.lexically_relative(base);
      if (ec || rel.empty() || *rel.begin() == "..") return fmt::format("{} names \"{}\" outside its folder", list, uri);
    }
  }
  return {};
}

const Json& list(const Json& doc, const char* name) {
  static const Json none = Json::array();
  return doc.contains(name) && doc[name].is_array() ? doc[name] : none;
}

std::uint64_t unsigned_field(const Json& j, const char* name) {
  return j.is_object() && j.contains(name) && j[name].is_number_unsigned() ? j[name].get<std::uint64_t>() : 0;
}

std::uint64_t component_bytes(const Json& j) {
  switch (unsigned_field(j, "componentType")) {
    case 5120: case 5121: return 1;
    case 5122: case 5123: return 2;
    case 5125: case 5126: return 4;
    default: return 0;
  }
}

std::uint64_t components(const Json& accessor) {
  const std::string type = accessor.is_object() ? accessor.value("type", std::string{}) : std::string{};
  for (const auto& [name, n] : {std::pair{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9},
                                {"MAT4", 16}}) {
    if (type == name) return n;
  }
  return 0;
}

// Whether `bytes` from `offset` fit in the buffer view `view` and the view in its buffer.
bool fits(const Json& doc, const Json& view_index, std::uint64_t offset, std::uint64_t bytes) {
  const Json& views = list(doc, "bufferViews");
  if (!view_index.is_number_unsigned() || view_index.get<std::uint64_t>() >= views.size()) return false;
  const Json& view = views[view_index.get<std::size_t>()];
  const Json& buffers = list(doc, "buffers");
  const std::uint64_t buffer = unsigned_field(view, "buffer"), length = unsigned_field(view, "byteLength");
  if (buffer >= buffers.size() || unsigned_field(view, "byteOffset") + length > unsigned_field(buffers[buffer], "byteLength")) {
    return false;
  }
  return offset <= length && bytes <= length - offset;
}

// Assimp reads an accessor past its buffer view by throwing, after it allocated what an earlier
// accessor of the same step gave, which it never frees: every accessor (and its sparse parts) must fit.
std::string accessor_pitfall(const Json& doc, const Json& a, std::size_t i) {
  const std::uint64_t element = components(a) * component_bytes(a);
  const std::uint64_t count = unsigned_field(a, "count");
  // Read as zeros by Assimp into memory it never frees.
  if (!a.is_object() || !a.contains("bufferView")) return fmt::format("accessor {} has no bufferView", i);
  if (element == 0 || count == 0 || count > (1u << 26)) return fmt::format("accessor {} has no type or count", i);
  const Json& views = list(doc, "bufferViews");
  const std::uint64_t view = a["bufferView"].is_number_unsigned() ? a["bufferView"].get<std::uint64_t>() : views.size();
  const std::uint64_t stride = view < views.size() ? std::max(unsigned_field(views[view], "byteStride"), element) : element;
  if (!fits(doc, a["bufferView"], unsigned_field(a, "byteOffset"), (count - 1) * stride + element)) {
    return fmt::format("accessor {} reaches past its buffer", i);
  }
  if (!a.contains("sparse")) return {};
  const Json& sparse = a["sparse"];
  const std::uint64_t n = unsigned_field(sparse, "count");
  const Json& indices = sparse.is_object() && sparse.contains("indices") ? sparse["indices"] : Json();
  const Json& values = sparse.is_object() && sparse.contains("values") ? sparse["values"] : Json();
  if (n == 0 || n > count || !indices.is_object() || !values.is_object() || !indices.contains("bufferView") ||
      !values.contains("bufferView") || component_bytes(indices) == 0 ||
      !fits(doc, indices["bufferView"], unsigned_field(indices, "byteOffset"), n * component_bytes(indices)) ||
      !fits(doc, values["bufferView"], unsigned_field(values, "byteOffset"), n * element)) {
    return fmt::format("accessor {} has sparse values past their buffer", i);
  }
  return {};
}

// Assimp gives a channel without keys arrays it never frees: every channel must name a sampler whose
// accessors hold keys, and a path Assimp knows.
std::string channel_pitfall(const Json& doc, const Json& animation, std::size_t a) {
  const Json& samplers = list(animation, "samplers");
  const Json& accessors = list(doc, "accessors");
  for (const Json& c : list(animation, "channels")) {
    const Json* sampler = c.is_object() && c.contains("sampler") && c["sampler"].is_number_unsigned() &&
                                  c["sampler"].get<std::size_t>() < samplers.size()
                              ? &samplers[c["sampler"].get<std::size_t>()]
                              : nullptr;
    const std::string path = c.is_object() && c.contains("target") && c["target"].is_object()
                                 ? c["target"].value("path", std::string{})
                                 : std::string{};
    if (!sampler || !sampler->is_object() ||
        (path != "translation" && path != "rotation" && path != "scale" && path != "weights")) {
      return fmt::format("animation {} has a channel without a sampler or a known path", a);
    }
    const Json* ends[2] = {nullptr, nullptr};
    for (int e = 0; e < 2; ++e) {
      const char* end = e == 0 ? "input" : "output";
      const Json& i = sampler->contains(end) ? (*sampler)[end] : Json();
      if (!i.is_number_unsigned() || i.get<std::size_t>() >= accessors.size()) {
        return fmt::format("animation {} has a sampler without keys", a);
      }
      ends[e] = &accessors[i.get<std::size_t>()];
    }
    // Assimp reads an output of another shape by throwing (leaking the times it read) and fewer values
    // than times past their end.
    const std::uint64_t want = path == "rotation" ? 4 : path == "weights" ? 1 : 3;
    const std::uint64_t per_key = sampler->value("interpolation", std::string{}) == "CUBICSPLINE" ? 3 : 1;
    if (components(*ends[0]) != 1 || unsigned_field(*ends[0], "componentType") != 5126 ||
        components(*ends[1]) != want || (want == 3 && unsigned_field(*ends[1], "componentType") != 5126) ||
        unsigned_field(*ends[1], "count") < unsigned_field(*ends[0], "count") * per_key) {
      return fmt::format("animation {} has a sampler whose keys do not match its channel", a);
    }
  }
  return {};
}

// Assimp copies each attribute's elements into its own vectors whatever their size: an attribute of
// another shape than glTF's reads as garbage, or, longer, throws after earlier attributes were read.
std::string attribute_pitfall(const Json& doc, const Json& attributes, std::size_t m) {
  if (!attributes.is_object()) return fmt::format("mesh {} has a primitive without attributes", m);
  const Json& accessors = list(doc, "accessors");
  for (const auto& [name, index] : attributes.items()) {
    if (!index.is_number_unsigned() || index.get<std::size_t>() >= accessors.size()) {
      return fmt::format("mesh {} names no accessor for {}", m, name);
    }
    const std::uint64_t n = components(accessors[index.get<std::size_t>()]);
    const bool vec3 = name == "POSITION" || name == "NORMAL";
    const bool vec4 = name.rfind("JOINTS_", 0) == 0 || name.rfind("WEIGHTS_", 0) == 0 || name == "TANGENT";
    const bool ok = vec3 ? n == 3 : vec4 ? n == 4 : name.rfind("TEXCOORD_", 0) == 0 ? n == 2 : n >= 1 && n <= 4;
    if (!ok) return fmt::format("mesh {} has a {} of {} components", m, name, n);
  }
  return {};
}

std::string mesh_pitfall(const Json& doc, const Json& mesh, std::size_t m) {
  for (const Json& p : mesh.is_object() ? list(mesh, "primitives") : list(Json(), "")) {
    if (std::string why = attribute_pitfall(doc, p.is_object() && p.contains("attributes") ? p["attributes"] : Json(), m);
        !why.empty()) {
      return why;
    }
    for (const Json& t : p.is_object() ? list(p, "targets") : list(Json(), "")) {
      if (std::string why = attribute_pitfall(doc, t, m); !why.empty()) return why;
    }
  }
  return {};
}

// Why Assimp cannot be trusted with the file, or empty: shapes of glTF that Assimp 5.2 mishandles
// (found by fuzzing), refused before it sees them.
std::string assimp_pitfall(const Json& doc) {
  const Json& accessors = list(doc, "accessors");
  for (std::size_t i = 0; i < accessors.size(); ++i) {
    if (std::string why = accessor_pitfall(doc, accessors[i], i); !why.empty()) return why;
  }
  const Json& meshes = list(doc, "meshes");
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    if (std::string why = mesh_pitfall(doc, meshes[m], m); !why.empty()) return why;
  }
  // A skin without joints leaves Assimp's bone table unfreed.
  const Json& skins = list(doc, "skins");
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const Json& joints = skins[i].is_object() ? list(skins[i], "joints") : list(Json(), "");
    const bool named = std::all_of(joints.begin(), joints.end(), [&](const Json& j) {
      return j.is_number_unsigned() && j.get<std::size_t>() < list(doc, "nodes").size();
    });
    if (joints.empty() || !named) return fmt::format("skin {} has no joints, or joints that are no nodes", i);
    // Without its bind matrices Assimp reads through a null pointer.
    const std::uint64_t binds = unsigned_field(skins[i], "inverseBindMatrices");
    if (!skins[i].contains("inverseBindMatrices") || binds >= accessors.size() || components(accessors[binds]) != 16 ||
        unsigned_field(accessors[binds], "count") < joints.size()) {
      return fmt::format("skin {} has no inverse bind matrix for each joint", i);
    }
  }
  const Json& animations = list(doc, "animations");
  for (std::size_t a = 0; a < animations.size(); ++a) {
    if (std::string why = channel_pitfall(doc, animations[a], a); !why.empty()) return why;
  }
  return {};
}

// How many top nodes the file's scene has: Assimp gathers several under a root of its own.
std::size_t top_node_count(const Json& doc) {
  const std::size_t scene = doc.contains("scene") && doc["scene"].is_number_unsigned() ? doc["scene"].get<std::size_t>() : 0;
  if (!doc.contains("scenes") || !doc["scenes"].is_array() || scene >= doc["scenes"].size()) return 0;
  const Json& s = doc["scenes"][scene];
  return s.is_object() && s.contains("nodes") && s["nodes"].is_array() ? s["nodes"].size() : 0;
}

// A file Assimp opened, kept on a list while it lives: Assimp 5.2 drops some streams on its error paths
// without closing them, so the IO system closes what is left when the import ends.
class TrackedStream : public Assimp::IOStream {
 public:
  using Registry = std::set<TrackedStream*>;
  TrackedStream(Assimp::IOStream* inner, std::shared_ptr<Registry> registry)
      : inner_(inner), registry_(std::move(registry)) {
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
  std::unique_ptr<Assimp::IOStream> inner_;
  std::shared_ptr<Registry> registry_;  // shared, so a stream deleted after its IO system still finds it
};

// Assimp opens the model and every file it names through this: nothing outside the model's folder and
// nothing larger than an asset may be, so that a name Assimp's JSON reader takes differently from ours
// (a duplicate key, a glTF 1.0 buffer table) still cannot reach elsewhere.
class FolderIO : public Assimp::DefaultIOSystem {
 public:
  explicit FolderIO(const fs::path& folder) {
    std::error_code ec;
    folder_ = fs::weakly_canonical(folder, ec);
  }
  ~FolderIO() override {
    while (!open_->empty()) delete *open_->begin();
  }

  bool Exists(const char* file) const override { return allowed(file) && DefaultIOSystem::Exists(file); }

  Assimp::IOStream* Open(const char* file, const char* mode) override {
    if (!allowed(file) || std::string_view(mode).find_first_of("wa+") != std::string_view::npos) {
      if (refused.empty()) refused = file;
      return nullptr;
    }
    Assimp::IOStream* inner = DefaultIOSystem::Open(file, mode);
    return inner ? new TrackedStream(inner, open_) : nullptr;
  }

  void Close(Assimp::IOStream* stream) override { delete stream; }

  std::string refused;  // the first file refused, for the log

 private:
  bool allowed(const char* file) const {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::path(file), ec);
    if (ec || folder_.empty()) return false;
    const fs::path rel = real.lexically_relative(folder_);
    if (rel.empty() || *rel.begin() == "..") return false;
    const auto size = fs::file_size(real, ec);
    return ec || size <= max_asset_file_bytes;
  }

  fs::path folder_;
  std::shared_ptr<TrackedStream::Registry> open_ = std::make_shared<TrackedStream::Registry>();
};

class Converter {
 public:
  Converter(const aiScene& scene, std::vector<std::string>& skipped) : scene_(scene), skipped_(skipped) {}

  SkinnedModel run(bool skip_root) {
    if (skip_root) {
      for (unsigned i = 0; i < scene_.mRootNode->mNumChildren; ++i) add_node(*scene_.mRootNode->mChildren[i], -1);
    } else {
      add_node(*scene_.mRootNode, -1);
    }
    for (const auto& [node, index] : pending_meshes_) add_mesh(*scene_.mMeshes[index], node);
    for (unsigned a = 0; a < scene_.mNumAnimations; ++a) add_clip(*scene_.mAnimations[a], a);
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
    const int index = static_cast<int>(model_.nodes.size());
    by_name_.emplace(node.name, index);
    model_.nodes.push_back(std::move(node));
    for (unsigned m = 0; m < n.mNumMeshes; ++m) {
      if (n.mMeshes[m] < scene_.mNumMeshes) pending_meshes_.emplace_back(index, n.mMeshes[m]);
    }
    for (unsigned c = 0; c < n.mNumChildren; ++c) add_node(*n.mChildren[c], index);
  }

  void add_mesh(const aiMesh& a, int node) {
    ModelMesh mm;
    mm.node = node;
    Mesh& m = mm.mesh;
    m.name = a.mName.C_Str();
    read_vertices(a, m);
    if (std::string why = read_skin(a, mm); !why.empty()) {
      skipped_.push_back(fmt::format("mesh \"{}\" on node \"{}\" left out: {}", m.name, model_.node_path(node), why));
      return;
    }
    read_morphs(a, mm);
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
        const float w = glm::dot(glm::cross(m.normals[i], t), b) < 0.0f ? -1.0f : 1.0f;
        m.tangents.push_back(Vec4(t, w));
      }
    }
    if (a.HasTextureCoords(0)) {
      for (unsigned i = 0; i < a.mNumVertices; ++i) m.uv.push_back({a.mTextureCoords[0][i].x, a.mTextureCoords[0][i].y});
    }
    if (a.HasVertexColors(0)) {
      for (unsigned i = 0; i < a.mNumVertices; ++i) {
        const aiColor4D& c = a.mColors[0][i];
        m.colors.push_back({c.r, c.g, c.b, c.a});
      }
    }
    for (unsigned f = 0; f < a.mNumFaces; ++f) {
      const aiFace& face = a.mFaces[f];
      if (face.mNumIndices != 3) continue;
      for (int k = 0; k < 3; ++k) m.triangles.push_back(face.mIndices[k]);
    }
  }

  // The four strongest influences of each vertex, or why the skin cannot be drawn.
  std::string read_skin(const aiMesh& a, ModelMesh& mm) {
    if (!a.HasBones()) return {};
    const unsigned n = a.mNumVertices;
    std::vector<std::vector<std::pair<float, int>>> influences(n);
    for (unsigned b = 0; b < a.mNumBones; ++b) {
      const aiBone& bone = *a.mBones[b];
      auto it = by_name_.find(bone.mName.C_Str());
      if (it == by_name_.end()) return fmt::format("bone \"{}\" is no node of the model", bone.mName.C_Str());
      mm.bones.push_back(it->second);
      mm.mesh.bind_poses.push_back(mirror(bone.mOffsetMatrix));
      for (unsigned w = 0; w < bone.mNumWeights; ++w) {
        const aiVertexWeight& vw = bone.mWeights[w];
        if (vw.mVertexId >= n) return fmt::format("bone \"{}\" weighs vertex {} of {}", bone.mName.C_Str(), vw.mVertexId, n);
        if (vw.mWeight != 0.0f) influences[vw.mVertexId].emplace_back(vw.mWeight, static_cast<int>(b));
      }
    }
    mm.mesh.bone_weights.resize(n);
    for (unsigned v = 0; v < n; ++v) {
      auto& list = influences[v];
      float sum = 0.0f;
      for (const auto& [w, b] : list) sum += w;
      if (!(std::fabs(sum - 1.0f) <= 0.01f)) {
        return fmt::format("the weights of vertex {} sum to {}, not one (or name a bone beyond the skeleton)", v, sum);
      }
      std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
      list.resize(std::min<std::size_t>(list.size(), 4));
      float kept = 0.0f;
      for (const auto& [w, b] : list) kept += w;
      BoneWeight& bw = mm.mesh.bone_weights[v];
      for (std::size_t k = 0; k < list.size(); ++k) {
        bw.bone_index[k] = list[k].second;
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
      if (t.mNumVertices != a.mNumVertices || !t.mVertices) continue;
      std::vector<Vec3> dv, dn, dt;
      for (unsigned i = 0; i < a.mNumVertices; ++i) dv.push_back(mirror(t.mVertices[i] - a.mVertices[i]));
      if (t.mNormals && a.HasNormals()) {
        for (unsigned i = 0; i < a.mNumVertices; ++i) dn.push_back(mirror(t.mNormals[i] - a.mNormals[i]));
      }
      if (t.mTangents && a.mTangents && m.tangents.size() == a.mNumVertices) {
        for (unsigned i = 0; i < a.mNumVertices; ++i) dt.push_back(mirror(t.mTangents[i] - a.mTangents[i]));
      }
      const std::string name = t.mName.length ? t.mName.C_Str() : fmt::format("shape{}", k);
      m.add_blend_shape_frame(name, 1.0f, std::move(dv), std::move(dn), std::move(dt));
      const float w = std::isfinite(t.mWeight) ? std::clamp(t.mWeight, 0.0f, 1.0f) * 100.0f : 0.0f;
      const std::size_t shape = static_cast<std::size_t>(m.blend_shape_index(name));
      if (mm.blend_shape_weights.size() <= shape) mm.blend_shape_weights.resize(shape + 1, 0.0f);
      mm.blend_shape_weights[shape] = w;
    }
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
    const std::size_t first = clip.shapes.size();
    for (unsigned k = 0; k < ch.mNumKeys; ++k) {
      const aiMeshMorphKey& key = ch.mKeys[k];
      const float time = static_cast<float>(key.mTime / tps);
      if (!std::isfinite(time)) continue;
      for (unsigned v = 0; v < key.mNumValuesAndWeights; ++v) {
        const unsigned target = key.mValues[v];
        if (target >= table->second.size() || table->second[target] < 0 || !std::isfinite(key.mWeights[v])) continue;
        const int shape = table->second[target];
        auto curve = std::find_if(clip.shapes.begin() + first, clip.shapes.end(), [&](const auto& c) { return c.shape == shape; });
        if (curve == clip.shapes.end()) {
          clip.shapes.push_back({model_.node_path(node->second), shape, {}});
          curve = clip.shapes.end() - 1;
        }
        curve->weights.push_back({time, static_cast<float>(key.mWeights[v]) * 100.0f});
      }
    }
  }

  void add_clip(const aiAnimation& a, unsigned index) {
    AnimationClip clip;
    clip.name = a.mName.length ? a.mName.C_Str() : fmt::format("clip{}", index);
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
        curve.position.push_back({static_cast<float>(ch.mPositionKeys[k].mTime / tps), mirror(ch.mPositionKeys[k].mValue)});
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
      std::stable_sort(c.weights.begin(), c.weights.end(), [](const FloatKey& x, const FloatKey& y) { return x.time < y.time; });
    }
    model_.clips.push_back(std::move(clip));
  }

  const aiScene& scene_;
  std::vector<std::string>& skipped_;
  SkinnedModel model_;
  std::map<std::string, int> by_name_;
  std::vector<std::pair<int, unsigned>> pending_meshes_;
  std::map<int, std::vector<int>> morph_shapes_;  // by node, its first mesh's morph_shape_table
};

}  // namespace

std::optional<SkinnedModel> import_gltf(const fs::path& file, std::string& error, std::vector<std::string>& skipped) {
  std::string bytes;
  if (auto why = read_whole_file(file, max_asset_file_bytes, bytes)) {
    error = *why;
    return std::nullopt;
  }
  bool twice = false;
  const Json doc = parse_once(json_part(bytes), twice);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not glTF: its JSON does not parse";
    return std::nullopt;
  }
  if (twice) {
    error = "not read: a key appears twice in one object";
    return std::nullopt;
  }
  if (!doc.contains("asset") || !doc["asset"].is_object() || doc["asset"].value("version", std::string{}) != "2.0") {
    error = "not glTF 2.0: asset.version is not \"2.0\"";
    return std::nullopt;
  }
  if (std::string why = outside_reference(doc, file.parent_path()); !why.empty()) {
    error = why;
    return std::nullopt;
  }
  if (std::string why = assimp_pitfall(doc); !why.empty()) {
    error = fmt::format("not read: {}", why);
    return std::nullopt;
  }
  Assimp::Importer importer;
  auto* io = new FolderIO(file.parent_path());
  importer.SetIOHandler(io);
  const aiScene* scene = importer.ReadFile(file.string(), aiProcess_Triangulate | aiProcess_ValidateDataStructure);
  if (!io->refused.empty()) {
    error = fmt::format("names \"{}\", outside its folder or too large", io->refused);
    return std::nullopt;
  }
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    error = fmt::format("not readable as glTF: {}", importer.GetErrorString());
    return std::nullopt;
  }
  return Converter(*scene, skipped).run(top_node_count(doc) != 1);
}

}  // namespace engine
