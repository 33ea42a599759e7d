/*
 * Builds a walkable mesh from static collider triangles with Recast and moves agents over it with
 * a Detour crowd. A surface's on_start calls build, which makes the polygons, packs them for
 * Detour and creates the query and the crowd; agents enabled earlier sit in a waiting list and
 * join at the end of a successful build. From then on animate steps the crowd and copies positions
 * and headings back to the scene objects. An agent's crowd_index_ and its entry in joined name the
 * same crowd slot and must change together. clear puts joined agents back on the waiting list
 * before it frees the mesh.
 */
#include "engine/navigation/navigation.hpp"

#include "engine/core/random.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/guides.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <chrono>
#include <cmath>
#include <unordered_map>

namespace engine {

// Outside the unnamed namespace: the service's own state holds its pointers.
struct DetourFree {
  // Detour objects come from its own dtAlloc functions, so they must go back through the matching
  // dtFree call and not through delete.
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

namespace {

// Lets build_polys return early at any step while the intermediate Recast objects free themselves.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

// The flag bit that build puts on walkable polygons and that the query filter asks for. A polygon
// with flags 0 is invisible to searches made with that filter.
constexpr unsigned short walk_flag = 1;

// An author's size in voxels: Recast keeps heights in 13 bits, so a larger count means nothing.
int voxels(float v) { return std::clamp(trunc_to_int(v), 0, RC_SPAN_MAX_HEIGHT); }

// The polygon mesh of the triangles, or why there is none.
struct Built {
  // The meshes must live until build has packed them. The config travels with them because
  // make_config may have changed the cell size, and the packed data needs the size really used.
  RecastPtr<rcPolyMesh> polys;
  RecastPtr<rcPolyMeshDetail> detail;
  rcConfig config{};
};

rcConfig make_config(const NavMeshBuildSettings& s, const float* bmin, const float* bmax) {
  rcConfig c{};
  // A cell wider than the whole area leaves Recast a grid of no cells, where it never finishes rasterising.
  const float widest = std::max({bmax[0] - bmin[0], bmax[2] - bmin[2], 0.01f});
  // widest is at least 0.01, which keeps the clamp's lower bound from exceeding its upper one.
  c.cs = std::clamp(s.cell_size, 0.01f, widest);
  // Limits the grid's memory and build time. An area of 100 by 100 with cells of 0.1 asks for
  // 1,000,000 cells; if that exceeds max_cells, the cell grows until the area holds about
  // max_cells of them.
  const double area = double(bmax[0] - bmin[0]) * double(bmax[2] - bmin[2]);
  if (area / (double(c.cs) * c.cs) > NavigationService::max_cells) {
    c.cs = static_cast<float>(std::sqrt(area / NavigationService::max_cells));
  }
  c.ch = std::max(s.cell_height, 0.01f);
  c.walkableSlopeAngle = s.max_slope;
  // Clearances round up and the climb rounds down, so voxel rounding does not admit a gap too
  // tight or a step too high. With cells 0.3 high, a height of 2.0 becomes 7 voxels and a climb of
  // 0.4 becomes 1. These lines need the final cs and ch, so they must follow the adjustments
  // above.
  c.walkableHeight = voxels(std::ceil(s.agent_height / c.ch));
  c.walkableClimb = voxels(std::floor(s.max_climb / c.ch));
  c.walkableRadius = voxels(std::ceil(s.agent_radius / c.cs));
  c.maxEdgeLen = voxels(12.0f / c.cs);
  c.maxSimplificationError = 1.3f;
  // Region sizes are counted in cells: isolated regions under 64 cells are dropped, and those
  // under 400 are merged into a neighbour where possible.
  c.minRegionArea = 8 * 8;
  c.mergeRegionArea = 20 * 20;
  // Six is the most corners a Detour polygon can hold.
  c.maxVertsPerPoly = 6;
  c.detailSampleDist = c.cs * 6.0f;
  c.detailSampleMaxError = c.ch;
  rcVcopy(c.bmin, bmin);
  rcVcopy(c.bmax, bmax);
  rcCalcGridSize(c.bmin, c.bmax, c.cs, &c.width, &c.height);
  return c;
}

// Returns an empty string on success, otherwise the reason for the log. The vertices must not be
// empty, since the address of the first is taken at once; build makes sure of it by checking the
// indices.
std::string build_polys(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                        const NavMeshBuildSettings& s, Built& out) {
  const float* v = &vertices[0].x;
  const int nv = static_cast<int>(vertices.size()), nt = static_cast<int>(indices.size() / 3);
  float bmin[3], bmax[3];
  rcCalcBounds(v, nv, bmin, bmax);
  // The box can only shrink the bounds of the geometry, never widen them. Where the two do not
  // overlap on some axis, the minimum reaches the maximum and the build stops.
  if (s.bounded) {
    for (int k = 0; k < 3; ++k) bmin[k] = std::max(bmin[k], s.box_min[k]), bmax[k] = std::min(bmax[k], s.box_max[k]);
    if (bmin[0] >= bmax[0] || bmin[1] >= bmax[1] || bmin[2] >= bmax[2]) return "no collider inside its box";
  }
  rcConfig& c = out.config = make_config(s, bmin, bmax);
  rcContext ctx(false);
  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) {
    return "the height field could not be made";
  }
  // Area 0 is Recast's unwalkable area. The marking step changes just the triangles within the
  // slope limit, so steeper ones still enter the height field, as obstacles.
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, c.walkableSlopeAngle, v, nv, indices.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, v, nv, indices.data(), areas.data(), nt, *solid, c.walkableClimb)) {
    return "the triangles could not be rasterized";
  }
  // The order matters: the first filter makes low obstacles such as kerbs walkable, and the two
  // after it must still be able to rule out spans at ledges or under low ceilings.
  rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);
  RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  // The steps run left to right and stop at the first failure. Erosion pulls the area in by the
  // agent's radius, so an agent's centre may go right up to a polygon's edge; it must precede the
  // regions, which are grown from the distance field.
  if (!chf || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf) ||
      !rcErodeWalkableArea(&ctx, c.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, c.minRegionArea, c.mergeRegionArea)) {
    return "the walkable area could not be divided";
  }
  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  out.polys.reset(rcAllocPolyMesh());
  out.detail.reset(rcAllocPolyMeshDetail());
  if (!contours || !out.polys || !out.detail ||
      !rcBuildContours(&ctx, *chf, c.maxSimplificationError, c.maxEdgeLen, *contours) ||
      !rcBuildPolyMesh(&ctx, *contours, c.maxVertsPerPoly, *out.polys) ||
      !rcBuildPolyMeshDetail(&ctx, *out.polys, *chf, c.detailSampleDist, c.detailSampleMaxError, *out.detail)) {
    return "the polygons could not be made";
  }
  // Recast reports success even when nothing was walkable, so an empty result has to be caught
  // here.
  if (out.polys->npolys == 0) return "no walkable surface";
  // Detour indexes corners with 16 bits and refuses this many; testing here gives a clearer reason
  // than a failed packing would.
  if (out.polys->nverts >= 0xffff) return "too many polygon corners for one mesh";
  return {};
}

