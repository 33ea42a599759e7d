/*
 * Mirrors the engine world into an OSG scene graph: settings and lights become uniforms, mesh
 * renderers become nodes, and guide lines are refilled into one geometry. Renderer nodes hang
 * under world_root, and those that cast shadows hang under caster_root as well, which is what the
 * shadow camera draws. Work is kept down by comparing against what was last applied, such as mesh
 * pointers, transform versions and property blocks, so a new input must join those comparisons to
 * take effect. Renderers stamped with the current frame count as present; a sweep hides or drops
 * the others before the batches are brought up to date.
 */
#include "engine/assets/primitives.hpp"
#include "engine/render/guides.hpp"
#include "engine/render/osg/frame.hpp"
#include "engine/render/osg/renderer_impl.hpp"
#include "engine/scene/world.hpp"

#include <osg/CullFace>
#include <osg/Depth>
#include <osg/LineWidth>
#include <osg/PolygonOffset>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Size of the kept array in sync_lights and the bound on the index given to set_light, so the
// light uniform arrays need at least this many elements.
constexpr int max_lights = 4;
constexpr int shadow_map_size = 1024;
// Half the side of the directional light's shadow box: 80 units across spread over 1024 texels
// gives about 0.078 per texel. Enlarging it covers more ground with coarser shadows.
constexpr float shadow_half_extent = 40.0f;
constexpr float shadow_depth = 300.0f;

// The returned geode has no owner yet; the caller must hand it to a parent or a ref_ptr.
osg::Geode* make_skybox_geode(osg::Program* program, osg::Geometry* cube) {
  auto* geode = new osg::Geode;
  geode->addDrawable(cube);
  // Drawn around each camera whatever its bound: neither the node nor its drawable is culled.
  geode->setCullingActive(false);
  cube->setCullingActive(false);
  osg::StateSet* s = geode->getOrCreateStateSet();
  s->setAttributeAndModes(program);
  // LEQUAL because sky fragments at depth 1.0 would fail a LESS test against a buffer cleared to
  // 1.0. Depth writes are off, so what is drawn later is not tested against the sky.
  s->setAttributeAndModes(new osg::Depth(osg::Depth::LEQUAL, 0.0, 1.0, false));
  // The camera sits inside the cube and sees the inner side of its faces.
  s->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
  // After the opaque scene and before the see-through one: at the far plane, it is then shaded only where
  // nothing stands in front of it, which saves a software rasteriser a full screen of panorama look-ups.
  s->setRenderBinDetails(5, "RenderBin");
  return geode;
}

// The fourth fog parameter: the mode's number, or -1 for no fog. sync_guides passes the same -1 to
// keep fog off its lines.
float fog_mode(const RenderSettings& s) {
  if (!s.fog) return -1.0f;
  return static_cast<float>(static_cast<int>(s.fog_mode));
}

}  // namespace

void OsgRenderer::Impl::sync_settings(World& world) {
  const RenderSettings& s = world.singleton<RenderSettings>();
  ambient->set(osg_frame::color(s.ambient_light));
  fog_color->set(osg_frame::color(s.fog_color));
  fog_params->set(osg::Vec4f(s.fog_start_distance, s.fog_end_distance, s.fog_density, fog_mode(s)));
  if (!s.skybox) return;
  // The cube and its program are made once, the first time a skybox material is set; later calls
  // change just the material above them.
  if (skybox->getNumChildren() == 0) {
    const Mesh cube = make_cube(2.0f);
    skybox->addChild(make_skybox_geode(shaders.get(world, *context->getState(), "skybox"), build_geometry(cube)));
  }
  osg::StateSet* material = material_state(world, s.skybox);
  // The material sits on the parent and the program and depth state on the geode below, where OSG
  // lets the child's values win unless the parent's are marked as overriding.
  if (skybox->getStateSet() != material) skybox->setStateSet(material);
}

