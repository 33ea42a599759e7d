// Static renderers merged per material: each draw call costs the main thread several microseconds whatever
// its size, and a town is mostly still walls, roofs and props. A batch holds its members' meshes transformed
// into the world; it is rebuilt when one joins, leaves (hidden, destroyed, given a property block) or, against
// its promise, moves or changes its mesh.
#include "engine/render/osg/renderer_impl.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>

namespace engine {
namespace {

// The faces of the object's box that box-mapped uvs project on, as the surface shader finds them.
Vec3 box_tangent(Vec3 n) {
  const Vec3 a = glm::abs(n);
  if (a.x >= a.y && a.x >= a.z) return {0.0f, 0.0f, n.x < 0.0f ? 1.0f : (n.x > 0.0f ? -1.0f : 0.0f)};
  if (a.y >= a.z) return {1.0f, 0.0f, 0.0f};
  return {n.z < 0.0f ? -1.0f : (n.z > 0.0f ? 1.0f : 0.0f), 0.0f, 0.0f};
}

Vec3 box_bitangent(Vec3 n) {
  const Vec3 a = glm::abs(n);
  if (a.y > a.x && a.y >= a.z) return {0.0f, 0.0f, n.y < 0.0f ? 1.0f : (n.y > 0.0f ? -1.0f : 0.0f)};
  return {0.0f, 1.0f, 0.0f};
}

bool uses_uv_metres(const Material& m) {
  const auto it = m.floats.find("_UVMetres");
  return it != m.floats.end() && it->second > 0.5f;
}

struct MergedArrays {
  osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec2Array> uv = new osg::Vec2Array;
  osg::ref_ptr<osg::Vec3Array> tangents = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array;
  osg::ref_ptr<osg::DrawElementsUInt> triangles = new osg::DrawElementsUInt(GL_TRIANGLES);
};

// One member's mesh in world coordinates. In metres, the uvs and tangent are worked out here as the shader
// would from the object's own vertex, normal and scale, since the merged mesh has no object space left.
void append(MergedArrays& out, const Mesh& mesh, const Mat4& to_world, bool uv_metres) {
  const glm::mat3 rotation_scale(to_world);
  const glm::mat3 normal_matrix = glm::transpose(glm::inverse(rotation_scale));
  const Vec3 size(glm::length(rotation_scale[0]), glm::length(rotation_scale[1]), glm::length(rotation_scale[2]));
  const auto base = static_cast<std::uint32_t>(out.vertices->size());
  const bool has_normals = mesh.normals.size() == mesh.vertices.size();
  const bool has_uv = mesh.uv.size() == mesh.vertices.size();
  const bool has_colors = mesh.colors.size() == mesh.vertices.size();
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vec3 v = mesh.vertices[i];
    // A mesh without normals is lit as GL's current normal, (0, 0, 1), would light it.
    const Vec3 n = has_normals ? mesh.normals[i] : Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 p = Vec3(to_world * Vec4(v, 1.0f));
    const Vec3 wn = glm::normalize(normal_matrix * n);
    out.vertices->push_back(osg::Vec3f(p.x, p.y, p.z));
    out.normals->push_back(osg::Vec3f(wn.x, wn.y, wn.z));
    Vec2 uv = has_uv ? mesh.uv[i] : Vec2(0.0f);
    Vec3 t(0.0f);
    if (uv_metres) {
      const Vec3 scaled = v * size;
      const Vec3 along = box_tangent(n);
      uv = Vec2(glm::dot(scaled, along), glm::dot(scaled, box_bitangent(n)));
      t = rotation_scale * along;
    }
    out.uv->push_back(osg::Vec2f(uv.x, uv.y));
    out.tangents->push_back(osg::Vec3f(t.x, t.y, t.z));
    const Vec4 c = has_colors ? mesh.colors[i] : Vec4(1.0f);
    out.colors->push_back(osg::Vec4f(c.x, c.y, c.z, c.w));
  }
  for (std::uint32_t index : mesh.triangles) out.triangles->push_back(base + index);
}

}  // namespace

