#include "engine/assets/assets.hpp"
#include "engine/render/osg/frame.hpp"
#include "engine/render/osg/renderer_impl.hpp"
#include "engine/render/shader_files.hpp"
#include "engine/scene/world.hpp"

#include <osg/BlendFunc>
#include <osg/Depth>

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {
namespace {

// Engine and OSG vectors are both plain floats, so arrays copy as bytes.
template <class A, class V>
A* copy_array(const std::vector<V>& src) {
  static_assert(sizeof(typename A::ElementDataType) == sizeof(V));
  auto* a = new A(static_cast<unsigned>(src.size()));
  if (!src.empty()) std::memcpy(static_cast<void*>(&(*a)[0]), src.data(), src.size() * sizeof(V));
  return a;
}

}  // namespace

osg::Geometry* build_geometry(const Mesh& mesh) {
  auto* g = new osg::Geometry;
  g->setUseDisplayList(false);
  g->setUseVertexBufferObjects(true);
  g->setVertexArray(copy_array<osg::Vec3Array>(mesh.vertices));
  if (mesh.normals.size() == mesh.vertices.size()) {
    g->setNormalArray(copy_array<osg::Vec3Array>(mesh.normals), osg::Array::BIND_PER_VERTEX);
  }
  if (mesh.uv.size() == mesh.vertices.size()) {
    g->setTexCoordArray(0, copy_array<osg::Vec2Array>(mesh.uv), osg::Array::BIND_PER_VERTEX);
  }
  if (mesh.colors.size() == mesh.vertices.size() && !mesh.colors.empty()) {
    g->setColorArray(copy_array<osg::Vec4Array>(mesh.colors), osg::Array::BIND_PER_VERTEX);
  } else {
    auto* c = new osg::Vec4Array;
    c->push_back(osg::Vec4(1, 1, 1, 1));
    g->setColorArray(c, osg::Array::BIND_OVERALL);
  }
  if (mesh.skinned() && mesh.bone_weights.size() == mesh.vertices.size()) {
    auto* index = new osg::Vec4Array;
    auto* weight = new osg::Vec4Array;
    for (const BoneWeight& b : mesh.bone_weights) {
      index->push_back(osg::Vec4(b.bone_index[0], b.bone_index[1], b.bone_index[2], b.bone_index[3]));
      weight->push_back(osg::Vec4(b.weight[0], b.weight[1], b.weight[2], b.weight[3]));
    }
    g->setVertexAttribArray(skin_index_attribute, index, osg::Array::BIND_PER_VERTEX);
    g->setVertexAttribArray(skin_weight_attribute, weight, osg::Array::BIND_PER_VERTEX);
  }
  auto* e = new osg::DrawElementsUInt(GL_TRIANGLES, mesh.triangles.begin(), mesh.triangles.end());
  g->addPrimitiveSet(e);
  return g;
}

namespace {

void upload(osg::Texture2D& t, const Image& img) {
  auto* image = new osg::Image;
  image->allocateImage(img.width, img.height, 1, GL_RGBA, GL_UNSIGNED_BYTE);
  std::memcpy(image->data(), img.rgba.data(), img.rgba.size());
  t.setImage(image);
}

template <class T>
void set_uniform(osg::StateSet& s, const std::string& name, const T& value) {
  if (osg::Uniform* u = s.getUniform(name)) {
    u->set(value);
  } else {
    s.addUniform(new osg::Uniform(name.c_str(), value));
  }
}

// Glare adds light; a see-through colour or an alpha-blended shader blends; everything else is opaque. Left as it
// is when it stays so: a material that changes every frame (the drifting sea) makes no new attributes.
void set_blending(osg::StateSet& s, const Material& m, const ShaderInfo* info) {
  const bool additive = info && info->additive;
  const auto it = m.colors.find("_Color");
  const bool faded = !additive && ((info && info->alpha) || (it != m.colors.end() && it->second.w < 1.0f));
  const auto* blend = static_cast<const osg::BlendFunc*>(s.getAttribute(osg::StateAttribute::BLENDFUNC));
  if (additive || faded) {
    const GLenum destination = additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
    if (blend && blend->getDestination() == destination) return;
    s.setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, destination));
    s.setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0.0, 1.0, false));
    s.setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
  } else if (blend) {
    s.removeAttribute(osg::StateAttribute::BLENDFUNC);
    s.removeMode(GL_BLEND);
    s.removeAttribute(osg::StateAttribute::DEPTH);
    s.setRenderingHint(osg::StateSet::DEFAULT_BIN);
  }
}