// Detour takes its random source as a plain function pointer with no room for state, so
// random_point leaves its generator here for the length of the call. Being per thread, it is not
// shared between callers on different threads.
thread_local Random* drawing = nullptr;
// Detour expects values below 1, hence the cap.
float draw_uniform() { return drawing ? std::min(drawing->value(), 0.99999f) : 0.5f; }

}  // namespace

struct NavigationService::Impl {
  // Members are destroyed in reverse order, so the crowd and the query go before the mesh they
  // point into. Keep the mesh declared first.
  std::unique_ptr<dtNavMesh, DetourFree> mesh;
  std::unique_ptr<dtNavMeshQuery, DetourFree> query;
  std::unique_ptr<dtCrowd, DetourFree> crowd;
  dtQueryFilter filter;
  std::vector<ComponentHandle> waiting;  // enabled agents without a mesh
  std::vector<ComponentHandle> joined;   // by crowd index
  // Kept between builds so that their capacity is reused.
  std::vector<Vec3> scratch_vertices;
  std::vector<int> scratch_indices;
  float max_climb = 0.4f;

  Impl() { filter.setIncludeFlags(walk_flag); }

  // Returns null for a slot that is out of range or whose agent has gone, so callers must test it.
  // The cast holds because join stores nothing but NavMeshAgent handles.
  NavMeshAgent* agent_at(int i) const {
    return i >= 0 && i < static_cast<int>(joined.size()) ? static_cast<NavMeshAgent*>(joined[i].get()) : nullptr;
  }