// Fills one slot in each of the light arrays. The w of the position tells the kinds apart: 0 with
// a direction towards the light for a directional one, 1 with a real position for the rest.
void OsgRenderer::Impl::set_light(int index, const Light& l) {
  const SceneObject& o = l.game_object();
  const osg::Vec3f forward = osg_frame::direction(o.forward());
  if (l.type == LightType::directional) {
    light_pos->setElement(index, osg::Vec4f(-forward, 0.0f));
  } else {
    light_pos->setElement(index, osg::Vec4f(osg_frame::point(o.position()), 1.0f));
  }
  const Vec4 c = l.color * l.intensity;
  light_color->setElement(index, osg::Vec4f(c.x, c.y, c.z, 1.0f));
  // Cosine of half the cone's full angle: 60 degrees gives cos 30, about 0.866. The -2 for other
  // lights lies below any cosine, so a test of the angle against it excludes nothing.
  const float cone = l.type == LightType::spot ? std::cos(glm::radians(l.spot_angle * 0.5f)) : -2.0f;
  light_spot->setElement(index, osg::Vec4f(forward, cone));
  light_range->setElement(index, l.range);
}

// The first four lights, with the first directional one moved to the front: a camera with simple lighting draws
// with that light alone.
void OsgRenderer::Impl::sync_lights(World& world) {
  const RenderSettings& settings = world.singleton<RenderSettings>();
  std::array<const Light*, max_lights> kept{};
  int n = 0;
  const Light* shadow_source = nullptr;
  for (const ComponentHandle& h : world.singleton<RenderRegistry>().lights) {
    auto* l = static_cast<const Light*>(h.get());
    // Once four lights are kept the rest are passed over, shadow casters among them, so the shadow
    // source is sure to be one of the kept lights.
    if (!l || n == max_lights) continue;
    // A point light shines all round, which a single map with one projection can't cover.
    const bool casts = l->shadows != ShadowMode::none && l->shadow_strength > 0.0f && l->type != LightType::point;
    if (casts && settings.shadows_enabled && !shadow_source) shadow_source = l;
    kept[n++] = l;
  }
  const auto directional =
      std::find_if(kept.begin(), kept.begin() + n, [](const Light* l) { return l->type == LightType::directional; });
  // Rotating keeps the order of the others: spot, point, sun becomes sun, spot, point.
  if (directional != kept.begin() + n) std::rotate(kept.begin(), directional, directional + 1);
  // Looked up after the rotation, since that changes the indices; -1 means no light casts shadows.
  int shadowed = -1;
  for (int i = 0; i < n; ++i) {
    set_light(i, *kept[i]);
    if (kept[i] == shadow_source) shadowed = i;
  }
  light_count->set(n);
  shadow_light->set(shadowed);
  shadow_strength->set(shadow_source ? std::min(shadow_source->shadow_strength, 1.0f) : 0.0f);
  if (!shadow_source) {
    // The camera and its map are kept for later; a zero mask just stops the depth pass from being
    // drawn.
    if (shadow_camera) shadow_camera->setNodeMask(0);
    return;
  }
  ensure_shadow_camera();
  const SceneObject& o = shadow_source->game_object();
  const osg::Vec3f dir = osg_frame::direction(o.forward());
  const Camera* main = Camera::main_camera(world);
  // Centres the box 20 units ahead of the main camera, so that more of it covers what is in view.
  // Without a main camera it is centred on the origin.
  const osg::Vec3f focus = main ? osg_frame::point(main->game_object().position() +
                                                   main->game_object().forward() * (shadow_half_extent * 0.5f))
                                : osg::Vec3f();
  // lookAt breaks down when up is parallel to the view direction, so a light within about 26
  // degrees of vertical takes y as up instead of z.
  const osg::Vec3f up = std::abs(dir.z()) > 0.9f ? osg::Vec3f(0, 1, 0) : osg::Vec3f(0, 0, 1);
  osg::Matrixf view, projection;
  // A map texel's width in metres: the whole box's for the sun; for a spot light, per metre of distance along its
  // axis, which the shader multiplies by the looked-up point's.
  float texel = 0.0f;
  if (shadow_source->type == LightType::directional) {
    // The eye stands 150 units back from the focus, so the depth of 300 reaches equally far before
    // and behind it.
    view = osg::Matrixf::lookAt(focus - dir * (shadow_depth * 0.5f), focus, up);
    projection = osg::Matrixf::ortho(-shadow_half_extent, shadow_half_extent, -shadow_half_extent, shadow_half_extent,
                                     0.0f, shadow_depth);
    texel = 2.0f * shadow_half_extent / shadow_map_size;
  } else {
    const osg::Vec3f p = osg_frame::point(o.position());
    view = osg::Matrixf::lookAt(p, p + dir, up);
    // The floor of 0.2 keeps the far plane beyond the near plane at 0.1 even for a light with no
    // range.
    projection = osg::Matrixf::perspective(shadow_source->spot_angle, 1.0f, 0.1f, std::max(shadow_source->range, 0.2f));
    // For a 90 degree spot this is 2 * tan 45 / 1024, about 0.002 per unit of distance.
    texel = 2.0f * std::tan(glm::radians(shadow_source->spot_angle * 0.5f)) / shadow_map_size;
  }
  shadow_offset->set(osg::Vec4f(-dir, texel));
  shadow_camera->setNodeMask(~0u);
  shadow_camera->setViewMatrix(view);
  shadow_camera->setProjectionMatrix(projection);
  // Maps clip coordinates from -1..1 to the 0..1 of texture and depth: -1 becomes (-1 + 1) * 0.5 =
  // 0, and 1 becomes 1. OSG multiplies row vectors, so the product reads left to right: view,
  // projection, bias.
  const osg::Matrixf bias = osg::Matrixf::translate(1, 1, 1) * osg::Matrixf::scale(0.5f, 0.5f, 0.5f);
  shadow_matrix->set(view * projection * bias);
}