template <class A>
A* gather(const osg::Array& source, const std::vector<std::uint32_t>& used) {
  const auto& in = static_cast<const A&>(source);
  auto* out = new A;
  out->reserve(used.size());
  for (std::uint32_t i : used) out->push_back(in[i]);
  return out;
}

osg::Array* gather_any(const osg::Array* source, const std::vector<std::uint32_t>& used) {
  switch (source->getType()) {
    case osg::Array::Vec2ArrayType: return gather<osg::Vec2Array>(*source, used);
    case osg::Array::Vec3ArrayType: return gather<osg::Vec3Array>(*source, used);
    case osg::Array::Vec4ArrayType: return gather<osg::Vec4Array>(*source, used);
    default: return nullptr;
  }
}

// The triangles given, with only the vertices they use: per-vertex arrays are gathered, an overall colour kept.
osg::Geometry* part_of(const osg::Geometry& whole, const std::vector<std::uint32_t>& triangles) {
  std::unordered_map<std::uint32_t, std::uint32_t> renumbered;
  std::vector<std::uint32_t> used;
  auto* indices = new osg::DrawElementsUInt(GL_TRIANGLES);
  indices->reserve(triangles.size());
  for (std::uint32_t i : triangles) {
    auto [it, fresh] = renumbered.try_emplace(i, static_cast<std::uint32_t>(used.size()));
    if (fresh) used.push_back(i);
    indices->push_back(it->second);
  }
  auto* g = new osg::Geometry;
  g->setUseDisplayList(false);
  g->setUseVertexBufferObjects(true);
  g->setVertexArray(gather_any(whole.getVertexArray(), used));
  if (const osg::Array* n = whole.getNormalArray()) g->setNormalArray(gather_any(n, used), osg::Array::BIND_PER_VERTEX);
  for (unsigned unit = 0; unit < whole.getNumTexCoordArrays(); ++unit) {
    if (const osg::Array* t = whole.getTexCoordArray(unit)) g->setTexCoordArray(unit, gather_any(t, used));
  }
  const osg::Array* c = whole.getColorArray();
  if (c && c->getBinding() == osg::Array::BIND_PER_VERTEX) {
    g->setColorArray(gather_any(c, used), osg::Array::BIND_PER_VERTEX);
  } else if (c) {
    g->setColorArray(const_cast<osg::Array*>(c), osg::Array::BIND_OVERALL);
  }
  g->addPrimitiveSet(indices);
  return g;
}

// The triangles of a large mesh sorted into side x side cells over x and z by their centres.
std::vector<std::vector<std::uint32_t>> cells_of(const osg::Vec3Array& v, const osg::DrawElementsUInt& e, int side) {
  osg::BoundingBox box;
  for (const osg::Vec3f& p : v) box.expandBy(p);
  const float width_x = std::max(box.xMax() - box.xMin(), 1e-6f), width_z = std::max(box.zMax() - box.zMin(), 1e-6f);
  std::vector<std::vector<std::uint32_t>> cells(static_cast<std::size_t>(side * side));
  const auto cell_of = [&](float at, float low, float width) {
    return std::clamp(trunc_to_int((at - low) / width * static_cast<float>(side)), 0, side - 1);
  };
  for (std::size_t t = 0; t < e.size() / 3; ++t) {
    const osg::Vec3f c = (v[e[3 * t]] + v[e[3 * t + 1]] + v[e[3 * t + 2]]) / 3.0f;
    const int cx = cell_of(c.x(), box.xMin(), width_x), cz = cell_of(c.z(), box.zMin(), width_z);
    auto& cell = cells[static_cast<std::size_t>(cz * side + cx)];
    for (int k = 0; k < 3; ++k) cell.push_back(e[3 * t + k]);
  }
  std::erase_if(cells, [](const auto& cell) { return cell.empty(); });
  return cells;
}

