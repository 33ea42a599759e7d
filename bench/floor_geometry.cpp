/*
 * Turns engine meshes, groups of still meshes and live particles into OSG geometries. Raw pointers
 * come back with no reference held, so the caller has to put them in a ref_ptr or a scene node.
 * Large geometries go through cut(), which gives lists of source indices per cell, and part_of(),
 * which builds a standalone geometry from each list; terrain tiles then pass through simplified()
 * once per level and get a distance callback. The tiling steps expect the layout that
 * geometry_of() and merged() produce: a Vec3Array of positions and a single indexed triangle list.
 */
#include "bench/floor_geometry.hpp"

#include <meshoptimizer.h>
#include <osg/BoundingBox>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace bench_floor {
namespace {

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Copies the elements byte for byte, so the engine's vector type must have the same layout as the
// OSG element; the assertion checks only the size. The copy is skipped for an empty source because
// there is no first element to take the address of.
template <class A, class V>
A* array_of(const std::vector<V>& src) {
  static_assert(sizeof(typename A::ElementDataType) == sizeof(V));
  auto* a = new A(static_cast<unsigned>(src.size()));
  if (!src.empty()) std::memcpy(static_cast<void*>(&(*a)[0]), src.data(), src.size() * sizeof(V));
  return a;
}

// Buffer objects replace display lists here, so vertex arrays that several geometries share need
// not be compiled into a list for each of them.
osg::Geometry* empty_geometry() {
  auto* g = new osg::Geometry;
  g->setUseDisplayList(false);
  g->setUseVertexBufferObjects(true);
  return g;
}

// Gives null unless the geometry has exactly one primitive set and that set uses 32-bit indices.
// cut() takes null as nothing to cut, while simplified() dereferences the result and so needs a
// geometry that passes.
const osg::DrawElementsUInt* triangle_list(const osg::Geometry& g) {
  return g.getNumPrimitiveSets() == 1 ? dynamic_cast<const osg::DrawElementsUInt*>(g.getPrimitiveSet(0)) : nullptr;
}

// Element k of the result is source[used[k]]. The cast is unchecked, so A must match the array's
// real type, which gather_any() makes sure of by switching on it.
template <class A>
A* gather(const osg::Array& source, const std::vector<std::uint32_t>& used) {
  const auto& in = static_cast<const A&>(source);
  auto* out = new A;
  out->reserve(used.size());
  for (std::uint32_t i : used) out->push_back(in[i]);
  return out;
}

// Handles float vectors of two to four components; another array type gives null, and the part is
// then left without that array.
osg::Array* gather_any(const osg::Array& source, const std::vector<std::uint32_t>& used) {
  switch (source.getType()) {
    case osg::Array::Vec2ArrayType: return gather<osg::Vec2Array>(source, used);
    case osg::Array::Vec3ArrayType: return gather<osg::Vec3Array>(source, used);
    case osg::Array::Vec4ArrayType: return gather<osg::Vec4Array>(source, used);
    default: return nullptr;
  }
}

// The triangles given with only the vertices they use.
osg::Geometry* part_of(const osg::Geometry& whole, const std::vector<std::uint32_t>& triangles) {
  std::unordered_map<std::uint32_t, std::uint32_t> renumbered;
  std::vector<std::uint32_t> used;
  auto* indices = new osg::DrawElementsUInt(GL_TRIANGLES);
  for (std::uint32_t i : triangles) {
    // A vertex gets the next free number when first met and keeps it afterwards. Source indices 7,
    // 3, 7 give used = {7, 3} and new indices 0, 1, 0, so gathering in the order of `used` matches
    // the new numbering.
    auto [it, fresh] = renumbered.try_emplace(i, static_cast<std::uint32_t>(used.size()));
    if (fresh) used.push_back(i);
    indices->push_back(it->second);
  }
  osg::Geometry* g = empty_geometry();
  g->setVertexArray(gather_any(*whole.getVertexArray(), used));
  if (const osg::Array* n = whole.getNormalArray())
    g->setNormalArray(gather_any(*n, used), osg::Array::BIND_PER_VERTEX);
  for (unsigned unit = 0; unit < whole.getNumTexCoordArrays(); ++unit) {
    if (const osg::Array* t = whole.getTexCoordArray(unit)) g->setTexCoordArray(unit, gather_any(*t, used));
  }
  if (const osg::Array* c = whole.getColorArray(); c && c->getBinding() == osg::Array::BIND_PER_VERTEX) {
    g->setColorArray(gather_any(*c, used), osg::Array::BIND_PER_VERTEX);
  } else if (c) {
    // A single colour for the whole mesh does not depend on vertex numbering, so the parts share
    // the source's array instead of gathering from it.
    g->setColorArray(const_cast<osg::Array*>(c), osg::Array::BIND_OVERALL);
  }
  g->addPrimitiveSet(indices);
  return g;
}

// Triangles sorted into side x side cells over x and z by their centres; empty cells dropped.
std::vector<std::vector<std::uint32_t>> cells_of(const osg::Vec3Array& v, const osg::DrawElementsUInt& e, int side) {
  osg::BoundingBox box;
  for (const osg::Vec3f& p : v) box.expandBy(p);
  // The lower bound keeps the division in `cell` defined for a mesh with no extent along x or z.
  const float wx = std::max(box.xMax() - box.xMin(), 1e-6f), wz = std::max(box.zMax() - box.zMin(), 1e-6f);
  const auto cell = [side](float at, float low, float width) {
    // With side 4, low 0 and width 100, a centre at 30 gives 1.2 and lands in cell 1. One at 100
    // gives 4, which the clamp brings back to cell 3.
    return std::clamp(static_cast<int>((at - low) / width * static_cast<float>(side)), 0, side - 1);
  };
  std::vector<std::vector<std::uint32_t>> cells(static_cast<std::size_t>(side * side));
  for (std::size_t t = 0; t < e.size() / 3; ++t) {
    // A triangle goes whole into the cell of its centre, so none is split or drawn twice, though a
    // tile's bounds may reach into its neighbour's cell.
    const osg::Vec3f c = (v[e[3 * t]] + v[e[3 * t + 1]] + v[e[3 * t + 2]]) / 3.0f;
    auto& into = cells[static_cast<std::size_t>(cell(c.z(), box.zMin(), wz) * side + cell(c.x(), box.xMin(), wx))];
    for (int k = 0; k < 3; ++k) into.push_back(e[3 * t + k]);
  }
  std::erase_if(cells, [](const auto& c) { return c.empty(); });
  return cells;
}

// For 20000 triangles at 8192 a tile the ratio is 2.44 and its root 1.56, so the side is 2 and
// there are up to 4 cells. The cap of 16 limits a mesh to 256 cells; beyond that the tiles hold
// more than `per_tile` on average.
int side_for(std::size_t triangles, std::size_t per_tile) {
  return std::min(16, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(triangles) / per_tile))));
}