// One depth map for the first light that casts shadows, rendered before every camera.
void OsgRenderer::Impl::ensure_shadow_camera() {
  if (shadow_camera) return;
  shadow_map = new osg::Texture2D;
  shadow_map->setTextureSize(shadow_map_size, shadow_map_size);
  shadow_map->setInternalFormat(GL_DEPTH_COMPONENT24);
  shadow_map->setSourceFormat(GL_DEPTH_COMPONENT);
  shadow_map->setSourceType(GL_FLOAT);
  // A look-up compares the point's depth with the stored one and returns how lit it is, not the
  // depth itself.
  shadow_map->setShadowComparison(true);
  shadow_map->setShadowCompareFunc(osg::Texture::LEQUAL);
  shadow_map->setShadowTextureMode(osg::Texture::LUMINANCE);
  shadow_map->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
  shadow_map->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
  // With the border depth of 1, points beyond the map's edges pass the comparison and stay lit
  // instead of repeating the edge texels.
  shadow_map->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_BORDER);
  shadow_map->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_BORDER);
  shadow_map->setBorderColor(osg::Vec4(1, 1, 1, 1));

  shadow_camera = new osg::Camera;
  shadow_camera->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
  // Left on, OSG would refit the near and far planes while culling, and the drawn depths would no
  // longer match the shadow_matrix worked out in sync_lights.
  shadow_camera->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
  // Set here, not inherited from the viewer's camera (which culls nothing): the map then draws only the casters
  // and terrain tiles in its own box, not the whole town's.
  shadow_camera->setCullingMode(osg::CullSettings::VIEW_FRUSTUM_CULLING);
  shadow_camera->setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
  shadow_camera->setRenderOrder(osg::Camera::PRE_RENDER, -1000);
  shadow_camera->setViewport(0, 0, shadow_map_size, shadow_map_size);
  shadow_camera->setClearMask(GL_DEPTH_BUFFER_BIT);
  shadow_camera->attach(osg::Camera::DEPTH_BUFFER, shadow_map.get());
  shadow_camera->addChild(caster_root);
  osg::StateSet* s = shadow_camera->getOrCreateStateSet();
  // OVERRIDE makes these settings win over the materials' own programs and culling on the nodes
  // below.
  const auto forced = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;
  s->setAttributeAndModes(shaders.shadow_caster(), forced);
  // Pushes the stored depths slightly away from the light, so that lit surfaces don't shadow
  // themselves through rounding.
  s->setAttributeAndModes(new osg::PolygonOffset(2.0f, 4.0f), forced);
  s->setMode(GL_CULL_FACE, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
  cameras_root->addChild(shadow_camera);
  // Bound on the cameras' common parent, so the cameras below inherit the map without each binding
  // it.
  cameras_root->getOrCreateStateSet()->setTextureAttribute(shadow_map_unit, shadow_map.get());
}

