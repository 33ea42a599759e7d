#include "engine/render/osg/frame.hpp"
#include "engine/render/osg/renderer_impl.hpp"
#include "engine/scene/world.hpp"

#include <osg/FrontFace>

#include <algorithm>

namespace engine {
namespace {

GLbitfield clear_mask(CameraClear c) {
  switch (c) {
    case CameraClear::skybox:
    case CameraClear::solid_color: return GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    case CameraClear::depth: return GL_DEPTH_BUFFER_BIT;
    case CameraClear::nothing: return 0;
  }
  return 0;
}

bool renders_to_texture(const Camera& c) { return c.target_texture != nullptr; }

// A camera entry is rebuilt when its target is another texture, or the same one of another shape.
bool stale(const CameraEntry& e, const std::shared_ptr<RenderTexture>& target) {
  if (!target) return e.camera->getRenderTargetImplementation() == osg::Camera::FRAME_BUFFER_OBJECT;
  return !same_object(e.target, target) || e.shape != TargetShape::of(*target);
}

}  // namespace

CameraEntry OsgRenderer::Impl::make_camera(World&, const Camera& c) {
  CameraEntry e;
  e.camera = new osg::Camera;
  osg::Camera& cam = *e.camera;
  cam.setReferenceFrame(osg::Transform::ABSOLUTE_RF);
  cam.setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
  // Set here, not inherited from the viewer's camera: a narrow view (the 2 x 2 occlusion camera)
  // then draws only what lies in it. No small-feature culling: distant small things must still show.
  cam.setCullingMode(osg::CullSettings::VIEW_FRUSTUM_CULLING);
  cam.addChild(world_root);
  osg::StateSet* s = cam.getOrCreateStateSet();
  s->addUniform(new osg::Uniform("u_view_inverse", osg::Matrixf()));
  s->addUniform(new osg::Uniform("u_viewport", osg::Vec2f(1, 1)));
  s->setAttributeAndModes(new osg::FrontFace, osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
  if (const auto& rt = c.target_texture) {
    e.target = rt;
    e.shape = TargetShape::of(*rt);
    cam.setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
    cam.setViewport(0, 0, rt->width, rt->height);
    cam.attach(osg::Camera::COLOR_BUFFER, render_texture(rt), 0, 0, false, std::max(rt->anti_aliasing, 0), 0);
    cam.attach(osg::Camera::DEPTH_BUFFER, rt->depth_bits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16);
  }
  cameras_root->addChild(e.camera);
  return e;
}

void OsgRenderer::Impl::update_camera(World& world, const Camera& c, CameraEntry& e, int order) {
  osg::Camera& cam = *e.camera;
  const bool rtt = renders_to_texture(c);
  cam.setRenderOrder(rtt ? osg::Camera::PRE_RENDER : osg::Camera::POST_RENDER, order);
  if (!rtt) cam.setViewport(0, 0, view_width, view_height);
  cam.setClearMask(clear_mask(c.clear_flags));
  cam.setClearColor(osg_frame::color(c.background_color));
  cam.setCullMask(c.culling_mask);
  const osg::Matrixf view = osg_frame::view(c.view_matrix());
  cam.setViewMatrix(view);
  cam.setProjectionMatrix(osg_frame::projection(c.projection_matrix()));

  sync_read_back(c, e);
  sync_silhouettes(c, e);
  sync_simple_lighting(c, e);

  osg::StateSet* s = cam.getOrCreateStateSet();
  s->getUniform("u_view_inverse")->set(osg::Matrixf::inverse(view));
  s->getUniform("u_viewport")
      ->set(
          osg::Vec2f(static_cast<float>(cam.getViewport()->width()), static_cast<float>(cam.getViewport()->height())));
  // A mirrored view turns every winding round: its front faces are the counter-clockwise ones.
  auto* front = static_cast<osg::FrontFace*>(s->getAttribute(osg::StateAttribute::FRONTFACE));
  front->setMode(c.invert_culling ? osg::FrontFace::COUNTER_CLOCKWISE : osg::FrontFace::CLOCKWISE);

  const bool sky = c.clear_flags == CameraClear::skybox && world.singleton<RenderSettings>().skybox;
  if (sky != e.has_skybox) {
    if (sky) {
      cam.insertChild(0, skybox);
    } else {
      cam.removeChild(skybox);
    }
    e.has_skybox = sky;
  }
}

// The flag can change at any time: a texture only the graphics side samples costs no copy.
void OsgRenderer::Impl::sync_read_back(const Camera& c, CameraEntry& e) {
  const bool wanted = c.target_texture && c.target_texture->read_back;
  if (wanted == (e.read_back != nullptr)) return;
  if (wanted) {
    e.read_back = new ReadBack;
    e.read_back->texture = render_texture(c.target_texture);
  } else {
    e.read_back = nullptr;
  }
  e.camera->setPostDrawCallback(e.read_back.get());
}

// Over every material's program; the blending and the depth test stay the materials' own.
void OsgRenderer::Impl::sync_silhouettes(const Camera& c, CameraEntry& e) {
  if (c.silhouettes == e.silhouettes) return;
  e.silhouettes = c.silhouettes;
  osg::StateSet* s = e.camera->getOrCreateStateSet();
  if (c.silhouettes) {
    s->setAttributeAndModes(shaders.silhouette(), osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
  } else {
    s->removeAttribute(osg::StateAttribute::PROGRAM);
  }
}

// A define rather than a uniform: software rasterisers run every branch of a shader, so only a variant built
// without the shadow look-up, the normal map and the other lights saves their cost.
void OsgRenderer::Impl::sync_simple_lighting(const Camera& c, CameraEntry& e) {
  if (c.simple_lighting == e.simple_lighting) return;
  e.simple_lighting = c.simple_lighting;
  osg::StateSet* s = e.camera->getOrCreateStateSet();
  if (c.simple_lighting) {
    s->setDefine("SIMPLE_LIGHTING", osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
  } else {
    s->removeDefine("SIMPLE_LIGHTING");
  }
}

void OsgRenderer::Impl::sync_cameras(World& world) {
  camera_order.clear();
  for (const ComponentHandle& h : world.singleton<RenderRegistry>().cameras) {
    auto* c = static_cast<const Camera*>(h.get());
    if (!c) continue;
    if (const auto& rt = c->target_texture; rt && (!rt->created || rt->width <= 0 || rt->height <= 0)) {
      const std::pair<int, int> size{rt->width, rt->height};
      auto [it, fresh] = skipped_cameras.try_emplace(h, size);
      if (fresh || it->second != size) {
        it->second = size;
        world.log.linef("camera \"{}\" not rendered: its render texture \"{}\" was not created ({} x {})",
                        c->game_object().name, rt->name, rt->width, rt->height);
      }
      continue;
    }
    if (!skipped_cameras.empty()) skipped_cameras.erase(h);
    camera_order.emplace_back(c->depth, c);
  }
  // Render-to-texture cameras go first; then by depth, ties in the order cameras were enabled.
  std::stable_sort(camera_order.begin(), camera_order.end(), [](const auto& a, const auto& b) {
    const bool ta = renders_to_texture(*a.second), tb = renders_to_texture(*b.second);
    if (ta != tb) return ta;
    return a.first < b.first;
  });
  int order = 0;
  for (const auto& [depth, c] : camera_order) {
    const ComponentHandle h = c->handle();
    auto it = cameras.find(h);
    if (it != cameras.end() && stale(it->second, c->target_texture)) {
      cameras_root->removeChild(it->second.camera);
      cameras.erase(it);
      it = cameras.end();
      release_pending = true;
    }
    if (it == cameras.end()) it = cameras.emplace(h, make_camera(world, *c)).first;
    it->second.seen = frame;
    update_camera(world, *c, it->second, order++);
  }
  for (auto it = cameras.begin(); it != cameras.end();) {
    if (it->second.seen != frame) {
      cameras_root->removeChild(it->second.camera);
      it = cameras.erase(it);
      release_pending = true;
    } else {
      ++it;
    }
  }
}

void OsgRenderer::Impl::copy_read_backs() {
  for (const auto& [depth, c] : camera_order) {
    const auto& rt = c->target_texture;
    if (!rt) continue;
    auto it = cameras.find(c->handle());
    if (it == cameras.end() || !it->second.read_back || !it->second.read_back->fresh) continue;
    ReadBack& r = *it->second.read_back;
    r.fresh = false;
    // The two buffers trade places, so that steady read-backs allocate nothing.
    if (r.pixels.size() == static_cast<std::size_t>(rt->width) * rt->height * 4) rt->pixels.swap(r.pixels);
  }
}

}  // namespace engine