// Tiles of about `per_tile` triangles once the mesh holds more than twice that.
std::vector<std::vector<std::uint32_t>> cut(const osg::Geometry& whole, std::size_t per_tile) {
  const auto* v = static_cast<const osg::Vec3Array*>(whole.getVertexArray());
  const osg::DrawElementsUInt* e = triangle_list(whole);
  const std::size_t count = e ? e->size() / 3 : 0;
  // An empty result tells the callers to keep the geometry whole. With 8192 a tile, 16384
  // triangles stay whole and 16385 are cut.
  if (!v || v->empty() || count <= 2 * per_tile) return {};
  return cells_of(*v, *e, side_for(count, per_tile));
}

// Culls a drawable whose bounding centre lies outside a range of distances from a fixed eye, not
// from the camera being culled for, so each camera that sees a tile picks the same level. The eye
// must be in the drawable's own frame. Squares are compared to spare the root, and the range is
// half open: at exactly 120 the range 0 to 120 culls and the range 120 to 250 draws.
class DistanceRange : public osg::DrawableCullCallback {
 public:
  DistanceRange(osg::Vec3f eye, float near, float far) : eye_(eye), near2_(near * near), far2_(far * far) {}
  bool cull(osg::NodeVisitor*, osg::Drawable* d, osg::RenderInfo*) const override {
    const float d2 = (d->getBound().center() - eye_).length2();
    return d2 < near2_ || d2 >= far2_;
  }

 private:
  osg::Vec3f eye_;
  float near2_, far2_;
};