// Brings the nodes in line with the registry in three steps: update and stamp each live renderer,
// sweep the entries that were not stamped, then sync the batches, which must come last because
// both earlier steps can join or leave them.
void OsgRenderer::Impl::sync_renderers(World& world) {
  for (const ComponentHandle& h : world.singleton<RenderRegistry>().renderers) {
    auto* r = static_cast<MeshRenderer*>(h.get());
    if (!r) continue;
    RendererEntry& e = renderers[h];
    if (!e.node) {
      e.node = new osg::MatrixTransform;
      e.geode = new osg::Geode;
      e.node->addChild(e.geode);
      world_root->addChild(e.node);
      // A handle names one component for its whole life, so its type is looked at once.
      e.skinned = dynamic_cast<SkinnedMeshRenderer*>(r) != nullptr;
      if (dynamic_cast<TerrainRenderer*>(r)) e.lod_eye = std::make_shared<osg::Vec3f>();
    }
    e.seen = frame;
    const SceneObject& o = r->game_object();
    const Mesh* mesh = r->resolved_mesh();
    // The mesh pointer alone could miss a new mesh placed at a freed one's address, so the
    // renderer's own mesh is also compared by identity. An own mesh that was dropped but still
    // lives elsewhere counts as a change too.
    const bool own_changed = r->own_mesh ? !same_object(e.own_mesh, r->own_mesh) : !e.own_mesh.expired();
    auto* skinned = e.skinned ? static_cast<SkinnedMeshRenderer*>(r) : nullptr;
    const bool mesh_changed = mesh != e.mesh || own_changed;
    if (mesh_changed) {
      e.geode->removeDrawables(0, e.geode->getNumDrawables());
      // Both belong to the geometry just removed; they are set again below if the new mesh needs
      // them.
      e.bones = nullptr;
      e.shapes = nullptr;
      if (mesh && skinned && (mesh->skinned() || !mesh->blend_shapes.empty())) {
        // A skinned renderer's bone matrices and blend shapes sit on its geometry, so it has one of its
        // own, whole.
        osg::Geometry* g = build_geometry(*mesh);
        if (mesh->skinned()) e.bones = skin_uniforms(world, *skinned, *mesh, *g);
        e.shapes = make_shape_slots(*mesh, *g);
        e.geode->addDrawable(g);
      } else if (mesh) {
        add_mesh(*e.geode, *mesh, mesh != r->own_mesh.get(), e);
      }
      e.mesh = mesh;
      e.own_mesh = r->own_mesh;
      flush_frames = 2;
    }
    const bool moved = o.transform_version() != e.transform_version;
    if (moved) {
      e.node->setMatrix(osg_frame::to_osg(o.local_to_world()));
      e.transform_version = o.transform_version();
    }
    // Done even when the object stands still, as the camera may have moved.
    if (e.lod_eye) place_lod_eye(world, o, *e.lod_eye);
    // Bones and shapes are set only for a skinned renderer with a mesh, so the dereferences here
    // rely on the reset above.
    if (e.bones) pose_bones(*skinned, *e.bones);
    if (e.shapes) pose_shapes(*skinned, *mesh, *e.shapes);
    // A merged renderer is drawn through its batch, so its own node is masked and taken out of the
    // casters; otherwise it would be drawn twice.
    if (!skinned && mergeable(*r, mesh)) {
      join_batch(*r, e, moved || mesh_changed);
      e.node->setNodeMask(0);
      set_caster(e, false);
      continue;
    }
    if (e.merged) leave_batch(h, e);
    // One bit per layer, so layer 3 gives mask 8; a renderer without a mesh gets 0 and is not
    // drawn.
    e.node->setNodeMask(mesh ? 1u << o.layer() : 0u);
    set_caster(e, r->cast_shadows);
    osg::StateSet* material = material_state(world, r->material);
    if (e.node->getStateSet() != material) e.node->setStateSet(material);
    sync_block(world, *r, e);
  }
  for (auto it = renderers.begin(); it != renderers.end();) {
    RendererEntry& e = it->second;
    if (e.seen == frame) {
      ++it;
      continue;
    }
    // Hidden renderers keep their nodes so that switching them back on costs nothing; destroyed ones go.
    e.node->setNodeMask(0);
    // Must precede the erase below, which destroys the entry that e refers to.
    if (e.merged) leave_batch(it->first, e);
    if (it->first.get() == nullptr) {
      world_root->removeChild(e.node);
      caster_root->removeChild(e.node);
      it = renderers.erase(it);
      release_pending = true;
    } else {
      ++it;
    }
  }
  sync_batches(world);
}

