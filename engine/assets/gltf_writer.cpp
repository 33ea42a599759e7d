// glTF 2.0 out: one JSON text with its buffer embedded as base64, in glTF's right-handed frame.
#include "engine/assets/gltf.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <map>

namespace engine {

namespace {

using Json = nlohmann::json;

// glTF looks down -z in a right-handed frame: mirroring x turns one frame into the other.
Vec3 mirror(Vec3 v) { return {-v.x, v.y, v.z}; }
// The parts about y and z change sign and the part about x stays, as a mirror in x reverses turns
// about the other two axes.
Quat mirror(const Quat& q) { return {q.w, q.x, -q.y, -q.z}; }
// s is its own inverse, so this expresses the same transform in the other frame, and applying it
// twice gives m back. It negates the first row and first column except for their shared corner.
// glm and glTF both store matrices by column, so nothing is transposed.
Mat4 mirror(const Mat4& m) {
  const Mat4 s = glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f));
  return s * m * s;
}

// Each three bytes make 24 bits, written as four digits of six bits; a short last group is filled
// up with '='. The single byte "M" is 77, whose bits give the digits 19 and 16, so the result is
// "TQ==".
std::string base64(const std::string& bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to an unsigned byte matters: where char is signed, a byte above 127 would otherwise
    // widen to a negative number and spill ones over the other bits.
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// The codes glTF uses for an accessor's componentType, taken over from OpenGL.
constexpr int gl_float = 5126, gl_unsigned_short = 5123, gl_unsigned_int = 5125;

// Collects the document and its binary data side by side. Callers add values through accessor and
// put the index it returns into doc; finish then joins the two, so it has to come last.
class Writer {
 public:
  Json doc = {{"asset", {{"version", "2.0"}, {"generator", "town content generator"}}}};
  // Keyed by address, so the model's mesh list must not change between write_meshes, which fills
  // this, and write_clips, which reads it.
  std::map<const ModelMesh*, int> mesh_nodes;  // the glTF node that carries each mesh

  // Appends the values as one buffer view and accessor; returns the accessor's index.
  template <class T>
  int accessor(const std::vector<T>& values, int component, const char* type, int components, bool bounds = false) {
    while (buffer_.size() % 4) buffer_ += '\0';
    // Taken after the padding, so each view starts on a multiple of four as glTF asks of float
    // data: a buffer of 6 bytes is filled to 8, and the new view starts at 8.
    const std::size_t offset = buffer_.size(), size = values.size() * sizeof(T);
    buffer_.resize(offset + size);
    // The bytes go in as they lie in memory, so T must be exactly its components with no gaps. An
    // empty vector may have a null data pointer, hence the test.
    if (size) std::memcpy(buffer_.data() + offset, values.data(), size);
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
    // The view was pushed just above, so its index is the list's size less one.
    Json a = {{"bufferView", doc["bufferViews"].size() - 1},
              {"componentType", component},
              {"count", values.size()},
              {"type", type}};
    // glTF demands min and max for positions and for animation key times; those are the calls that
    // pass bounds.
    if (bounds && !values.empty()) add_bounds(a, values, components);
    doc["accessors"].push_back(a);
    return static_cast<int>(doc["accessors"].size()) - 1;
  }

  // Encodes the buffer as it stands, so values added afterwards would be missing from the text.
  std::string finish() {
    doc["buffers"] = Json::array(
        {{{"byteLength", buffer_.size()}, {"uri", "data:application/octet-stream;base64," + base64(buffer_)}}});
    return doc.dump();
  }

 private:
  // Reads each value as a run of floats, so T must consist of at least that many of them. The
  // points (1, 5, 2) and (3, -4, 2) give min (1, -4, 2) and max (3, 5, 2).
  template <class T>
  static void add_bounds(Json& a, const std::vector<T>& values, int components) {
    std::vector<float> lo(components, 3.4e38f), hi(components, -3.4e38f);
    for (const T& v : values) {
      const float* f = reinterpret_cast<const float*>(&v);
      for (int c = 0; c < components; ++c) lo[c] = std::min(lo[c], f[c]), hi[c] = std::max(hi[c], f[c]);
    }
    a["min"] = lo;
    a["max"] = hi;
  }
  std::string buffer_;
};

std::vector<Vec3> mirrored(const std::vector<Vec3>& v) {
  std::vector<Vec3> out;
  out.reserve(v.size());
  for (const Vec3& p : v) out.push_back(mirror(p));
  return out;
}

// Writes the mesh's arrays into the buffer and returns the JSON that refers to them. Optional
// attributes are left out when empty.
Json primitive(Writer& w, const Mesh& m) {
  Json attributes = {{"POSITION", w.accessor(mirrored(m.vertices), gl_float, "VEC3", 3, true)}};
  if (!m.normals.empty()) attributes["NORMAL"] = w.accessor(mirrored(m.normals), gl_float, "VEC3", 3);
  if (!m.uv.empty()) {
    // glTF's texture origin is the top left corner.
    std::vector<Vec2> uv;
    // The engine counts v from the bottom, so 0.25 there is 0.75 in the file.
    for (const Vec2& t : m.uv) uv.push_back({t.x, 1.0f - t.y});
    attributes["TEXCOORD_0"] = w.accessor(uv, gl_float, "VEC2", 2);
  }
  if (!m.colors.empty()) attributes["COLOR_0"] = w.accessor(m.colors, gl_float, "VEC4", 4);
  if (m.skinned()) {
    std::vector<std::array<std::uint16_t, 4>> joints;
    std::vector<Vec4> weights;
    for (const BoneWeight& b : m.bone_weights) {
      joints.push_back({});
      // These are places in the mesh's bone list, not node numbers; write_meshes writes that list
      // as the skin's joints in the same order.
      for (int k = 0; k < 4; ++k) joints.back()[k] = static_cast<std::uint16_t>(b.bone_index[k]);
      weights.push_back({b.weight[0], b.weight[1], b.weight[2], b.weight[3]});
    }
    attributes["JOINTS_0"] = w.accessor(joints, gl_unsigned_short, "VEC4", 4);
    attributes["WEIGHTS_0"] = w.accessor(weights, gl_float, "VEC4", 4);
  }
  // The indices are written unchanged: mirroring the positions already reverses the winding along
  // with the frame.
  Json p = {{"attributes", attributes}, {"indices", w.accessor(m.triangles, gl_unsigned_int, "SCALAR", 1)}};
  for (const BlendShape& s : m.blend_shapes) {
    // mesh_json and weight_channels skip shapes without frames in the same way. The three must
    // agree, since a target is known by its position among those written.
    if (s.frames.empty()) continue;
    // A glTF target is a single shape, so of several frames the last one stands for the blend
    // shape.
    const BlendShapeFrame& f = s.frames.back();
    Json t = {{"POSITION", w.accessor(mirrored(f.delta_vertices), gl_float, "VEC3", 3, true)}};
    if (!f.delta_normals.empty()) t["NORMAL"] = w.accessor(mirrored(f.delta_normals), gl_float, "VEC3", 3);
    p["targets"].push_back(t);
  }
  return p;
}

// The renderer's default weights (0 to 100) as glTF's (0 to 1).
Json mesh_json(Writer& w, const ModelMesh& mm) {
  const Mesh& m = mm.mesh;
  Json j = {{"name", m.name}, {"primitives", Json::array({primitive(w, m)})}};
  Json names = Json::array();
  std::vector<float> weights;
  for (std::size_t i = 0; i < m.blend_shapes.size(); ++i) {
    if (m.blend_shapes[i].frames.empty()) continue;
    names.push_back(m.blend_shapes[i].name);
    // A weight of 25 is written as 0.25. The weight list may be shorter than the shape list, or
    // empty, and a missing entry counts as 0.
    weights.push_back(i < mm.blend_shape_weights.size() ? mm.blend_shape_weights[i] / 100.0f : 0.0f);
  }
  if (!names.empty()) {
    // glTF has no field for a target's name; extras.targetNames is the common convention for it.
    j["extras"] = {{"targetNames", names}};
    j["weights"] = weights;
  }
  return j;
}

// Writes the nodes in the model's order, so that a model index is also the glTF index. Bones,
// parents and animation targets are written on that basis.
void write_nodes(Writer& w, const SkinnedModel& model) {
  Json& nodes = w.doc["nodes"] = Json::array();
  Json roots = Json::array();
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    const ModelNode& n = model.nodes[i];
    const Quat r = mirror(n.rotation);
    // glTF stores a quaternion as x, y, z, w, while the engine's constructor takes w first.
    nodes.push_back({{"name", n.name},
                     {"translation", {-n.position.x, n.position.y, n.position.z}},
                     {"rotation", {r.x, r.y, r.z, r.w}},
                     {"scale", {n.scale.x, n.scale.y, n.scale.z}}});
    if (n.parent >= 0) {
      // The parent's entry must already be in the array, so a parent has to come before its
      // children in the model.
      nodes[n.parent]["children"].push_back(i);
    } else {
      roots.push_back(i);
    }
  }
  w.doc["scene"] = 0;
  w.doc["scenes"] = Json::array({{{"nodes", roots}}});
}

