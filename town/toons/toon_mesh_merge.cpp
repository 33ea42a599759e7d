/*
 * Merges the shown skinned parts of a toon into one mesh on one renderer, and welds close vertices
 * of a mesh. Both bake functions gather the shown renderers and pass them to bake, which calls
 * SkinnedMeshCombine and then destroys the other parts' objects; the atlas variant first packs the
 * parts' textures and passes on their rectangles. Meshes, renderers and rectangles are matched by
 * position, so their order must stay the same throughout. SkinnedMeshCombine makes its checks
 * before it writes to the renderer. WeldVerts stands apart and uses BucketTable to find vertices
 * in the same grid cell.
 */
#include "town/toons/toon_mesh_merge.hpp"

#include "engine/assets/assets.hpp"
#include "engine/scene/world.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace town {

using engine::Mesh;
using engine::Vec3;

namespace {

// Why the parts cannot share `bone_count` bones, or empty.
std::string skeleton_mismatch(std::span<const Mesh* const> meshes, std::size_t bone_count) {
  // Counts and index ranges are compared, not the bones themselves: the parts must already list
  // the same bones in the same order. Each index of a vertex is checked, whatever its weight.
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const Mesh* m = meshes[i];
    if (!m) continue;
    if (m->bind_poses.size() != bone_count) {
      return fmt::format("part {} \"{}\" has {} bind poses for {} bones", i, m->name, m->bind_poses.size(), bone_count);
    }
    for (const engine::BoneWeight& w : m->bone_weights) {
      for (int b : w.bone_index) {
        if (b < 0 || static_cast<std::size_t>(b) >= bone_count) {
          return fmt::format("part {} \"{}\" names bone {} of {}", i, m->name, b, bone_count);
        }
      }
    }
  }
  return {};
}

// Name → per mesh 0 (absent) or shape index + 1, names in the order first met.
struct ShapeTable {
  // With three meshes, a shape that is number 2 in the middle one has holders {0, 3, 0}. The added
  // 1 keeps shape 0 apart from absence.
  std::vector<std::string> names;
  std::vector<std::vector<int>> holders;

  void note(const std::string& name, std::size_t mesh, std::size_t count, int shape) {
    std::size_t k = 0;
    while (k < names.size() && names[k] != name) ++k;
    if (k == names.size()) {
      names.push_back(name);
      holders.emplace_back(count, 0);
    }
    // If a mesh has two shapes of one name, the later one replaces the earlier.
    holders[k][mesh] = shape + 1;
  }
};

// The last frame's deltas of one list into `to` at `offset`; missing deltas stay zero.
void copy_deltas(std::vector<Vec3>& to, std::size_t offset, const std::vector<Vec3>& from, std::size_t count) {
  // Stopping at count keeps a delta list that is too long from running into the next part's
  // vertices.
  for (std::size_t j = 0; j < count && j < from.size(); ++j) to[offset + j] = from[j];
}

// Gives the merged mesh one single-frame shape per name, its deltas laid out like the concatenated
// vertices. Parts without the shape keep zero deltas, so they stay still when it is applied.
void carry_blend_shapes(Mesh& out, std::span<const Mesh* const> meshes, const ShapeTable& shapes) {
  const std::size_t n = out.vertices.size();
  for (std::size_t k = 0; k < shapes.names.size(); ++k) {
    std::vector<Vec3> dv(n, Vec3(0.0f)), dn(n, Vec3(0.0f)), dt(n, Vec3(0.0f));
    std::size_t offset = 0;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      if (!meshes[i]) continue;
      const std::size_t count = meshes[i]->vertices.size();
      const int held = shapes.holders[k][i];
      if (held > 0 && !meshes[i]->blend_shapes[held - 1].frames.empty()) {
        const engine::BlendShapeFrame& f = meshes[i]->blend_shapes[held - 1].frames.back();
        copy_deltas(dv, offset, f.delta_vertices, count);
        copy_deltas(dn, offset, f.delta_normals, count);
        copy_deltas(dt, offset, f.delta_tangents, count);
      }
      // Advanced for a part without the shape too, or the deltas of later parts would land on the
      // wrong vertices.
      offset += count;
    }
    out.add_blend_shape_frame(shapes.names[k], 1.0f, std::move(dv), std::move(dn), std::move(dt));
  }
}