  dtCrowdAgentParams params(const NavMeshAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    // Both ranges grow with the agent: a radius of 0.5 looks for neighbours within 6 units and
    // shortens its path within 15.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (a.obstacle_avoidance != ObstacleAvoidance::none) {
      p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
      // The setting's value minus one is the crowd's parameter slot, so value 1 uses slot 0 and
      // value 4 uses slot 3, the four that set_avoidance_levels fills.
      p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(a.obstacle_avoidance) - 1);
    }
    return p;
  }

  // Must run after the crowd's init, which fills the slots with the defaults used as a base here.
  void set_avoidance_levels() {
    // Sampling from coarse to fine: the four qualities an agent may ask for.
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
      // Slot 0 is overwritten in the first round and still serves as the base afterwards, because
      // the fields that changed are set again for every level.
      dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
      p.velBias = 0.5f;
      p.adaptiveDivs = divs[i];
      p.adaptiveRings = rings[i];
      p.adaptiveDepth = depth[i];
      crowd->setObstacleAvoidanceParams(i, &p);
    }
  }
};

NavigationService::NavigationService() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as unique_ptr needs for deleting it.
NavigationService::~NavigationService() = default;

bool NavigationService::has_mesh() const { return impl_->mesh != nullptr; }

int NavigationService::polygon_count() const {
  if (!impl_->mesh) return 0;
  const dtNavMesh& m = *impl_->mesh;
  int n = 0;
  for (int t = 0; t < m.getMaxTiles(); ++t) {
    // A tile slot without a header is unused.
    const dtMeshTile* tile = m.getTile(t);
    if (tile && tile->header) n += tile->header->polyCount;
  }
  return n;
}

// An agent keeps its destination while it waits, so join can ask for it again on the next mesh.
// The index is reset to -1 because it means nothing once the crowd is gone.
void NavigationService::clear() {
  for (std::size_t i = 0; i < impl_->joined.size(); ++i) {
    if (NavMeshAgent* a = impl_->agent_at(static_cast<int>(i))) {
      a->crowd_index_ = -1;
      impl_->waiting.push_back(a->handle());
    }
  }
  impl_->joined.clear();
  impl_->crowd.reset();
  impl_->query.reset();
  impl_->mesh.reset();
}

void NavigationService::scene_unloading(World&) { clear(); }

bool NavigationService::build(World& world, std::uint32_t layer_mask, const NavMeshBuildSettings& settings,
                              std::string& error) {
  const auto start = std::chrono::steady_clock::now();
  // The old mesh goes first, so a failed build leaves the service without any mesh and its agents
  // waiting.
  clear();
  std::vector<Vec3>& vertices = impl_->scratch_vertices;
  std::vector<int>& indices = impl_->scratch_indices;
  vertices.clear();
  indices.clear();
  if (auto* physics = world.find_service<PhysicsWorld>()) physics->static_triangles(layer_mask, vertices, indices);
  if (indices.empty()) {
    error = "no solid collider on its layers";
    return false;
  }
  Built built;
  error = build_polys(vertices, indices, settings, built);
  if (!error.empty()) return false;
  rcPolyMesh& pm = *built.polys;
  // Recast leaves the flags for the caller to fill, and the filter would reject every polygon if
  // they stayed 0.
  for (int i = 0; i < pm.npolys; ++i) pm.flags[i] = pm.areas[i] == RC_WALKABLE_AREA ? walk_flag : 0;
  dtNavMeshCreateParams p{};
  p.verts = pm.verts;
  p.vertCount = pm.nverts;
  p.polys = pm.polys;
  p.polyAreas = pm.areas;
  p.polyFlags = pm.flags;
  p.polyCount = pm.npolys;
  p.nvp = pm.nvp;
  p.detailMeshes = built.detail->meshes;
  p.detailVerts = built.detail->verts;
  p.detailVertsCount = built.detail->nverts;
  p.detailTris = built.detail->tris;
  p.detailTriCount = built.detail->ntris;
  // Detour wants these three in world units, unlike the voxel counts in the Recast config.
  p.walkableHeight = settings.agent_height;
  p.walkableRadius = settings.agent_radius;
  p.walkableClimb = settings.max_climb;
  rcVcopy(p.bmin, pm.bmin);
  rcVcopy(p.bmax, pm.bmax);
  p.cs = built.config.cs;
  p.ch = built.config.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    error = "the polygons could not be packed";
    return false;
  }
  impl_->mesh.reset(dtAllocNavMesh());
  // DT_TILE_FREE_DATA makes the mesh the owner of data, so it must not be freed here once init has
  // succeeded.
  if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(data, size, DT_TILE_FREE_DATA))) {
    if (!impl_->mesh) dtFree(data);
    impl_->mesh.reset();
    error = "the mesh could not be made";
    return false;
  }
  impl_->query.reset(dtAllocNavMeshQuery());
  impl_->crowd.reset(dtAllocCrowd());
  // 2048 limits the nodes of one search, and 2.0 is the largest agent radius the crowd plans for.
  // Both objects keep a pointer to the mesh.
  impl_->query->init(impl_->mesh.get(), 2048);
  impl_->crowd->init(max_agents, 2.0f, impl_->mesh.get());
  impl_->set_avoidance_levels();
  impl_->max_climb = settings.max_climb;
  build_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::vector<ComponentHandle> waiting;
  // The swap empties the waiting list before anyone joins. Handles whose agent has since gone are
  // dropped in the loop.
  waiting.swap(impl_->waiting);
  for (const ComponentHandle& h : waiting) {
    if (auto* a = static_cast<NavMeshAgent*>(h.get())) join(*a);
  }
  return true;
}

