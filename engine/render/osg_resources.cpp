#include "engine/assets/assets.hpp"
#include "engine/render/osg_frame.hpp"
#include "engine/render/osg_renderer_impl.hpp"
#include "engine/scene/world.hpp"

#include <osg/BlendFunc>
#include <osg/Depth>

#include <cstring>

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
  auto* e = new osg::DrawElementsUInt(GL_TRIANGLES, mesh.triangles.begin(), mesh.triangles.end());
  g->addPrimitiveSet(e);
  return g;
}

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

// Glare adds light; a see-through colour blends; everything else is opaque.
void set_blending(osg::StateSet& s, const Material& m) {
  const bool additive = m.shader == "flare";
  const auto it = m.colors.find("_Color");
  const bool faded = !additive && it != m.colors.end() && it->second.w < 1.0f;
  if (additive || faded) {
    s.setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA));
    s.setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0.0, 1.0, false));
    s.setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
  } else {
    s.removeAttribute(osg::StateAttribute::BLENDFUNC);
    s.removeMode(GL_BLEND);
    s.removeAttribute(osg::StateAttribute::DEPTH);
    s.setRenderingHint(osg::StateSet::DEFAULT_BIN);
  }
}

}  // namespace

osg::Geometry* OsgRenderer::Impl::geometry(const Mesh& mesh, bool shared) {
  if (!shared) return build_geometry(mesh);
  auto& slot = shared_geometry[&mesh];
  if (!slot) slot = build_geometry(mesh);
  return slot.get();
}

osg::Texture2D* OsgRenderer::Impl::image_texture(World& world, const std::string& name) {
  TextureEntry& e = textures[name];
  std::shared_ptr<const Image> img = e.image.lock();
  if (!img) img = world.singleton<Assets>().texture(name, world.log);
  if (!e.texture) {
    e.texture = new osg::Texture2D;
    e.texture->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    e.texture->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    e.texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR_MIPMAP_LINEAR);
    e.texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
  }
  if (img && (e.version != img->version || e.image.lock() != img)) {
    upload(*e.texture, *img);
    e.version = img->version;
    e.image = img;
  }
  return e.texture.get();
}

osg::Texture2D* OsgRenderer::Impl::render_texture(const std::shared_ptr<RenderTexture>& rt) {
  RenderTextureEntry& e = render_textures[rt.get()];
  if (e.target.lock() != rt) e = RenderTextureEntry{rt, nullptr, ~0u};
  if (!e.texture) {
    e.texture = new osg::Texture2D;
    e.texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    e.texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    e.texture->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
    e.texture->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
  }
  // Materials keep the same texture object; a new size or format only rebuilds its storage.
  if (e.version != rt->version) {
    const bool half = rt->format == ColorFormat::rgba_half;
    e.texture->setTextureSize(std::max(rt->width, 1), std::max(rt->height, 1));
    e.texture->setInternalFormat(half ? GL_RGBA16F_ARB : GL_RGBA8);
    e.texture->setSourceFormat(GL_RGBA);
    e.texture->setSourceType(half ? GL_FLOAT : GL_UNSIGNED_BYTE);
    e.texture->dirtyTextureObject();
    e.version = rt->version;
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

osg::StateSet* OsgRenderer::Impl::material_state(World& world, const std::shared_ptr<Material>& m) {
  if (!m) return nullptr;
  MaterialEntry& e = materials[m.get()];
  if (e.material.lock() != m) e = MaterialEntry{m, new osg::StateSet, ~0u, {}};
  if (e.version == m->version && e.shader == m->shader) return e.state.get();
  if (e.shader != m->shader) {
    if (!Shader::exists(m->shader) && unknown_shaders.insert(m->shader).second) {
      world.log.linef("no shader named \"{}\" (material \"{}\"): drawn with the fallback shader", m->shader, m->name);
    }
    e.state->setAttributeAndModes(shaders.get(m->shader));
    e.shader = m->shader;
  }
  apply_properties(world, *e.state, m->colors, m->floats, m->textures);
  set_blending(*e.state, *m);
  e.version = m->version;
  return e.state.get();
}

}  // namespace engine