// A node carries one mesh: a second mesh of the same node rides on a child node of its own.
int mesh_node(Writer& w, int node, const std::string& mesh_name) {
  Json& nodes = w.doc["nodes"];
  if (!nodes[node].contains("mesh")) return node;
  // The child has no transform of its own, so it sits exactly where its parent does: mesh "hat" on
  // node "body" gets a node "body_hat". Being added at the end, it leaves the model's own node
  // indices as they were.
  nodes.push_back({{"name", nodes[node]["name"].get<std::string>() + "_" + mesh_name}});
  const int child = static_cast<int>(nodes.size()) - 1;
  nodes[node]["children"].push_back(child);
  return child;
}

void write_meshes(Writer& w, const SkinnedModel& model) {
  for (const ModelMesh& mm : model.meshes) {
    // A mesh whose node is not in the model is left out, and so gets no entry in mesh_nodes.
    if (mm.node < 0 || mm.node >= static_cast<int>(model.nodes.size())) continue;
    w.doc["meshes"].push_back(mesh_json(w, mm));
    const int node = mesh_node(w, mm.node, mm.mesh.name);
    w.mesh_nodes[&mm] = node;
    w.doc["nodes"][node]["mesh"] = w.doc["meshes"].size() - 1;
    if (mm.bones.empty()) continue;
    std::vector<Mat4> inverse_binds;
    for (const Mat4& m : mm.mesh.bind_poses) inverse_binds.push_back(mirror(m));
    // mm.bones can be written as it is, since its node indices are also glTF's. The inverse bind
    // matrices must follow the same order, one per joint.
    w.doc["skins"].push_back(
        {{"joints", mm.bones}, {"inverseBindMatrices", w.accessor(inverse_binds, gl_float, "MAT4", 16)}});
    w.doc["nodes"][node]["skin"] = w.doc["skins"].size() - 1;
  }
}