// Undoes the concatenation's bone shift and moves texture coordinates into their rectangles.
ShapeTable fix_parts(Mesh& out, std::span<const Mesh* const> meshes, std::span<const UvRect> uvs) {
  // The concatenation has raised each part's bone indices by the number of bind poses before it,
  // but all parts share one bone list. With 30 bones per part, index 65 in the third part goes
  // back to 65 - 60 = 5.
  ShapeTable shapes;
  std::size_t offset = 0;
  int shift = 0;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const Mesh* m = meshes[i];
    if (!m) continue;
    const std::size_t count = m->vertices.size();
    for (std::size_t j = offset; j < offset + count; ++j) {
      if (shift != 0 && j < out.bone_weights.size()) {
        for (int& b : out.bone_weights[j].bone_index) b -= shift;
      }
      if (!uvs.empty() && j < out.uv.size()) {
        engine::Vec2& uv = out.uv[j];
        // Scales, then shifts: 0.5 in a rectangle that starts at 0.25 and is 0.5 wide becomes 0.5
        // * 0.5 + 0.25 = 0.5.
        uv = {uv.x * uvs[i].width + uvs[i].x, uv.y * uvs[i].height + uvs[i].y};
      }
    }
    offset += count;
    shift += static_cast<int>(m->bind_poses.size());
    for (std::size_t s = 0; s < m->blend_shapes.size(); ++s) {
      shapes.note(m->blend_shapes[s].name, i, meshes.size(), static_cast<int>(s));
    }
  }
  return shapes;
}

}  // namespace

// Replaces the renderer's mesh, material and bones with the merged result. It reports failure only
// in the log and then leaves the renderer as it was; bake tells success by the new mesh and its
// name.
void SkinnedMeshCombine(engine::SkinnedMeshRenderer& skinnedMeshRenderer, engine::ObjectRef /*baseBone*/,
                        std::shared_ptr<engine::Material> material, const std::vector<engine::ObjectRef>& bones,
                        std::span<const Mesh* const> meshes, std::span<const UvRect> uvs) {
  if (meshes.empty()) return;
  engine::Log& log = skinnedMeshRenderer.world().log;
  const std::string path = skinnedMeshRenderer.game_object().path();
  std::vector<engine::CombineEntry> entries;
  const engine::Bounds* first_bounds = nullptr;
  engine::Bounds bounds;
  for (const Mesh* m : meshes) {
    entries.push_back({m});
    if (!m) continue;
    // The box starts from the first mesh present; starting from a default one could stretch it to
    // a place where no part is.
    if (!first_bounds) bounds = *(first_bounds = &m->bounds);
    bounds.encapsulate(m->bounds);
  }
  if (!first_bounds) return log.linef("SkinnedMeshCombine on \"{}\": every mesh is missing; nothing merged", path);
  if (const std::string why = skeleton_mismatch(meshes, bones.size()); !why.empty()) {
    return log.linef("SkinnedMeshCombine on \"{}\": parts not skinned to one skeleton ({}); nothing merged", path, why);
  }
  if (!uvs.empty() && uvs.size() != meshes.size()) {
    return log.linef("SkinnedMeshCombine on \"{}\": {} texture rectangles for {} meshes; nothing merged", path,
                     uvs.size(), meshes.size());
  }
  // Transforms stay out because the bones place skinned vertices, and a single sub-mesh lets one
  // material draw everything.
  auto merged =
      std::make_shared<Mesh>(engine::combine_meshes(entries, {.merge_sub_meshes = true, .apply_transforms = false}));
  merged->name = "toonMsh";
  const Mesh& head = **std::find_if(meshes.begin(), meshes.end(), [](const Mesh* m) { return m != nullptr; });
  // The concatenated bind poses are replaced by one part's set, which fits the bone indices once
  // fix_parts has lowered them.
  merged->bind_poses = head.bind_poses;
  const ShapeTable shapes = fix_parts(*merged, meshes, uvs);
  if (!shapes.names.empty()) carry_blend_shapes(*merged, meshes, shapes);
  merged->bounds = bounds;
  skinnedMeshRenderer.shared_mesh() = std::move(merged);
  skinnedMeshRenderer.shared_material() = std::move(material);
  skinnedMeshRenderer.bones = bones;
  skinnedMeshRenderer.root_bone = {};
}

