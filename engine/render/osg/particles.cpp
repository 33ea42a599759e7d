#include "engine/render/particles.hpp"
#include "engine/render/osg/frame.hpp"
#include "engine/render/osg/renderer_impl.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>

namespace engine {
namespace {

osg::Geometry* particle_geometry(std::size_t capacity) {
  auto* g = new osg::Geometry;
  g->setUseDisplayList(false);
  g->setUseVertexBufferObjects(true);
  g->setDataVariance(osg::Object::DYNAMIC);
  const auto n = static_cast<unsigned>(capacity * 4);
  g->setVertexArray(new osg::Vec3Array(n));
  auto* normals = new osg::Vec3Array(n);
  std::fill(normals->begin(), normals->end(), osg::Vec3f(0, 1, 0));
  g->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
  g->setColorArray(new osg::Vec4Array(n), osg::Array::BIND_PER_VERTEX);
  auto* uv = new osg::Vec2Array(n);
  for (unsigned i = 0; i < n; i += 4) {
    (*uv)[i] = {0, 0}, (*uv)[i + 1] = {0, 1}, (*uv)[i + 2] = {1, 1}, (*uv)[i + 3] = {1, 0};
  }
  g->setTexCoordArray(0, uv);
  g->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 0));
  // The quads move every frame; the bound would have to follow them for nothing.
  g->setCullingActive(false);
  return g;
}

struct View {
  Vec3 position{0.0f};
  Vec3 forward = vec_forward;
  Vec3 right = vec_right;
  Vec3 up = vec_up;
};

// Additive particles add up to the same light in any order, and write no depth, so they are drawn as they lie in
// the pool; alpha-blended ones cover what was drawn before them, so the farthest goes first. The order is sorted in
// the entry's own list, sized with the arrays: sorting allocates nothing.
void order_particles(const ParticleSystem& p, const View& view, ParticleEntry& e) {
  const int n = p.live_count();
  e.order.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Vec3 at = p.particles()[static_cast<std::size_t>(i)].position;
    const float depth = p.alpha_blended() ? glm::dot(at - view.position, view.forward) : 0.0f;
    e.order[static_cast<std::size_t>(i)] = {depth, static_cast<std::uint32_t>(i)};
  }
  if (!p.alpha_blended()) return;
  std::sort(e.order.begin(), e.order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
}

// Quads facing the main camera, in engine coordinates under the world root, clockwise on screen as front faces are.
void write_quads(const ParticleSystem& p, const ParticleEntry& e, Vec3 right, Vec3 up) {
  osg::Geometry& g = *e.geometry;
  auto& v = *static_cast<osg::Vec3Array*>(g.getVertexArray());
  auto& c = *static_cast<osg::Vec4Array*>(g.getColorArray());
  const int n = p.live_count();
  for (int i = 0; i < n; ++i) {
    const Particle& q = p.particles()[e.order[static_cast<std::size_t>(i)].second];
    const float h = p.size_of(q) * 0.5f;
    const Vec3 r = right * h, u = up * h;
    const Vec3 corners[4] = {q.position - r - u, q.position - r + u, q.position + r + u, q.position + r - u};
    const osg::Vec4f colour = osg_frame::color(p.color_of(q));
    for (int k = 0; k < 4; ++k) {
      v[static_cast<unsigned>(i * 4 + k)] = osg::Vec3f(corners[k].x, corners[k].y, corners[k].z);
      c[static_cast<unsigned>(i * 4 + k)] = colour;
    }
  }
  static_cast<osg::DrawArrays*>(g.getPrimitiveSet(0))->setCount(n * 4);
  v.dirty();
  c.dirty();
  // The transparent bin orders drawables by their bounds: an alpha-blended system's must follow its particles.
  if (p.alpha_blended()) g.dirtyBound();
}

}  // namespace

void OsgRenderer::Impl::sync_particles(World& world) {
  View view;
  if (const Camera* main = Camera::main_camera(world)) {
    const SceneObject& eye = main->game_object();
    view = {eye.position(), eye.forward(), eye.right(), eye.up()};
  }
  for (const ComponentHandle& h : world.singleton<RenderRegistry>().particles) {
    auto* p = static_cast<ParticleSystem*>(h.get());
    if (!p) continue;
    ParticleEntry& e = particle_systems[h];
    const std::size_t capacity = p->particles().size();
    if (!e.geode || e.capacity != capacity) {
      if (e.geode) world_root->removeChild(e.geode);
      e.geode = new osg::Geode;
      e.geometry = particle_geometry(capacity);
      e.geode->addDrawable(e.geometry);
      e.geode->setCullingActive(false);
      e.capacity = capacity;
      e.order.reserve(capacity);
      world_root->addChild(e.geode);
    }
    e.seen = frame;
    order_particles(*p, view, e);
    write_quads(*p, e, view.right, view.up);
    e.geode->setNodeMask(p->live_count() > 0 ? 1u << p->game_object().layer() : 0u);
    osg::StateSet* material = material_state(world, p->material());
    if (e.geode->getStateSet() != material) e.geode->setStateSet(material);
  }
  for (auto it = particle_systems.begin(); it != particle_systems.end();) {
    if (it->second.seen == frame) {
      ++it;
      continue;
    }
    world_root->removeChild(it->second.geode);
    it = particle_systems.erase(it);
    release_pending = true;
  }
}

}  // namespace engine