// Adds one sampler and one channel for a node's translation, rotation or scale. value turns a key
// into what is stored, and its return type decides the accessor's type.
template <class K, class F>
void channel(Writer& w, Json& anim, int node, const char* path, const std::vector<K>& keys, F value) {
  if (keys.empty()) return;
  std::vector<float> times;
  using V = decltype(value(keys.front()));
  std::vector<V> values;
  for (const K& k : keys) times.push_back(k.time), values.push_back(value(k));
  const int input = w.accessor(times, gl_float, "SCALAR", 1, true);
  // Told apart by size: a Vec4 rotation has 16 bytes and four floats, a Vec3 has 12 bytes and
  // three.
  const char* type = sizeof(V) == 16 ? "VEC4" : "VEC3";
  const int output = w.accessor(values, gl_float, type, sizeof(V) / 4);
  anim["samplers"].push_back({{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
  anim["channels"].push_back({{"sampler", anim["samplers"].size() - 1}, {"target", {{"node", node}, {"path", path}}}});
}

// Compares the full path of each node in turn and returns the first match, or -1. Where two nodes
// have the same path, the earlier one is taken.
int node_of_path(const SkinnedModel& model, const std::string& path) {
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    if (model.node_path(static_cast<int>(i)) == path) return static_cast<int>(i);
  }
  return -1;
}

// Interpolates linearly between the two keys around t and holds the end values outside them. With
// keys 0 at 0 s and 100 at 2 s, t = 0.5 gives 100 * 0.5 / 2 = 25. The keys must be sorted by time,
// and there must be at least one.
float sample_weight(const std::vector<FloatKey>& keys, float t) {
  if (t <= keys.front().time) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t > keys[i].time) continue;
    const float span = keys[i].time - keys[i - 1].time;
    return span > 0.0f ? keys[i - 1].value + (keys[i].value - keys[i - 1].value) * (t - keys[i - 1].time) / span
                       : keys[i].value;
  }
  return keys.back().value;
}

