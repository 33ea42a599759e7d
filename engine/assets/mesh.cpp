/*
 * Recomputes the bounds and normals of a triangle mesh, appends blend shape frames by name, and
 * joins several meshes into one. combine_meshes first scans its entries to learn which attributes
 * the result needs, then appends one mesh at a time: vertices, attributes, bind poses, transform
 * and triangles. The helpers find the mesh just appended by counting back from the end of the
 * output lists, so each transform must run before the next mesh is added. Bounds are computed
 * once, after the last entry.
 */
#include "engine/assets/mesh.hpp"

#include <algorithm>

namespace engine {

// Both corners are worked out before center and extents change, since min() and max() derive from
// those fields. A default Bounds is a point at the origin, so growing one also encloses the
// origin.
void Bounds::encapsulate(const Bounds& other) {
  const Vec3 lo = glm::min(min(), other.min());
  const Vec3 hi = glm::max(max(), other.max());
  center = (lo + hi) * 0.5f;
  extents = (hi - lo) * 0.5f;
}

void Mesh::recalculate_bounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
  // lies away from it.
  Vec3 lo = vertices.front();
  Vec3 hi = vertices.front();
  for (const Vec3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds.center = (lo + hi) * 0.5f;
  bounds.extents = (hi - lo) * 0.5f;
}

// Gives each vertex the sum of its triangles' cross products, scaled to unit length. A cross
// product is twice as long as the triangle's area, so large triangles weigh more. Only triangles
// sharing an index are smoothed together; vertices duplicated at one position keep separate
// normals.
void Mesh::recalculate_normals() {
  normals.assign(vertices.size(), Vec3(0.0f));
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    // A triangle with an index past the vertices is skipped, as it would read and write outside
    // the lists.
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Clockwise front faces seen from outside, as the left-handed frame has them.
    const Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const float len = glm::length(n);
    // A vertex without triangles, or whose triangles cancel out, has a sum near zero; it gets the
    // up vector instead of a division by zero.
    n = len > 1e-12f ? n / len : vec_up;
  }
}

void Mesh::clear() {
  // The name is moved out first because the assignment below resets every member.
  std::string keep = std::move(name);
  *this = Mesh{};
  name = std::move(keep);
}

// With duplicate names the first shape wins.
int Mesh::blend_shape_index(std::string_view shape) const {
  for (std::size_t i = 0; i < blend_shapes.size(); ++i) {
    if (blend_shapes[i].name == shape) return static_cast<int>(i);
  }
  return -1;
}

// Frames stay in the order of the calls; they are not sorted by weight.
void Mesh::add_blend_shape_frame(std::string_view shape, float weight, std::vector<Vec3> delta_vertices,
                                 std::vector<Vec3> delta_normals, std::vector<Vec3> delta_tangents) {
  int i = blend_shape_index(shape);
  if (i < 0) {
    blend_shapes.push_back({std::string(shape), {}});
    i = static_cast<int>(blend_shapes.size()) - 1;
  }
  blend_shapes[i].frames.push_back(
      {weight, std::move(delta_vertices), std::move(delta_normals), std::move(delta_tangents)});
}

