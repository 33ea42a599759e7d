/*
 * Turns meshes, images, render targets and materials into OSG objects and caches them. A material
 * enters through material_state, which compares it with a copy of what was last applied; on a
 * difference, apply_material sets the program, the properties and then the blending. Texture
 * properties pass through apply_texture to the image or render target caches. Those keep one
 * texture object per entry and replace its contents, so state sets that hold it need no update.
 * Pointers are returned raw and belong to the caches, except unshared geometry, which the caller
 * must hold.
 */
#include "engine/assets/assets.hpp"
#include "engine/render/osg_frame.hpp"
#include "engine/render/osg_renderer_impl.hpp"
#include "engine/render/shader_files.hpp"
#include "engine/scene/world.hpp"

#include <osg/BlendFunc>
#include <osg/Depth>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// Engine and OSG vectors are both plain floats, so arrays copy as bytes.
template <class A, class V>
A* copy_array(const std::vector<V>& src) {
  // A vector type of another size would shift every element after the first in the byte copy, so
  // it is refused at compile time.
  static_assert(sizeof(typename A::ElementDataType) == sizeof(V));
  auto* a = new A(static_cast<unsigned>(src.size()));
  // An empty array has no element 0 to take the address of.
  if (!src.empty()) std::memcpy(static_cast<void*>(&(*a)[0]), src.data(), src.size() * sizeof(V));
  return a;
}

osg::Geometry* build_geometry(const Mesh& mesh) {
  auto* g = new osg::Geometry;
  g->setUseDisplayList(false);
  g->setUseVertexBufferObjects(true);
  g->setVertexArray(copy_array<osg::Vec3Array>(mesh.vertices));
  // An optional array is used only with exactly one entry per vertex, since drawing would read
  // past the end of a shorter one. With 24 vertices and 20 normals, the mesh gets no normals.
  if (mesh.normals.size() == mesh.vertices.size()) {
    g->setNormalArray(copy_array<osg::Vec3Array>(mesh.normals), osg::Array::BIND_PER_VERTEX);
  }
  if (mesh.uv.size() == mesh.vertices.size()) {
    g->setTexCoordArray(0, copy_array<osg::Vec2Array>(mesh.uv), osg::Array::BIND_PER_VERTEX);
  }
  // A mesh with no vertices and no colours passes the size test too; the second test sends it to
  // the single colour.
  if (mesh.colors.size() == mesh.vertices.size() && !mesh.colors.empty()) {
    g->setColorArray(copy_array<osg::Vec4Array>(mesh.colors), osg::Array::BIND_PER_VERTEX);
  } else {
    // One white for the whole mesh. With no colour array, it would take whatever colour GL had
    // current from an earlier draw.
    auto* c = new osg::Vec4Array;
    c->push_back(osg::Vec4(1, 1, 1, 1));
    g->setColorArray(c, osg::Array::BIND_OVERALL);
  }
  auto* e = new osg::DrawElementsUInt(GL_TRIANGLES, mesh.triangles.begin(), mesh.triangles.end());
  g->addPrimitiveSet(e);
  return g;
}

// The pixels must be tightly packed RGBA, width * height * 4 bytes: a 2 by 2 image has 16. The
// copy is sized by the source, so it must not hold more than that.
void upload(osg::Texture2D& t, const Image& img) {
  auto* image = new osg::Image;
  image->allocateImage(img.width, img.height, 1, GL_RGBA, GL_UNSIGNED_BYTE);
  std::memcpy(image->data(), img.rgba.data(), img.rgba.size());
  t.setImage(image);
}

// Changes the value in place when the uniform exists. A name must keep its type, as OSG's set()
// leaves the uniform unchanged when the types do not match.
template <class T>
void set_uniform(osg::StateSet& s, const std::string& name, const T& value) {
  if (osg::Uniform* u = s.getUniform(name)) {
    u->set(value);
  } else {
    s.addUniform(new osg::Uniform(name.c_str(), value));
  }
}

// Glare adds light; a see-through colour blends; everything else is opaque. Left as it is when it stays so: a
// material that changes every frame (the drifting sea) makes no new attributes.
void set_blending(osg::StateSet& s, const Material& m, bool additive) {
  const auto it = m.colors.find("_Color");
  // Additive wins over alpha: a glare material with alpha 0.5 is not counted as faded.
  const bool faded = !additive && it != m.colors.end() && it->second.w < 1.0f;
  const auto* blend = static_cast<const osg::BlendFunc*>(s.getAttribute(osg::StateAttribute::BLENDFUNC));
  if (additive || faded) {
    // With alpha 0.25, the see-through case mixes a quarter of the new colour with three quarters
    // of the old; the additive case adds that quarter to the whole of the old.
    const GLenum destination = additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
    // Both kinds share the source factor, so the destination alone tells which one is set.
    if (blend && blend->getDestination() == destination) return;
    s.setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, destination));
    // Still tested against depth but not written to it, so that it does not hide surfaces drawn
    // later behind it.
    s.setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0.0, 1.0, false));
    s.setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
  } else if (blend) {
    // A blend function present means the branch above ran earlier; its depth setting and bin are
    // undone along with it.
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
  // Looked up on every call, even for a cached texture, because the name may lead to a new image
  // by now.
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
  // The version catches pixels edited in place; the pointer catches another image that happens to
  // have the same version. With no image, the texture keeps what it has.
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
    // The name is already a key, so the call inserts nothing and the loop stays valid. An entry
    // that never got an image counts as expired too and is tried again.
    if (e.image.expired()) image_texture(world, name);
  }
}

