// Blend shapes drawn on the GPU: the renderer's heaviest shapes bound as vertex attributes of its own
// geometry, weighted by one uniform, added by the vertex shaders before skinning.
#include "engine/render/osg/renderer_impl.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

bool drawable(const Mesh& mesh, std::size_t shape) {
  const BlendShape& s = mesh.blend_shapes[shape];
  return !s.frames.empty() && s.frames.back().delta_vertices.size() == mesh.vertices.size();
}

osg::Vec3Array* vec3_array(const std::vector<Vec3>& v) {
  auto* a = new osg::Vec3Array(static_cast<unsigned>(v.size()));
  if (!v.empty()) std::memcpy(static_cast<void*>(&(*a)[0]), v.data(), v.size() * sizeof(Vec3));
  return a;
}

// The shapes with the largest weights, heaviest first; ties go to the lower index. -1 fills the rest.
std::array<int, max_drawn_shapes> heaviest(const std::vector<float>& weights, const Mesh& mesh) {
  std::array<int, max_drawn_shapes> best;
  best.fill(-1);
  const std::size_t n = std::min(weights.size(), mesh.blend_shapes.size());
  auto magnitude = [&](int i) { return i < 0 ? 0.0f : std::fabs(weights[i]); };
  for (std::size_t i = 0; i < n; ++i) {
    const float w = std::fabs(weights[i]);
    if (!(w > 0.0f) || !std::isfinite(w) || !drawable(mesh, i)) continue;
    auto at = std::find_if(best.begin(), best.end(), [&](int b) { return w > magnitude(b); });
    if (at == best.end()) continue;
    std::move_backward(at, best.end() - 1, best.end());
    *at = static_cast<int>(i);
  }
  return best;
}

}  // namespace

std::unique_ptr<ShapeSlots> make_shape_slots(const Mesh& mesh, osg::Geometry& g) {
  if (mesh.blend_shapes.empty()) return nullptr;
  auto s = std::make_unique<ShapeSlots>();
  s->geometry = &g;
  s->deltas.resize(mesh.blend_shapes.size());
  s->normals.resize(mesh.blend_shapes.size());
  s->weights = new osg::Uniform("u_shape_weights", osg::Vec4f());
  g.getOrCreateStateSet()->addUniform(s->weights);
  g.getOrCreateStateSet()->setDefine("BLEND_SHAPES");
  // Culling sees the mesh as far as any shape can take it.
  osg::BoundingBox box;
  for (std::size_t k = 0; k < mesh.blend_shapes.size(); ++k) {
    if (!drawable(mesh, k)) continue;
    const std::vector<Vec3>& d = mesh.blend_shapes[k].frames.back().delta_vertices;
    for (std::size_t i = 0; i < d.size(); ++i) {
      const Vec3 p = mesh.vertices[i] + d[i];
      box.expandBy(osg::Vec3(p.x, p.y, p.z));
    }
  }
  g.setInitialBound(box);
  return s;
}

// Shapes still among the heaviest keep their slots, so a weight that only changes binds nothing; a slot
// whose shape left is unbound. Deltas are those of the shape's last frame, scaled by weight / 100.
void pose_shapes(const SkinnedMeshRenderer& r, const Mesh& mesh, ShapeSlots& s) {
  const std::array<int, max_drawn_shapes> want = heaviest(r.blend_shape_weights, mesh);
  std::array<int, max_drawn_shapes> next;
  next.fill(-1);
  for (unsigned k = 0; k < max_drawn_shapes; ++k) {
    if (std::find(want.begin(), want.end(), s.drawn[k]) != want.end()) next[k] = s.drawn[k];
  }
  for (int shape : want) {
    if (shape < 0 || std::find(next.begin(), next.end(), shape) != next.end()) continue;
    *std::find(next.begin(), next.end(), -1) = shape;
  }
  osg::Vec4f weights;
  for (unsigned k = 0; k < max_drawn_shapes; ++k) {
    const int shape = next[k];
    if (shape != s.drawn[k]) bind(s, mesh, k, shape);
    weights[k] = shape < 0 ? 0.0f : r.blend_shape_weights[shape] / 100.0f;
  }
  s.weights->set(weights);
}

void bind(ShapeSlots& s, const Mesh& mesh, unsigned slot, int shape) {
  s.drawn[slot] = shape;
  osg::Vec3Array* delta = nullptr;
  osg::Vec3Array* normal = nullptr;
  if (shape >= 0) {
    const BlendShapeFrame& f = mesh.blend_shapes[shape].frames.back();
    if (!s.deltas[shape]) s.deltas[shape] = vec3_array(f.delta_vertices);
    if (!s.normals[shape] && f.delta_normals.size() == mesh.vertices.size())
      s.normals[shape] = vec3_array(f.delta_normals);
    delta = s.deltas[shape].get();
    normal = s.normals[shape].get();
  }
  s.geometry->setVertexAttribArray(shape_delta_attributes[slot], delta, osg::Array::BIND_PER_VERTEX);
  s.geometry->setVertexAttribArray(shape_normal_attributes[slot], normal, osg::Array::BIND_PER_VERTEX);
}

}  // namespace engine