// Puts the main camera's position into the object's own space: with an unrotated, unscaled object
// at x = 10 and the camera at x = 12, the eye's x is 2. Without a main camera the last eye stays.
void OsgRenderer::Impl::place_lod_eye(World& world, const SceneObject& o, osg::Vec3f& eye) {
  const Camera* main = Camera::main_camera(world);
  if (!main) return;
  const Vec3 local = glm::inverse(o.local_to_world()) * Vec4(main->game_object().position(), 1.0f);
  eye.set(local.x, local.y, local.z);
}

void OsgRenderer::Impl::set_caster(RendererEntry& e, bool casts) {
  // An OSG group accepts the same child twice and would then draw it twice, so the flag must match
  // the node's membership.
  if (casts == e.in_casters) return;
  if (casts) {
    caster_root->addChild(e.node);
  } else {
    caster_root->removeChild(e.node);
  }
  e.in_casters = casts;
}

// The skinning state on a skinned renderer's own geometry; none (drawn as bound) when the mesh has more
// bones than the shaders hold.
osg::Uniform* OsgRenderer::Impl::skin_uniforms(World& world, const SkinnedMeshRenderer& r, const Mesh& mesh,
                                               osg::Geometry& g) {
  if (mesh.bind_poses.size() > max_skin_bones) {
    world.log.linef("skinned mesh \"{}\" on \"{}\" has {} bones, more than the {} drawn: shown as bound", mesh.name,
                    r.game_object().path(), mesh.bind_poses.size(), max_skin_bones);
    return nullptr;
  }
  auto* bones = new osg::Uniform(osg::Uniform::FLOAT_MAT4, "u_bones", max_skin_bones);
  // Starts the whole array at identity, so that elements not yet posed leave vertices where they
  // are.
  for (unsigned i = 0; i < max_skin_bones; ++i) bones->setElement(i, osg::Matrixf());
  osg::StateSet* s = g.getOrCreateStateSet();
  // Switches on the SKINNED branch in programs that import that define, the shadow caster's among
  // them.
  s->setDefine("SKINNED");
  s->addUniform(bones);
  return bones;
}