// `from` is the distance at which the level takes over, and `error` is how far simplification may
// move the surface.
struct Level {
  float from;
  float error;  // metres
};
// Must start at 0 and rise, because terrain_tiles_of() ends each level where the next one begins.
// Even the nearest level is simplified, within 2 cm.
constexpr Level levels[] = {{0.0f, 0.02f}, {120.0f, 0.25f}, {250.0f, 1.0f}};

// Border vertices stay, so that neighbouring tiles at other levels meet edge to edge.
osg::Geometry* simplified(const osg::Geometry& tile, const Level& level) {
  const auto& v = *static_cast<const osg::Vec3Array*>(tile.getVertexArray());
  const osg::DrawElementsUInt& e = *triangle_list(tile);
  const osg::BoundingBox& box = tile.getBoundingBox();
  // meshopt_simplify takes its error relative to the mesh's largest extent, so metres are divided
  // by it: 0.25 m on a tile 50 m wide is passed as 0.005. The lower bound avoids dividing by zero.
  const float extent = std::max({box.xMax() - box.xMin(), box.yMax() - box.yMin(), box.zMax() - box.zMin(), 1e-6f});
  auto* indices = new osg::DrawElementsUInt(GL_TRIANGLES, e.size());
  // The output buffer must have room for as many indices as went in, and is cut afterwards to the
  // count returned. A target of 0 indices leaves the error limit and the locked border as what
  // stops the reduction.
  indices->resize(meshopt_simplify(&indices->front(), &e.front(), e.size(), v.front().ptr(), v.size(),
                                   sizeof(osg::Vec3f), 0, level.error / extent, meshopt_SimplifyLockBorder));
  // The shallow copy shares the tile's vertex arrays, so a level costs only its own index list.
  // The copied primitive set is dropped from the copy alone; the tile keeps its own for the next
  // level.
  auto* g = new osg::Geometry(tile, osg::CopyOp::SHALLOW_COPY);
  g->removePrimitiveSet(0, g->getNumPrimitiveSets());
  g->addPrimitiveSet(indices);
  return g;
}

// The faces of the object's box that uvs in metres are projected on.
Vec3 box_tangent(Vec3 n) {
  // The largest component of the normal picks the face, ties going to x, then y, then z. A normal
  // of (1, 0, 0) gives the tangent (0, 0, -1); a zero normal falls in the x case and gives a zero
  // tangent.
  const Vec3 a = glm::abs(n);
  if (a.x >= a.y && a.x >= a.z) return {0.0f, 0.0f, n.x < 0.0f ? 1.0f : (n.x > 0.0f ? -1.0f : 0.0f)};
  if (a.y >= a.z) return {1.0f, 0.0f, 0.0f};
  return {n.z < 0.0f ? -1.0f : (n.z > 0.0f ? 1.0f : 0.0f), 0.0f, 0.0f};
}

Vec3 box_bitangent(Vec3 n) {
  const Vec3 a = glm::abs(n);
  // The strict test against x sends ties to the x face, as box_tangent() does; otherwise a normal
  // like (1, 1, 0) would mix the axes of two faces.
  if (a.y > a.x && a.y >= a.z) return {0.0f, 0.0f, n.y < 0.0f ? 1.0f : (n.y > 0.0f ? -1.0f : 0.0f)};
  return {0.0f, 1.0f, 0.0f};
}

osg::Vec3f vec(Vec3 v) { return {v.x, v.y, v.z}; }

}  // namespace