bool NavigationService::nearest_point(Vec3 p, Vec3& out, Vec3 reach) const {
  if (!impl_->query) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success with a null reference when no polygon lies within reach, so both are
  // tested. reach is a half extent, measured from p to each side, and out stays untouched on
  // failure.
  if (dtStatusFailed(impl_->query->findNearestPoly(&p.x, &reach.x, &impl_->filter, &ref, nearest)) || !ref)
    return false;
  out = {nearest[0], nearest[1], nearest[2]};
  return true;
}

bool NavigationService::random_point(Random& random, Vec3& out) const {
  if (!impl_->query) return false;
  drawing = &random;
  dtPolyRef ref = 0;
  float p[3];
  const dtStatus s = impl_->query->findRandomPoint(&impl_->filter, draw_uniform, &ref, p);
  // Cleared at once, so no pointer to the caller's generator outlives the call.
  drawing = nullptr;
  if (dtStatusFailed(s) || !ref) return false;
  out = {p[0], p[1], p[2]};
  return true;
}

void NavigationService::add(NavMeshAgent& agent) {
  if (impl_->crowd) {
    join(agent);
  } else {
    impl_->waiting.push_back(agent.handle());
  }
}

// Needs a crowd, which add and build make sure of. The agent enters at the nearest point on the
// mesh, not at its exact position.
void NavigationService::join(NavMeshAgent& agent) {
  Vec3 at;
  const Vec3 p = agent.game_object().position();
  if (!nearest_point(p, at)) {
    // Logged once per agent, however often a rebuild tries it again.
    if (!agent.warned_) {
      agent.game_object().world().log.linef(
          "NavMeshAgent on \"{}\": no navigation mesh near ({}, {}, {}); it stays where it is",
          agent.game_object().path(), p.x, p.y, p.z);
    }
    agent.warned_ = true;
    return;
  }
  const dtCrowdAgentParams params = impl_->params(agent);
  const int i = impl_->crowd->addAgent(&at.x, &params);
  if (i < 0) {
    agent.game_object().world().log.linef("NavMeshAgent on \"{}\": the crowd is full ({} agents)",
                                          agent.game_object().path(), max_agents);
    return;
  }
  // The crowd reuses freed slots, so i may lie inside the list; it grows only when the slot is
  // new.
  if (static_cast<int>(impl_->joined.size()) <= i) impl_->joined.resize(static_cast<std::size_t>(i) + 1);
  impl_->joined[static_cast<std::size_t>(i)] = agent.handle();
  agent.crowd_index_ = i;
  // Comes last because move_to refuses an agent without a crowd index.
  if (agent.has_destination_) move_to(agent, agent.destination_);
}