// Vertices are uploaded in the engine's object space, as the bone matrices are: glm's column-major
// storage is what the shader reads from an osg matrix.
void OsgRenderer::Impl::pose_bones(const SkinnedMeshRenderer& r, osg::Uniform& bones) {
  r.bone_matrices(bone_scratch);
  for (std::size_t i = 0; i < bone_scratch.size(); ++i) {
    osg::Matrixf m;
    std::memcpy(m.ptr(), &bone_scratch[i][0][0], sizeof(float) * 16);
    bones.setElement(static_cast<unsigned>(i), m);
  }
}

// The renderer's property block, on its own state under the material's: rebuilt when it changed.
void OsgRenderer::Impl::sync_block(World& world, const MeshRenderer& r, RendererEntry& e) {
  const PropertyBlock& b = r.properties;
  const bool wanted = !b.empty() || !r.receive_shadows;
  // A renderer that never had a block gets no state. Once one was applied, block_applied stays
  // true, so emptying the block still rebuilds the state and clears the old values.
  if (!wanted && !e.block_applied) return;
  if (e.block_applied && e.receive_shadows == r.receive_shadows && e.block.colors == b.colors &&
      e.block.floats == b.floats && e.block.textures == b.textures) {
    return;
  }
  // A fresh set instead of an edited one, so properties taken out of the block don't linger.
  auto* s = new osg::StateSet;
  apply_properties(world, *s, b.colors, b.floats, b.textures);
  s->addUniform(new osg::Uniform("u_receive_shadows", r.receive_shadows ? 1.0f : 0.0f));
  e.geode->setStateSet(s);
  e.block = b;
  e.receive_shadows = r.receive_shadows;
  e.block_applied = true;
}

void OsgRenderer::Impl::sync_guides(World& world) {
  Guides& guides = world.singleton<Guides>();
  if (!guide_geode) {
    guide_lines = new osg::Geometry;
    guide_lines->setUseDisplayList(false);
    guide_lines->setUseVertexBufferObjects(true);
    guide_lines->setVertexArray(new osg::Vec3Array);
    guide_lines->setColorArray(new osg::Vec4Array, osg::Array::BIND_PER_VERTEX);
    guide_lines->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, 0));
    guide_geode = new osg::Geode;
    guide_geode->addDrawable(guide_lines);
    guide_geode->setCullingActive(false);
    osg::StateSet* s = guide_geode->getOrCreateStateSet();
    s->setAttributeAndModes(shaders.get(world, *context->getState(), "unlit"));
    s->addUniform(new osg::Uniform("u_fog_params", osg::Vec4f(0, 1, 0, -1)));
    s->setAttributeAndModes(new osg::LineWidth(1.5f));
    s->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    world_root->addChild(guide_geode);
  }
  // Runs before the lines are read, so that what the hooks add is drawn in this same pass.
  if (guides.visible) run_guide_hooks(world);
  auto* v = static_cast<osg::Vec3Array*>(guide_lines->getVertexArray());
  auto* c = static_cast<osg::Vec4Array*>(guide_lines->getColorArray());
  v->clear();
  c->clear();
  if (guides.visible) {
    for (const GuideLine& l : guides.lines()) {
      v->push_back(osg::Vec3f(l.a.x, l.a.y, l.a.z));
      v->push_back(osg::Vec3f(l.b.x, l.b.y, l.b.z));
      // The colour is bound per vertex, so it goes in twice to match the line's two ends.
      c->push_back(osg_frame::color(l.color));
      c->push_back(osg_frame::color(l.color));
    }
  }
  // Emptied even while guides are hidden, or lines would pile up until they are shown again.
  guides.clear();
  // Counts vertices, not lines: three lines give 6.
  static_cast<osg::DrawArrays*>(guide_lines->getPrimitiveSet(0))->setCount(static_cast<GLsizei>(v->size()));
  v->dirty();
  c->dirty();
  guide_lines->dirtyBound();
  guide_geode->setNodeMask(v->empty() ? 0u : ~0u);
}

}  // namespace engine