// glTF keys all the morph weights of a node's mesh at once: the clip's shape curves of one node are
// sampled at the union of their key times, shapes without a curve held at the mesh's default weight.
void weight_channels(Writer& w, Json& anim, const SkinnedModel& model, const AnimationClip& clip) {
  std::vector<std::string> done;
  for (const BlendShapeCurve& first : clip.shapes) {
    // The first curve of a path handles every curve of that path, so the later ones are passed
    // over; otherwise the node would get several channels for the same weights.
    if (std::find(done.begin(), done.end(), first.path) != done.end()) continue;
    done.push_back(first.path);
    const int node = node_of_path(model, first.path);
    auto mm =
        std::find_if(model.meshes.begin(), model.meshes.end(), [&](const ModelMesh& m) { return m.node == node; });
    if (node < 0 || mm == model.meshes.end()) continue;
    std::vector<float> times;
    for (const BlendShapeCurve& c : clip.shapes) {
      if (c.path != first.path) continue;
      for (const FloatKey& k : c.weights) times.push_back(k.time);
    }
    std::sort(times.begin(), times.end());
    // Curves with keys at 0 and 1 and at 0.5 and 1 give the times 0, 0.5 and 1. As every key of
    // each curve is among them, linear interpolation between samples loses nothing.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.empty()) continue;
    std::vector<float> values;
    for (float t : times) {
      // The values go in time by time, and within a time in the order of the written targets, as
      // glTF lays them out: 3 times and 2 targets make 6 values.
      for (std::size_t shape = 0; shape < mm->mesh.blend_shapes.size(); ++shape) {
        if (mm->mesh.blend_shapes[shape].frames.empty()) continue;
        // A curve without keys is treated as no curve, because sample_weight reads the first key
        // unasked.
        auto c = std::find_if(clip.shapes.begin(), clip.shapes.end(), [&](const BlendShapeCurve& x) {
          return x.path == first.path && x.shape == static_cast<int>(shape) && !x.weights.empty();
        });
        const float fixed = shape < mm->blend_shape_weights.size() ? mm->blend_shape_weights[shape] : 0.0f;
        values.push_back((c == clip.shapes.end() ? fixed : sample_weight(c->weights, t)) / 100.0f);
      }
    }
    const int input = w.accessor(times, gl_float, "SCALAR", 1, true);
    const int output = w.accessor(values, gl_float, "SCALAR", 1);
    anim["samplers"].push_back({{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
    // The mesh may have been put on a child node, so the target comes from mesh_nodes and not from
    // the path. The entry exists, because write_meshes records each mesh whose node index is in
    // range, and this one's is.
    anim["channels"].push_back(
        {{"sampler", anim["samplers"].size() - 1}, {"target", {{"node", w.mesh_nodes.at(&*mm)}, {"path", "weights"}}}});
  }
}

void write_clips(Writer& w, const SkinnedModel& model) {
  for (const AnimationClip& clip : model.clips) {
    Json anim = {{"name", clip.name}, {"samplers", Json::array()}, {"channels", Json::array()}};
    for (const TransformCurve& c : clip.curves) {
      const int node = node_of_path(model, c.path);
      // A curve whose path matches no node is dropped; the rest of the clip is still written.
      if (node < 0) continue;
      channel(w, anim, node, "translation", c.position, [](const VecKey& k) { return mirror(k.value); });
      channel(w, anim, node, "rotation", c.rotation, [](const QuatKey& k) {
        const Quat q = mirror(k.value);
        return Vec4(q.x, q.y, q.z, q.w);
      });
      channel(w, anim, node, "scale", c.scale, [](const VecKey& k) { return k.value; });
    }
    weight_channels(w, anim, model, clip);
    // glTF does not allow an animation without channels, so a clip that yields none is left out.
    if (!anim["channels"].empty()) w.doc["animations"].push_back(anim);
  }
}

}  // namespace

// Walks from the node up to its root and puts each name in front, as in "hips/spine/head". An
// index outside the list gives an empty path.
std::string SkinnedModel::node_path(int node) const {
  std::string path;
  for (int n = node; n >= 0 && n < static_cast<int>(nodes.size()); n = nodes[n].parent) {
    path = path.empty() ? nodes[n].name : nodes[n].name + "/" + path;
    // Parents come before their children, so the index must fall at each step. Stopping when it
    // does not keeps a loop in the parent links from running forever.
    if (nodes[n].parent >= n) break;
  }
  return path;
}

// The order is fixed: meshes attach to nodes already written, and clips need the mesh nodes that
// write_meshes records.
std::string write_gltf(const SkinnedModel& model) {
  Writer w;
  write_nodes(w, model);
  write_meshes(w, model);
  write_clips(w, model);
  return w.finish();
}

}  // namespace engine