bool OsgRenderer::Impl::mergeable(const MeshRenderer& r, const Mesh* mesh) {
  return mesh && r.material && r.game_object().is_static && r.properties.empty();
}

void OsgRenderer::Impl::join_batch(const MeshRenderer& r, RendererEntry& e, bool changed) {
  const BatchKey key{r.material.get(), r.game_object().layer(), r.cast_shadows, r.receive_shadows};
  if (e.merged && e.batch == key) {
    if (changed) batches[key].dirty = true;
    return;
  }
  if (e.merged) leave_batch(r.handle(), e);
  StaticBatch& b = batches[key];
  if (!b.node) {
    b.material = r.material;
    b.node = new osg::MatrixTransform;
    b.geode = new osg::Geode;
    b.node->addChild(b.geode);
    b.node->setNodeMask(1u << key.layer);
    osg::StateSet* s = b.geode->getOrCreateStateSet();
    s->addUniform(new osg::Uniform("u_receive_shadows", key.receive_shadows ? 1.0f : 0.0f));
    s->addUniform(new osg::Uniform("_UVMetres", 0.0f));
    world_root->addChild(b.node);
    if (key.cast_shadows) caster_root->addChild(b.node);
  }
  b.members.insert(r.handle());
  b.dirty = true;
  e.merged = true;
  e.batch = key;
}

void OsgRenderer::Impl::leave_batch(const ComponentHandle& h, RendererEntry& e) {
  e.merged = false;
  auto it = batches.find(e.batch);
  if (it == batches.end()) return;
  it->second.members.erase(h);
  it->second.dirty = true;
}

void OsgRenderer::Impl::sync_batches(World& world) {
  for (auto it = batches.begin(); it != batches.end();) {
    StaticBatch& b = it->second;
    if (b.members.empty()) {
      world_root->removeChild(b.node);
      caster_root->removeChild(b.node);
      it = batches.erase(it);
      flush_frames = 2;
      release_pending = true;
      continue;
    }
    osg::StateSet* material = material_state(world, b.material);
    if (b.node->getStateSet() != material) b.node->setStateSet(material);
    if (uses_uv_metres(*b.material) != b.uv_metres) b.dirty = true;
    if (b.dirty) build_batch(b);
    ++it;
  }
}

void OsgRenderer::Impl::build_batch(StaticBatch& b) {
  b.dirty = false;
  b.uv_metres = uses_uv_metres(*b.material);
  // 2 tells the surface shader that the uvs and tangents in metres come with the vertices.
  b.geode->getStateSet()->getUniform("_UVMetres")->set(b.uv_metres ? 2.0f : 0.0f);
  std::vector<ComponentHandle> members(b.members.begin(), b.members.end());
  // In a fixed order, so that two identical runs draw coincident faces alike.
  std::sort(members.begin(), members.end(), [](const ComponentHandle& x, const ComponentHandle& y) {
    return x.index != y.index ? x.index < y.index : x.generation < y.generation;
  });
  MergedArrays a;
  for (const ComponentHandle& h : members) {
    auto* r = static_cast<const MeshRenderer*>(h.get());
    if (const Mesh* mesh = r ? r->resolved_mesh() : nullptr) {
      append(a, *mesh, r->game_object().local_to_world(), b.uv_metres);
    }
  }
  auto* g = new osg::Geometry;
  g->setUseDisplayList(false);
  g->setUseVertexBufferObjects(true);
  g->setVertexArray(a.vertices);
  g->setNormalArray(a.normals, osg::Array::BIND_PER_VERTEX);
  g->setTexCoordArray(0, a.uv, osg::Array::BIND_PER_VERTEX);
  g->setTexCoordArray(1, a.tangents, osg::Array::BIND_PER_VERTEX);
  g->setColorArray(a.colors, osg::Array::BIND_PER_VERTEX);
  g->addPrimitiveSet(a.triangles);
  b.geode->removeDrawables(0, b.geode->getNumDrawables());
  for (const auto& tile : tiles_of(g)) b.geode->addDrawable(tile);
  flush_frames = 2;
}

}  // namespace engine