osg::Texture2D* OsgRenderer::Impl::render_texture(const std::shared_ptr<RenderTexture>& rt) {
  RenderTextureEntry& e = render_textures[rt.get()];
  if (!same_object(e.target, rt)) e = RenderTextureEntry{rt, nullptr, {}, false};
  if (!e.texture) {
    e.texture = new osg::Texture2D;
    // OSG's default minifying filter uses mipmaps, which would have to be made again after each
    // drawing into the target.
    e.texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    e.texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    e.texture->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
    e.texture->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
  }
  // Materials keep the same texture object; a new size or format only rebuilds its storage.
  if (const TargetShape shape = TargetShape::of(*rt); !e.built || e.shape != shape) {
    const bool half = rt->format == ColorFormat::rgba_half;
    // A target of size 0 still gets one pixel of storage.
    e.texture->setTextureSize(std::max(rt->width, 1), std::max(rt->height, 1));
    e.texture->setInternalFormat(half ? GL_RGBA16F_ARB : GL_RGBA8);
    e.texture->setSourceFormat(GL_RGBA);
    e.texture->setSourceType(half ? GL_FLOAT : GL_UNSIGNED_BYTE);
    // Size and format alone do not alter storage that GL already has; this drops it so that the
    // next use allocates anew.
    e.texture->dirtyTextureObject();
    e.shape = shape;
    e.built = true;
  }
  return e.texture.get();
}

void OsgRenderer::Impl::apply_texture(World& world, osg::StateSet& s, const std::string& property,
                                      const TextureRef& t) {
  const int unit = texture_unit(property);
  // Leaves before any image is loaded or uniform added.
  if (unit < 0) return;
  osg::Texture2D* tex = nullptr;
  // A render target takes precedence over a name when both are set.
  if (t.render) {
    tex = render_texture(t.render);
  } else if (!t.name.empty()) {
    tex = image_texture(world, t.name);
  }
  if (tex && s.getTextureAttribute(unit, osg::StateAttribute::TEXTURE) != tex) s.setTextureAttribute(unit, tex);
  // Scale goes in xy and offset in zw: a scale of 2 by 3 with offset (0.5, 0) becomes (2, 3, 0.5,
  // 0).
  set_uniform(s, property + "_ST", osg::Vec4f(t.scale.x, t.scale.y, t.offset.x, t.offset.y));
}

void OsgRenderer::Impl::apply_properties(World& world, osg::StateSet& s, const std::map<std::string, Vec4>& colors,
                                         const std::map<std::string, float>& floats,
                                         const std::map<std::string, TextureRef>& texture_refs) {
  // These loops add or update but do not remove; apply_material deals with names that have gone.
  for (const auto& [name, c] : colors) set_uniform(s, name, osg_frame::color(c));
  for (const auto& [name, f] : floats) set_uniform(s, name, f);
  for (const auto& [name, t] : texture_refs) apply_texture(world, s, name, t);
}

// Compared once a frame, however many renderers share the material; re-applied only when a field changed.
osg::StateSet* OsgRenderer::Impl::material_state(World& world, const std::shared_ptr<Material>& m) {
  if (!m) return nullptr;
  MaterialEntry& e = materials[m.get()];
  // The -1 keeps a new entry from looking already compared in frame 0.
  if (!same_object(e.material, m)) e = MaterialEntry{m, new osg::StateSet, {}, false, -1};
  // A change made after the first request of a frame is therefore picked up in the next one.
  if (e.synced == frame) return e.state.get();
  e.synced = frame;
  const Material& d = e.drawn;
  // Values are compared in full, so code may write to a material's maps directly without marking
  // it changed.
  const bool same_properties = d.colors == m->colors && d.floats == m->floats && d.textures == m->textures;
  if (e.applied && same_properties && d.shader == m->shader) return e.state.get();
  apply_material(world, e, *m);
  // Read again after the call, which may have put a new state set in the entry.
  return e.state.get();
}

void OsgRenderer::Impl::apply_material(World& world, MaterialEntry& e, const Material& m) {
  const auto lost = [](const auto& before, const auto& now) {
    return std::any_of(before.begin(), before.end(), [&](const auto& p) { return !now.contains(p.first); });
  };
  // A property taken away takes its uniform or texture with it: the state starts again from the defaults.
  if (e.applied && (lost(e.drawn.colors, m.colors) || lost(e.drawn.floats, m.floats) ||
                    lost(e.drawn.textures, m.textures))) {
    e.state = new osg::StateSet;
    // The new state set has no program either; clearing this makes the test below set one even
    // though the shader's name is unchanged.
    e.applied = false;
  }
  const ShaderInfo* info = world.singleton<ShaderList>().find(world, m.shader);
  if (!e.applied || e.drawn.shader != m.shader) {
    // insert reports true only for a name not yet in the set, so ten materials with the same
    // unknown shader log one line.
    if (!info && unknown_shaders.insert(m.shader).second) {
      world.log.linef("no shader named \"{}\" (material \"{}\"): drawn with the fallback shader", m.shader, m.name);
    }
    e.state->setAttributeAndModes(shaders.get(world, *context->getState(), m.shader));
  }
  apply_properties(world, *e.state, m.colors, m.floats, m.textures);
  set_blending(*e.state, m, info && info->additive);
  // Copied last, since the tests above need the previous values.
  e.drawn = m;
  e.applied = true;
}

}  // namespace engine