// Works for an agent that is waiting, joined or neither. The slot is emptied rather than erased,
// since erasing would shift the entries after it away from their crowd indices.
void NavigationService::remove(NavMeshAgent& agent) {
  std::erase(impl_->waiting, agent.handle());
  if (agent.crowd_index_ >= 0 && impl_->crowd) {
    impl_->crowd->removeAgent(agent.crowd_index_);
    impl_->joined[static_cast<std::size_t>(agent.crowd_index_)] = {};
  }
  agent.crowd_index_ = -1;
}

bool NavigationService::move_to(NavMeshAgent& agent, Vec3 target) {
  if (agent.crowd_index_ < 0 || !impl_->crowd) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  // Half extents: the target may be up to 2 units off the mesh sideways and 4 up or down. The
  // agent then heads for the nearest point on the mesh. True means the request was accepted, not
  // that a full path exists.
  const Vec3 reach(2.0f, 4.0f, 2.0f);
  if (dtStatusFailed(impl_->query->findNearestPoly(&target.x, &reach.x, &impl_->filter, &ref, nearest)) || !ref) {
    return false;
  }
  return impl_->crowd->requestMoveTarget(agent.crowd_index_, ref, nearest);
}

Vec3 NavigationService::velocity(const NavMeshAgent& agent) const {
  if (agent.crowd_index_ < 0 || !impl_->crowd) return Vec3(0.0f);
  const dtCrowdAgent* a = impl_->crowd->getAgent(agent.crowd_index_);
  return {a->vel[0], a->vel[1], a->vel[2]};
}

// The crowd works from its own copy of the parameters, so changed fields have no effect until they
// are sent again.
void NavigationService::apply_settings(NavMeshAgent& agent) {
  if (agent.crowd_index_ < 0 || !impl_->crowd) return;
  const dtCrowdAgentParams p = impl_->params(agent);
  impl_->crowd->updateAgentParameters(agent.crowd_index_, &p);
}

void NavigationService::animate(World& world) {
  if (!impl_->crowd || impl_->joined.empty()) return;
  const float dt = world.time.delta_time;
  if (dt <= 0.0f) return;
  impl_->crowd->update(dt, nullptr);
  for (std::size_t i = 0; i < impl_->joined.size(); ++i) {
    NavMeshAgent* agent = impl_->agent_at(static_cast<int>(i));
    if (!agent) continue;
    const dtCrowdAgent* a = impl_->crowd->getAgent(static_cast<int>(i));
    SceneObject& o = agent->game_object();
    // The crowd owns the position of a joined agent: a move made directly on the object is
    // overwritten at the next step.
    o.set_position({a->npos[0], a->npos[1], a->npos[2]});
    const Vec3 flat(a->vel[0], 0.0f, a->vel[2]);
    // Below a speed of 0.001 there is no usable heading, and normalising a zero vector would give
    // NaN, so the agent keeps its rotation.
    if (glm::dot(flat, flat) < 1e-6f) continue;
    const Quat want = look_rotation(glm::normalize(flat));
    const Quat have = o.rotation();
    // fabs is needed because a quaternion and its negative are the same rotation, and min keeps
    // rounding from pushing acos out of its range. A dot of 0.7071 gives 45 degrees, doubled to a
    // turn of 90.
    const float angle = glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(have, want)))));
    const float step = agent->angular_speed * dt;
    // Turns at most step degrees. At an angular speed of 120 and a dt of 0.05 the step is 6, so a
    // turn of 90 advances by 6/90 of the way. Turns that fit in the step, or are too small to
    // divide by, go straight to the target.
    o.set_rotation(angle <= step || angle < 1e-3f ? want : slerp(have, want, step / angle));
  }
}

void NavigationService::draw(Guides& guides) const {
  if (!impl_->mesh) return;
  const dtNavMesh& m = *impl_->mesh;
  const Vec4 colour(0.1f, 0.8f, 0.9f, 1.0f);
  for (int t = 0; t < m.getMaxTiles(); ++t) {
    const dtMeshTile* tile = m.getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      for (int k = 0; k < poly.vertCount; ++k) {
        const float* a = &tile->verts[poly.verts[k] * 3];
        // The modulo joins the last corner back to the first. Lines are raised by 0.05 to keep
        // them from sinking into the floor.
        const float* b = &tile->verts[poly.verts[(k + 1) % poly.vertCount] * 3];
        guides.line({a[0], a[1] + 0.05f, a[2]}, {b[0], b[1] + 0.05f, b[2]}, colour);
      }
    }
  }
}