namespace {

struct Present {
  bool normals = false, tangents = false, uv = false, colors = false, weights = false;
};

// One mesh holding an attribute is enough for the whole result to carry it.
Present attributes_of(std::span<const CombineEntry> entries) {
  Present p;
  for (const CombineEntry& e : entries) {
    if (!e.mesh) continue;
    p.normals |= !e.mesh->normals.empty();
    p.tangents |= !e.mesh->tangents.empty();
    p.uv |= !e.mesh->uv.empty();
    p.colors |= !e.mesh->colors.empty();
    p.weights |= !e.mesh->bone_weights.empty();
  }
  return p;
}

// The attribute of `from` when it holds one per vertex, else `fill` for each of its vertices.
template <class T>
void append_attribute(std::vector<T>& to, const std::vector<T>& from, std::size_t count, const T& fill) {
  // A list of the wrong length is replaced as a whole: 3 uvs for 4 vertices give 4 fill values.
  // This keeps each output list parallel to the vertices.
  if (from.size() == count) {
    to.insert(to.end(), from.begin(), from.end());
  } else {
    to.insert(to.end(), count, fill);
  }
}

void append_transformed(Mesh& out, const Mesh& m, const Mat4& transform) {
  const glm::mat3 linear(transform);
  // The inverse transpose keeps normals perpendicular under uneven scale: with x doubled, (1, 1,
  // 0) turns into (0.5, 1, 0) before normalizing.
  const glm::mat3 normal_matrix = glm::transpose(glm::inverse(linear));
  for (std::size_t i = out.vertices.size() - m.vertices.size(); i < out.vertices.size(); ++i) {
    out.vertices[i] = Vec3(transform * Vec4(out.vertices[i], 1.0f));
  }
  // A mesh without normals was filled with zeros; the range is then empty, since normalizing a
  // zero vector divides by zero.
  for (std::size_t i = out.normals.size() - (m.normals.empty() ? 0 : m.vertices.size()); i < out.normals.size(); ++i) {
    out.normals[i] = glm::normalize(normal_matrix * out.normals[i]);
  }
  for (std::size_t i = out.tangents.size() - (m.tangents.empty() ? 0 : m.vertices.size()); i < out.tangents.size();
       ++i) {
    // Tangents lie along the surface, so they take the plain linear part; w is carried over
    // unchanged.
    out.tangents[i] = Vec4(glm::normalize(linear * Vec3(out.tangents[i])), out.tangents[i].w);
  }
}

void append_triangles(Mesh& out, const Mesh& m, std::uint32_t base, bool merge) {
  // Taken before the append, so it is where this mesh's indices begin and what its ranges are
  // shifted by.
  const std::uint32_t first = static_cast<std::uint32_t>(out.triangles.size());
  for (std::uint32_t t : m.triangles) out.triangles.push_back(t + base);
  if (merge) return;
  // A mesh without ranges gets one over its whole list; otherwise its triangles would belong to no
  // sub-mesh in the result.
  if (m.sub_meshes.empty()) {
    out.sub_meshes.push_back({first, static_cast<std::uint32_t>(m.triangles.size())});
    return;
  }
  for (const SubMesh& s : m.sub_meshes) out.sub_meshes.push_back({s.first_index + first, s.index_count});
}

}  // namespace

Mesh combine_meshes(std::span<const CombineEntry> entries, const CombineOptions& options) {
  const Present present = attributes_of(entries);
  Mesh out;
  for (const CombineEntry& e : entries) {
    if (!e.mesh) continue;
    const Mesh& m = *e.mesh;
    const std::size_t n = m.vertices.size();
    // Both offsets are read before this mesh is appended. After a first mesh of 4 vertices and 2
    // bind poses, vertex index 0 of the second becomes 4 and its bone 0 becomes 2.
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    const int bone_shift = static_cast<int>(out.bind_poses.size());
    out.vertices.insert(out.vertices.end(), m.vertices.begin(), m.vertices.end());
    if (present.normals) append_attribute(out.normals, m.normals, n, Vec3(0.0f));
    if (present.tangents) append_attribute(out.tangents, m.tangents, n, Vec4(0.0f));
    if (present.uv) append_attribute(out.uv, m.uv, n, Vec2(0.0f));
    if (present.colors) append_attribute(out.colors, m.colors, n, Vec4(1.0f));
    if (present.weights) {
      append_attribute(out.bone_weights, m.bone_weights, n, BoneWeight{});
      for (std::size_t i = out.bone_weights.size() - n; i < out.bone_weights.size(); ++i) {
        for (int& b : out.bone_weights[i].bone_index) b += bone_shift;
      }
    }
    out.bind_poses.insert(out.bind_poses.end(), m.bind_poses.begin(), m.bind_poses.end());
    if (options.apply_transforms && e.transform != Mat4(1.0f)) append_transformed(out, m, e.transform);
    append_triangles(out, m, base, options.merge_sub_meshes);
  }
  out.recalculate_bounds();
  return out;
}

}  // namespace engine