osg::Geometry* geometry_of(const engine::Mesh& mesh, unsigned bone_index_attribute, unsigned bone_weight_attribute) {
  osg::Geometry* g = empty_geometry();
  g->setVertexArray(array_of<osg::Vec3Array>(mesh.vertices));
  // Per-vertex data is used only when there is one element per vertex, since a shorter array would
  // be read past its end.
  if (mesh.normals.size() == mesh.vertices.size()) {
    g->setNormalArray(array_of<osg::Vec3Array>(mesh.normals), osg::Array::BIND_PER_VERTEX);
  }
  if (mesh.uv.size() == mesh.vertices.size()) g->setTexCoordArray(0, array_of<osg::Vec2Array>(mesh.uv));
  if (!mesh.colors.empty() && mesh.colors.size() == mesh.vertices.size()) {
    g->setColorArray(array_of<osg::Vec4Array>(mesh.colors), osg::Array::BIND_PER_VERTEX);
  } else {
    // One white value for the whole mesh gives shaders a defined gl_Color; with no array bound
    // they would see whatever colour was current.
    auto* white = new osg::Vec4Array;
    white->push_back(osg::Vec4(1, 1, 1, 1));
    g->setColorArray(white, osg::Array::BIND_OVERALL);
  }
  if (mesh.skinned() && mesh.bone_weights.size() == mesh.vertices.size()) {
    auto* index = new osg::Vec4Array;
    auto* weight = new osg::Vec4Array;
    for (const engine::BoneWeight& b : mesh.bone_weights) {
      // Bone indices are stored as floats to fit a vec4 attribute; the caster shader turns them
      // back with int().
      index->push_back(osg::Vec4(b.bone_index[0], b.bone_index[1], b.bone_index[2], b.bone_index[3]));
      weight->push_back(osg::Vec4(b.weight[0], b.weight[1], b.weight[2], b.weight[3]));
    }
    g->setVertexAttribArray(bone_index_attribute, index, osg::Array::BIND_PER_VERTEX);
    g->setVertexAttribArray(bone_weight_attribute, weight, osg::Array::BIND_PER_VERTEX);
  }
  g->addPrimitiveSet(new osg::DrawElementsUInt(GL_TRIANGLES, mesh.triangles.begin(), mesh.triangles.end()));
  return g;
}

// Uncut, the geometry itself is the only tile. Cut, the tiles hold copies of the vertices they
// use, and `whole` is released on return if nobody else holds it.
Tiles tiles_of(osg::ref_ptr<osg::Geometry> whole) {
  const auto cells = cut(*whole, 8192);
  if (cells.empty()) return {whole};
  Tiles tiles;
  for (const auto& cell : cells) tiles.emplace_back(part_of(*whole, cell));
  return tiles;
}

Tiles terrain_tiles_of(osg::ref_ptr<osg::Geometry> whole, osg::Vec3f eye) {
  const auto cells = cut(*whole, 2048);
  // Small terrain stays one tile, with neither simplified levels nor a distance callback.
  if (cells.empty()) return {whole};
  Tiles tiles;
  for (const auto& cell : cells) {
    const osg::ref_ptr<osg::Geometry> full = part_of(*whole, cell);
    Tiles kept{simplified(*full, levels[0])};
    for (std::size_t k = 1; k < std::size(levels); ++k) {
      osg::ref_ptr<osg::Geometry> next = simplified(*full, levels[k]);
      // A level that saves little is not worth a switch: the one before covers its range too.
      const std::size_t drawn = triangle_list(*next)->size(), before = triangle_list(*kept.back())->size();
      // Index counts are compared: after 3000, a level with 2700 or more is refused. Stopping here
      // instead of skipping keeps kept[k] in step with levels[k], which the loop below relies on.
      if (drawn == 0 || drawn * 10 >= before * 9) break;
      kept.push_back(next);
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
      // The last kept level has no far end: FLT_MAX squared overflows to infinity, which no finite
      // distance reaches. If only two levels were kept, the second runs from 120 outwards.
      const float to = k + 1 < kept.size() ? levels[k + 1].from : FLT_MAX;
      kept[k]->setCullCallback(new DistanceRange(eye, levels[k].from, to));
      tiles.push_back(kept[k]);
    }
  }
  return tiles;
}