namespace {

// Collects depth first, an object's own renderers before its children's. The first one found is
// the one that bake keeps. An inactive object hides its whole subtree.
void shown_skinned_renderers(engine::SceneObject& o, std::vector<engine::SkinnedMeshRenderer*>& out) {
  if (!o.active_in_hierarchy()) return;
  for (std::size_t i = 0; i < o.component_count(); ++i) {
    auto* r = dynamic_cast<engine::SkinnedMeshRenderer*>(o.component(i));
    if (r && r->enabled()) out.push_back(r);
  }
  for (std::size_t i = 0; i < o.child_count(); ++i) {
    if (engine::SceneObject* c = o.child(i)) shown_skinned_renderers(*c, out);
  }
}

}  // namespace

namespace {

// Merges the shown parts into the first; with `uvs`, one rectangle per part of `all`.
std::shared_ptr<Mesh> bake(engine::SceneObject& toon, const std::vector<engine::SkinnedMeshRenderer*>& all,
                           std::span<const UvRect> uvs, const std::string& atlas) {
  engine::SkinnedMeshRenderer& first = *all.front();
  std::vector<const Mesh*> meshes;
  for (const engine::SkinnedMeshRenderer* r : all) meshes.push_back(r->resolved_mesh());
  // Holding the old mesh keeps its address from being reused, so the comparison after the merge is
  // reliable.
  const std::shared_ptr<Mesh> before = first.shared_mesh();
  engine::Material& material = first.instance_material();
  if (!atlas.empty()) material.set_texture("_MainTex", engine::TextureRef{atlas});
  SkinnedMeshCombine(first, first.root_bone, first.material, first.bones, meshes, uvs);
  // A merge that was refused leaves the old mesh in place; returning here keeps the other parts
  // alive.
  if (first.shared_mesh() == before || !first.shared_mesh() || first.shared_mesh()->name != "toonMsh") return nullptr;
  std::vector<engine::ObjectRef> others;
  // References are gathered before anything is destroyed: destroying one object can take another
  // part below it along, and its renderer pointer would then dangle. A reference to a lost object
  // is skipped instead.
  for (std::size_t i = 1; i < all.size(); ++i) others.push_back(all[i]->game_object().ref());
  for (const engine::ObjectRef& o : others) {
    if (engine::SceneObject* obj = o.get()) toon.world().destroy_immediate(*obj);
  }
  first.game_object().name = "MergedSMR";
  return first.shared_mesh();
}

std::vector<engine::SkinnedMeshRenderer*> shown_parts(engine::SceneObject& toon) {
  std::vector<engine::SkinnedMeshRenderer*> all;
  shown_skinned_renderers(toon, all);
  if (all.empty()) toon.world().log.linef("BakeToonMesh on \"{}\": no shown skinned part; nothing merged", toon.path());
  return all;
}

// A part's main texture, or one white texel for a part drawn by its colours alone.
std::shared_ptr<const engine::Image> main_texture(engine::World& world, const engine::SkinnedMeshRenderer& r) {
  if (const engine::Material* m = r.material.get()) {
    const auto t = m->textures.find("_MainTex");
    if (t != m->textures.end() && !t->second.name.empty()) {
      if (auto img = world.singleton<engine::Assets>().texture(t->second.name, world.log)) return img;
    }
  }
  // White leaves the colour it is multiplied with unchanged. A texture that fails to load ends up
  // here too.
  auto white = std::make_shared<engine::Image>();
  white->name = "white";
  white->width = white->height = 1;
  white->rgba = {255, 255, 255, 255};
  return white;
}

}  // namespace