const osg::DrawElementsUInt* triangle_list(const osg::Geometry& g) {
  return g.getNumPrimitiveSets() == 1 ? dynamic_cast<const osg::DrawElementsUInt*>(g.getPrimitiveSet(0)) : nullptr;
}

int tile_side(std::size_t triangles, std::size_t per_tile) {
  return std::min(16, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(triangles) / per_tile))));
}

// Drawn only while the eye stands within [near, far) of the tile's centre. The eye is the main camera's for every
// camera, so that the shadow map and the mirror draw the surface the view shows.
class DistanceRange : public osg::DrawableCullCallback {
 public:
  DistanceRange(std::shared_ptr<const osg::Vec3f> eye, float near, float far)
      : eye_(std::move(eye)), near2_(near * near), far2_(far * far) {}
  bool cull(osg::NodeVisitor*, osg::Drawable* d, osg::RenderInfo*) const override {
    const float d2 = (d->getBound().center() - *eye_).length2();
    return d2 < near2_ || d2 >= far2_;
  }

 private:
  std::shared_ptr<const osg::Vec3f> eye_;
  float near2_, far2_;
};

// How far a terrain tile's levels are seen from, and how far each may stray from the surface (metres). Even the
// nearest level drops the samples that lie within 2 cm of the plane of their neighbours: the streets and squares
// are flat, and their triangles were the main thread's vertex work in every pass.
struct TerrainLevel {
  float from;
  float error;
};
constexpr TerrainLevel terrain_levels[] = {{0.0f, 0.02f}, {120.0f, 0.25f}, {250.0f, 1.0f}};

// A tile's triangles simplified within the error; its border vertices stay, so that tiles drawn at different
// levels meet edge to edge. The coarser levels share the tile's vertex arrays.
osg::Geometry* simplified(const osg::Geometry& tile, const TerrainLevel& level) {
  const auto& v = *static_cast<const osg::Vec3Array*>(tile.getVertexArray());
  const osg::DrawElementsUInt& e = *triangle_list(tile);
  const osg::BoundingBox& box = tile.getBoundingBox();
  const float extent = std::max({box.xMax() - box.xMin(), box.yMax() - box.yMin(), box.zMax() - box.zMin(), 1e-6f});
  auto* indices = new osg::DrawElementsUInt(GL_TRIANGLES, e.size());
  indices->resize(meshopt_simplify(&indices->front(), &e.front(), e.size(), v.front().ptr(), v.size(),
                                   sizeof(osg::Vec3f), 0, level.error / extent, meshopt_SimplifyLockBorder));
  auto* g = new osg::Geometry(tile, osg::CopyOp::SHALLOW_COPY);
  g->removePrimitiveSet(0, g->getNumPrimitiveSets());
  g->addPrimitiveSet(indices);
  return g;
}

}  // namespace

// A large mesh (a terrain, a merged batch) is cut into tiles over x and z: every camera culls each tile to its own
// view, so that the 2 x 2 occlusion camera, the shadow map and the mirror draw only the tiles they see. Vertex work
// is the main thread's on a software rasteriser, and a whole terrain costs it milliseconds in every pass.
std::vector<osg::ref_ptr<osg::Geometry>> tiles_of(osg::ref_ptr<osg::Geometry> whole) {
  constexpr std::size_t tile_triangles = 8192;
  auto* v = static_cast<const osg::Vec3Array*>(whole->getVertexArray());
  const osg::DrawElementsUInt* e = triangle_list(*whole);
  const std::size_t count = e ? e->size() / 3 : 0;
  if (!v || count <= 2 * tile_triangles) return {whole};
  std::vector<osg::ref_ptr<osg::Geometry>> tiles;
  for (const auto& cell : cells_of(*v, *e, tile_side(count, tile_triangles))) tiles.emplace_back(part_of(*whole, cell));
  return tiles;
}