osg::Geometry* merged(const std::vector<Member>& members, bool uv_metres) {
  auto* vertices = new osg::Vec3Array;
  auto* normals = new osg::Vec3Array;
  auto* uv = new osg::Vec2Array;
  auto* tangents = new osg::Vec3Array;
  auto* colors = new osg::Vec4Array;
  auto* triangles = new osg::DrawElementsUInt(GL_TRIANGLES);
  for (const Member& m : members) {
    const glm::mat3 rotation_scale(m.to_world);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling; the
    // matrix must be invertible.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(rotation_scale));
    // The lengths of the columns are the object's scale along its own axes.
    const Vec3 size(glm::length(rotation_scale[0]), glm::length(rotation_scale[1]), glm::length(rotation_scale[2]));
    // Taken before this member's vertices are appended. After a first mesh of 100 vertices, index
    // 5 of the second becomes 105.
    const auto base = static_cast<std::uint32_t>(vertices->size());
    const engine::Mesh& mesh = *m.mesh;
    const std::size_t n = mesh.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Vec3 v = mesh.vertices[i];
      const Vec3 normal = mesh.normals.size() == n ? mesh.normals[i] : Vec3(0.0f, 0.0f, 1.0f);
      vertices->push_back(vec(Vec3(m.to_world * Vec4(v, 1.0f))));
      normals->push_back(vec(glm::normalize(normal_matrix * normal)));
      Vec2 st = mesh.uv.size() == n ? mesh.uv[i] : Vec2(0.0f);
      Vec3 t(0.0f);
      if (uv_metres) {
        const Vec3 along = box_tangent(normal);
        // Scaling without rotating measures the object's own box in metres: on a +z face, x = 0.5
        // in an object scaled by 4 gives u = 2.
        st = Vec2(glm::dot(v * size, along), glm::dot(v * size, box_bitangent(normal)));
        // Not normalised, so the tangent's length carries the object's scale. Without `uv_metres`
        // the tangents stay zero but still fill texture coordinate set 1.
        t = rotation_scale * along;
      }
      uv->push_back(osg::Vec2f(st.x, st.y));
      tangents->push_back(vec(t));
      const Vec4 c = mesh.colors.size() == n ? mesh.colors[i] : Vec4(1.0f);
      colors->push_back(osg::Vec4f(c.x, c.y, c.z, c.w));
    }
    for (std::uint32_t index : mesh.triangles) triangles->push_back(base + index);
  }
  osg::Geometry* g = empty_geometry();
  g->setVertexArray(vertices);
  g->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
  g->setTexCoordArray(0, uv);
  g->setTexCoordArray(1, tangents);
  g->setColorArray(colors, osg::Array::BIND_PER_VERTEX);
  g->addPrimitiveSet(triangles);
  return g;
}

osg::Geometry* particle_quads(const engine::ParticleSystem& p, const Eye& eye) {
  std::vector<std::pair<float, int>> order;
  for (int i = 0; i < p.live_count(); ++i) {
    const Vec3 at = p.particles()[static_cast<std::size_t>(i)].position;
    // Depth is measured along the view direction. Systems that do not blend by alpha keep their
    // stored order.
    order.emplace_back(p.alpha_blended() ? glm::dot(at - eye.position, eye.forward) : 0.0f, i);
  }
  if (p.alpha_blended())
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
  auto* v = new osg::Vec3Array;
  auto* c = new osg::Vec4Array;
  auto* uv = new osg::Vec2Array;
  for (const auto& [depth, i] : order) {
    const engine::Particle& q = p.particles()[static_cast<std::size_t>(i)];
    const float h = p.size_of(q) * 0.5f;
    const Vec3 r = eye.right * h, u = eye.up * h;
    const Vec4 colour = p.color_of(q);
    // The corners run in the same order as the uvs below, starting at lower left and going up
    // first. A particle of size 2 has h = 1, so its corners lie one unit from the centre along
    // `right` and `up`.
    for (const Vec3& corner : {q.position - r - u, q.position - r + u, q.position + r + u, q.position + r - u}) {
      v->push_back(vec(corner));
      c->push_back(osg::Vec4f(colour.x, colour.y, colour.z, colour.w));
    }
    for (const osg::Vec2f& st : {osg::Vec2f(0, 0), osg::Vec2f(0, 1), osg::Vec2f(1, 1), osg::Vec2f(1, 0)})
      uv->push_back(st);
  }
  osg::Geometry* g = empty_geometry();
  g->setVertexArray(v);
  auto* normals = new osg::Vec3Array(static_cast<unsigned>(v->size()));
  std::fill(normals->begin(), normals->end(), osg::Vec3f(0, 1, 0));
  g->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
  g->setColorArray(c, osg::Array::BIND_PER_VERTEX);
  g->setTexCoordArray(0, uv);
  // Each particle adds four vertices, so consecutive groups of four form the quads without an
  // index list.
  g->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, static_cast<GLsizei>(v->size())));
  g->setCullingActive(false);
  return g;
}

}  // namespace bench_floor