// Leaves texture coordinates alone, so it suits parts that already share the first part's texture.
std::shared_ptr<Mesh> BakeToonMesh(engine::SceneObject& toon) {
  const std::vector<engine::SkinnedMeshRenderer*> all = shown_parts(toon);
  return all.empty() ? nullptr : bake(toon, all, {}, {});
}

std::shared_ptr<Mesh> BakeToonMeshInAtlas(engine::SceneObject& toon, int atlas_side) {
  const std::vector<engine::SkinnedMeshRenderer*> all = shown_parts(toon);
  if (all.empty()) return nullptr;
  engine::World& world = toon.world();
  std::vector<std::shared_ptr<const engine::Image>> held;
  std::vector<const engine::Image*> images;
  // images holds bare pointers, so held must keep the textures alive until the atlas is built.
  // There is one entry per renderer, even for a repeated texture, to match the rectangles to the
  // parts.
  for (const engine::SkinnedMeshRenderer* r : all) images.push_back(held.emplace_back(main_texture(world, *r)).get());
  engine::Atlas atlas;
  std::string error;
  // A failure here comes before any change to the toon.
  if (!engine::build_atlas(images, atlas_side, atlas_side, atlas, error)) {
    world.log.linef("BakeToonMesh on \"{}\": {}; nothing merged", toon.path(), error);
    return nullptr;
  }
  // The same name is the key the texture is stored under and the one bake writes into the
  // material, so the two must agree.
  const std::string name = "atlases" + toon.path() + ".png";
  atlas.image.name = name;
  world.singleton<engine::Assets>().add_texture(name, std::move(atlas.image));
  return bake(toon, all, atlas.rects, name);
}

namespace {

// Open addressing from bucket coordinates to the bucket's kept vertices, each entry holding the first
// one's position so that most lookups touch one cache line. Buckets exist only where vertices fall, so
// a fine grid over a large box costs nothing; the table doubles when half full.
class BucketTable {
 public:
  static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

  struct Bucket {
    std::int32_t x, y, z;
    std::uint32_t head = none, tail = none;  // first and last kept vertex, chained through `next`
    Vec3 first{0.0f};
  };

  // The size must stay a power of two, since mask() relies on it; grow() keeps that by doubling.
  BucketTable() { slots_.resize(1024); }

  // The bucket at (x, y, z), made empty when new.
  Bucket& find_or_add(std::int32_t x, std::int32_t y, std::int32_t z) {
    // With 1024 slots, the call made when 512 are in use grows the table. The free half ensures
    // that the probe below ends.
    if (2 * (used_ + 1) > slots_.size()) grow();
    for (std::size_t s = hash(x, y, z) & mask();; s = (s + 1) & mask()) {
      Bucket& b = slots_[s];
      if (b.head == none) {
        b.x = x, b.y = y, b.z = z;
        // The slot is counted now but looks free until its head is set, so the caller must put a
        // vertex in before the next call. That call may also grow the table and invalidate the
        // returned reference.
        ++used_;
        return b;
      }
      if (b.x == x && b.y == y && b.z == z) return b;
    }
  }

 private:
  static std::size_t hash(std::int32_t x, std::int32_t y, std::int32_t z) {
    // Going through 32 unsigned bits first keeps a negative coordinate from spreading its sign
    // into the upper half.
    std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) * 73856093u) ^
                      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) * 19349663u) ^
                      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(z)) * 83492791u);
    // Folds higher bits into the low ones, which are all that mask() keeps.
    return static_cast<std::size_t>(h ^ (h >> 17));
  }
  std::size_t mask() const { return slots_.size() - 1; }
  void grow() {
    std::vector<Bucket> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Bucket& b : old) {
      if (b.head == none) continue;
      // The mask has changed, so each bucket is placed anew. Buckets are already distinct and need
      // no comparison, and their chains hold vertex indices, which survive the move.
      std::size_t s = hash(b.x, b.y, b.z) & mask();
      while (slots_[s].head != none) s = (s + 1) & mask();
      slots_[s] = b;
    }
  }

  std::vector<Bucket> slots_;
  std::size_t used_ = 0;
};