// Smaller tiles than other meshes', each simplified at levels for the distance: most of a terrain lies far from
// the eye, where its triangles would cover a pixel or two, and what lies near is mostly flat.
std::vector<osg::ref_ptr<osg::Geometry>> terrain_tiles_of(osg::ref_ptr<osg::Geometry> whole,
                                                          const std::shared_ptr<const osg::Vec3f>& eye) {
  constexpr std::size_t tile_triangles = 2048;
  auto* v = static_cast<const osg::Vec3Array*>(whole->getVertexArray());
  const osg::DrawElementsUInt* e = triangle_list(*whole);
  const std::size_t count = e ? e->size() / 3 : 0;
  if (!v || v->empty() || count <= 2 * tile_triangles) return {whole};
  std::vector<osg::ref_ptr<osg::Geometry>> tiles;
  for (const auto& cell : cells_of(*v, *e, tile_side(count, tile_triangles))) {
    const osg::ref_ptr<osg::Geometry> full = part_of(*whole, cell);
    std::vector<osg::ref_ptr<osg::Geometry>> levels{simplified(*full, terrain_levels[0])};
    for (std::size_t k = 1; k < std::size(terrain_levels); ++k) {
      osg::ref_ptr<osg::Geometry> next = simplified(*full, terrain_levels[k]);
      // A level that saves little is not worth a switch: the one before is drawn in its range too.
      const std::size_t drawn = triangle_list(*next)->size(), before = triangle_list(*levels.back())->size();
      if (drawn == 0 || drawn * 10 >= before * 9) break;
      levels.push_back(next);
    }
    for (std::size_t k = 0; k < levels.size(); ++k) {
      const float to = k + 1 < levels.size() ? terrain_levels[k + 1].from : FLT_MAX;
      levels[k]->setCullCallback(new DistanceRange(eye, terrain_levels[k].from, to));
      tiles.push_back(levels[k]);
    }
  }
  return tiles;
}

void OsgRenderer::Impl::add_mesh(osg::Geode& geode, const Mesh& mesh, bool shared, const RendererEntry& e) {
  if (e.lod_eye) {
    for (const auto& tile : terrain_tiles_of(build_geometry(mesh), e.lod_eye)) geode.addDrawable(tile);
    return;
  }
  if (!shared) {
    for (const auto& tile : tiles_of(build_geometry(mesh))) geode.addDrawable(tile);
    return;
  }
  auto& slot = shared_geometry[&mesh];
  if (slot.empty()) slot = tiles_of(build_geometry(mesh));
  for (const auto& tile : slot) geode.addDrawable(tile);
}

osg::Texture2D* OsgRenderer::Impl::image_texture(World& world, const std::string& name) {
  TextureEntry& e = textures[name];
  const std::shared_ptr<const Image> img = world.singleton<Assets>().texture(name, world.log);
  if (!e.texture) {
    e.texture = new osg::Texture2D;
    e.texture->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    e.texture->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    e.texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR_MIPMAP_LINEAR);
    e.texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    // Streets and walls are mostly seen at a grazing angle, where plain mipmapping blurs them.
    e.texture->setMaxAnisotropy(anisotropy);
  }
  if (img && (e.version != img->version || e.image.lock() != img)) {
    upload(*e.texture, *img);
    e.version = img->version;
    e.image = img;
  }
  return e.texture.get();
}

// An image replaced under its name (a downloaded picture) lets go of the one uploaded: the texture object that
// materials hold takes the new pixels.
void OsgRenderer::Impl::sync_images(World& world) {
  for (auto& [name, e] : textures) {
    if (e.image.expired()) image_texture(world, name);
  }
}