void NavMeshSurface::describe(TypeBuilder<NavMeshSurface>& t) {
  t.field("layers", &NavMeshSurface::layers)
      .field("agent_radius", &NavMeshSurface::agent_radius)
      .field("agent_height", &NavMeshSurface::agent_height)
      .field("max_climb", &NavMeshSurface::max_climb)
      .field("max_slope", &NavMeshSurface::max_slope)
      .field("cell_size", &NavMeshSurface::cell_size)
      .field("cell_height", &NavMeshSurface::cell_height)
      .field("center", &NavMeshSurface::center)
      .field("size", &NavMeshSurface::size);
}

void NavMeshSurface::on_start() {
  auto* nav = world().find_service<NavigationService>();
  if (!nav) return;
  // Filled by position, so the order must match the fields of NavMeshBuildSettings.
  NavMeshBuildSettings s{agent_radius, agent_height, max_climb, max_slope, cell_size, cell_height};
  // A size that is zero or negative on any axis means no box, and all the geometry is used. The
  // box ignores the object's rotation: position (10, 0, 0), center (0, 1, 0) and size (20, 4, 20)
  // span (0, -1, -10) to (20, 3, 10).
  if (size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) {
    const Vec3 middle = game_object().position() + center;
    s.bounded = true;
    s.box_min = middle - size * 0.5f;
    s.box_max = middle + size * 0.5f;
  }
  std::string error;
  const std::uint32_t mask = static_cast<std::uint32_t>(layers);
  built_ = nav->build(world(), mask, s, error);
  if (built_) {
    world().log.linef("navigation mesh on \"{}\" built in {:.1f} ms: {} polygons", game_object().path(),
                      nav->last_build_milliseconds(), nav->polygon_count());
  } else {
    world().log.linef("navigation mesh on \"{}\" not built: {} (layers {:#x})", game_object().path(), error, mask);
  }
}

void NavMeshSurface::on_destroyed() {
  // A surface whose own build failed has no mesh to take down.
  if (!built_) return;
  if (auto* nav = world().find_service<NavigationService>()) nav->clear();
}

void NavMeshSurface::on_draw_guides() {
  if (auto* nav = world().find_service<NavigationService>()) nav->draw(world().singleton<Guides>());
}

void NavMeshAgent::describe(TypeBuilder<NavMeshAgent>& t) {
  t.field("speed", &NavMeshAgent::speed)
      .field("angular_speed", &NavMeshAgent::angular_speed)
      .field("acceleration", &NavMeshAgent::acceleration)
      .field("radius", &NavMeshAgent::radius)
      .field("height", &NavMeshAgent::height)
      .field("obstacle_avoidance", &NavMeshAgent::obstacle_avoidance);
}

// A refused target leaves the previous destination in force. Before a mesh exists, or before the
// agent has joined, every target is refused and not remembered.
bool NavMeshAgent::set_destination(Vec3 target) {
  auto* nav = world().find_service<NavigationService>();
  if (!nav || !nav->move_to(*this, target)) return false;
  has_destination_ = true;
  destination_ = target;
  return true;
}

// A straight line to the point asked for, not the length of the path. It may never reach 0 if that
// point lies off the mesh.
float NavMeshAgent::remaining_distance() const {
  return has_destination_ ? glm::distance(game_object().position(), destination_) : 0.0f;
}

Vec3 NavMeshAgent::velocity() const {
  const auto* nav = world().find_service<NavigationService>();
  return nav ? nav->velocity(*this) : Vec3(0.0f);
}

// Call this after changing speed, radius or similar fields on a joined agent; for a waiting one it
// does nothing, as join reads the fields afresh.
void NavMeshAgent::refresh() {
  if (auto* nav = world().find_service<NavigationService>()) nav->apply_settings(*this);
}

void NavMeshAgent::on_enabled() {
  if (auto* nav = world().find_service<NavigationService>()) nav->add(*this);
}

// Frees the crowd slot. The destination stays stored, so enabling the agent again resumes the
// walk.
void NavMeshAgent::on_disabled() {
  if (auto* nav = world().find_service<NavigationService>()) nav->remove(*this);
}

}  // namespace engine