// False when a coordinate is infinite or not a number. An empty list gives true with lo above hi.
bool bounds_of(const std::vector<Vec3>& positions, Vec3& lo, Vec3& hi) {
  lo = Vec3(3.4028235e38f);
  hi = Vec3(-3.4028235e38f);
  for (const Vec3& p : positions) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return true;
}

// The first kept vertex of the bucket closer than sqrt(0.001) to `p`, else `p` kept at the bucket's end.
std::uint32_t weld_into(BucketTable::Bucket& bucket, Vec3 p, std::vector<Vec3>& kept,
                        std::vector<std::uint32_t>& next) {
  constexpr std::uint32_t none = BucketTable::none;
  if (bucket.head != none) {
    const Vec3 d = bucket.first - p;
    // The limit is on the squared distance, so vertices less than about 0.0316 apart are joined.
    // The earliest kept match wins, not the nearest.
    if (glm::dot(d, d) < 0.001f) return bucket.head;
    for (std::uint32_t k = next[bucket.head]; k != none; k = next[k]) {
      const Vec3 e = kept[k] - p;
      if (glm::dot(e, e) < 0.001f) return k;
    }
  }
  const auto added = static_cast<std::uint32_t>(kept.size());
  kept.push_back(p);
  // next grows together with kept, so that one index serves both.
  next.push_back(none);
  if (bucket.head == none) {
    bucket.head = added;
    bucket.first = p;
  } else {
    next[bucket.tail] = added;
  }
  bucket.tail = added;
  return added;
}

}  // namespace

// Rewrites the mesh with welded vertices and renumbered triangles; false means it was left
// untouched. Only vertices in the same cell are compared, so bucketStep affects which ones join.
bool WeldVerts(Mesh& mesh, float /*threshold*/, float bucketStep) {
  const std::vector<Vec3>& positions = mesh.vertices;
  const std::size_t n = positions.size();
  Vec3 lo, hi;
  if (!(bucketStep > 0.0f) || !std::isfinite(bucketStep) || !bounds_of(positions, lo, hi)) return false;
  // Lowering the corner keeps every cell coordinate at zero or above.
  lo -= Vec3(0.111111f);
  hi += Vec3(0.899999f);
  const Vec3 cells = glm::floor((hi - lo) / bucketStep) + 1.0f;
  // 2147483520 is the largest float below 2^31, so the casts to 32-bit integers further down stay
  // in range. An empty mesh has no meaningful box and skips the test.
  if (n > 0 && glm::any(glm::greaterThan(cells, Vec3(2147483520.0f)))) return false;
  for (std::uint32_t t : mesh.triangles) {
    // Checked before anything changes, because each index is later used to read map.
    if (t >= n) return false;
  }

  BucketTable table;
  std::vector<Vec3> kept;
  kept.reserve(n);
  std::vector<std::uint32_t> next;
  next.reserve(n);
  std::vector<std::uint32_t> map(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3 p = positions[i];
    const Vec3 cell = glm::floor((p - lo) / bucketStep);
    BucketTable::Bucket& bucket = table.find_or_add(
        static_cast<std::int32_t>(cell.x), static_cast<std::int32_t>(cell.y), static_cast<std::int32_t>(cell.z));
    map[i] = weld_into(bucket, p, kept, next);
  }

  std::vector<std::uint32_t> triangles = std::move(mesh.triangles);
  // Vertices at x = 0, 0.01 and 1 with a step of 10 share a cell and give map {0, 0, 1}, so
  // triangle 0, 1, 2 becomes 0, 0, 1. Such collapsed triangles stay in the list.
  for (std::uint32_t& t : triangles) t = map[t];
  // positions refers to mesh.vertices and must not be read from here on. Only vertices and
  // triangles are put back after the clear.
  mesh.clear();
  mesh.vertices = std::move(kept);
  mesh.triangles = std::move(triangles);
  return true;
}

}  // namespace town