osg::Texture2D* OsgRenderer::Impl::render_texture(const std::shared_ptr<RenderTexture>& rt) {
  RenderTextureEntry& e = render_textures[rt.get()];
  if (!same_object(e.target, rt)) e = RenderTextureEntry{rt, nullptr, {}, false};
  if (!e.texture) {
    e.texture = new osg::Texture2D;
    e.texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    e.texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    e.texture->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
    e.texture->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
  }
  // Materials keep the same texture object; a new size or format only rebuilds its storage.
  if (const TargetShape shape = TargetShape::of(*rt); !e.built || e.shape != shape) {
    const bool half = rt->format == ColorFormat::rgba_half;
    e.texture->setTextureSize(std::max(rt->width, 1), std::max(rt->height, 1));
    e.texture->setInternalFormat(half ? GL_RGBA16F_ARB : GL_RGBA8);
    e.texture->setSourceFormat(GL_RGBA);
    e.texture->setSourceType(half ? GL_FLOAT : GL_UNSIGNED_BYTE);
    e.texture->dirtyTextureObject();
    e.shape = shape;
    e.built = true;
  }
  return e.texture.get();
}

void OsgRenderer::Impl::apply_texture(World& world, osg::StateSet& s, const std::string& property,
                                      const TextureRef& t) {
  const int unit = texture_unit(property);
  if (unit < 0) return;
  osg::Texture2D* tex = nullptr;
  if (t.render) {
    tex = render_texture(t.render);
  } else if (!t.name.empty()) {
    tex = image_texture(world, t.name);
  }
  if (tex && s.getTextureAttribute(unit, osg::StateAttribute::TEXTURE) != tex) s.setTextureAttribute(unit, tex);
  set_uniform(s, property + "_ST", osg::Vec4f(t.scale.x, t.scale.y, t.offset.x, t.offset.y));
}

void OsgRenderer::Impl::apply_properties(World& world, osg::StateSet& s, const std::map<std::string, Vec4>& colors,
                                         const std::map<std::string, float>& floats,
                                         const std::map<std::string, TextureRef>& texture_refs) {
  for (const auto& [name, c] : colors) set_uniform(s, name, osg_frame::color(c));
  for (const auto& [name, f] : floats) set_uniform(s, name, f);
  for (const auto& [name, t] : texture_refs) apply_texture(world, s, name, t);
}

// Compared once a frame, however many renderers share the material; re-applied only when a field changed.
osg::StateSet* OsgRenderer::Impl::material_state(World& world, const std::shared_ptr<Material>& m) {
  if (!m) return nullptr;
  MaterialEntry& e = materials[m.get()];
  if (!same_object(e.material, m)) e = MaterialEntry{m, new osg::StateSet, {}, false, -1};
  if (e.synced == frame) return e.state.get();
  e.synced = frame;
  const Material& d = e.drawn;
  const bool same_properties = d.colors == m->colors && d.floats == m->floats && d.textures == m->textures;
  if (e.applied && same_properties && d.shader == m->shader) return e.state.get();
  apply_material(world, e, *m);
  return e.state.get();
}

void OsgRenderer::Impl::apply_material(World& world, MaterialEntry& e, const Material& m) {
  const auto lost = [](const auto& before, const auto& now) {
    return std::any_of(before.begin(), before.end(), [&](const auto& p) { return !now.contains(p.first); });
  };
  // A property taken away takes its uniform or texture with it: the state starts again from the defaults.
  if (e.applied &&
      (lost(e.drawn.colors, m.colors) || lost(e.drawn.floats, m.floats) || lost(e.drawn.textures, m.textures))) {
    e.state = new osg::StateSet;
    e.applied = false;
  }
  const ShaderInfo* info = world.singleton<ShaderList>().find(world, m.shader);
  if (!e.applied || e.drawn.shader != m.shader) {
    if (!info && unknown_shaders.insert(m.shader).second) {
      world.log.linef("no shader named \"{}\" (material \"{}\"): drawn with the fallback shader", m.shader, m.name);
    }
    e.state->setAttributeAndModes(shaders.get(world, *context->getState(), m.shader));
  }
  apply_properties(world, *e.state, m.colors, m.floats, m.textures);
  set_blending(*e.state, m, info);
  e.drawn = m;
  e.applied = true;
}

}  // namespace engine
