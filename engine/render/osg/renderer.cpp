/*
 * Draws the world through an OpenSceneGraph viewer embedded in an existing window's GL context.
 * Each render first brings the scene graph in line with the world, then lets the viewer draw, then
 * hands read-back pixels to their render textures. Two callbacks on the master camera frame the
 * drawing: one binds the off-screen screen buffer, if there is one, the other brings it to the
 * window and adds the overlay. width and height are the window's size, view_width and view_height
 * the size the screen cameras draw at. The context must be current for construction, rendering and
 * destruction.
 */
#include "engine/render/osg/renderer.hpp"

#include "engine/assets/assets.hpp"
#include "engine/render/osg/frame.hpp"
#include "engine/render/osg/renderer_impl.hpp"
#include "engine/render/scene_textures.hpp"
#include "engine/scene/world.hpp"

#include <osg/CullFace>
#include <osg/FrameBufferObject>
#include <osg/FrontFace>
#include <osg/GLExtensions>
#include <osg/GLObjects>
#include <osg/State>
#include <osgViewer/GraphicsWindow>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

osg::Texture2D* solid_texture(unsigned char r, unsigned char g, unsigned char b) {
  auto* image = new osg::Image;
  image->allocateImage(1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE);
  unsigned char* p = image->data();
  p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  auto* t = new osg::Texture2D(image);
  t->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
  t->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
  return t;
}

osg::Uniform* array_uniform(osg::Uniform::Type type, const char* name) { return new osg::Uniform(type, name, 4); }

// Values every material starts from, so that a property its material leaves unset reads sensibly.
void set_defaults(osg::StateSet& s) {
  s.addUniform(new osg::Uniform("_Color", osg::Vec4f(1, 1, 1, 1)));
  s.addUniform(new osg::Uniform("_Tint", osg::Vec4f(1, 1, 1, 1)));
  s.addUniform(new osg::Uniform("_FogTint", osg::Vec4f(0.5f, 0.5f, 0.5f, 1)));
  s.addUniform(new osg::Uniform("_Refl_mix_factor", 0.5f));
  s.addUniform(new osg::Uniform("_BumpScale", 0.0f));
  s.addUniform(new osg::Uniform("_UVMetres", 0.0f));
  s.addUniform(new osg::Uniform("u_receive_shadows", 1.0f));
  s.addUniform(new osg::Uniform("u_view_inverse", osg::Matrixf()));
  s.addUniform(new osg::Uniform("u_viewport", osg::Vec2f(1, 1)));
  // The property list ends with a null pointer.
  for (const char* const* p = texture_properties(); *p; ++p) {
    s.addUniform(new osg::Uniform(*p, texture_unit(*p)));
    s.addUniform(new osg::Uniform((std::string(*p) + "_ST").c_str(), osg::Vec4f(1, 1, 0, 0)));
  }
  s.addUniform(new osg::Uniform("u_shadow_map", shadow_map_unit));
}

}  // namespace

// Runs as a camera's post-draw callback and copies its target texture into pixels as RGBA bytes.
// fresh tells copy_read_backs that there is something new to take.
void ReadBack::operator()(osg::RenderInfo& info) const {
  osg::State* state = info.getState();
  osg::Texture::TextureObject* object = texture->getTextureObject(info.getContextID());
  // The texture has no GL object in this context until OSG has created it; fresh then stays as it
  // was.
  if (!object) return;
  pixels.resize(static_cast<std::size_t>(texture->getTextureWidth()) * texture->getTextureHeight() * 4);
  state->setActiveTextureUnit(0);
  glBindTexture(GL_TEXTURE_2D, object->id());
  // Rows must follow each other without padding to fit the size above: an alignment of 8 would
  // stretch a row of 3 pixels from 12 to 16 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  // The binds above went past OSG's record of what unit 0 holds; this makes it bind its own
  // texture there again when next needed.
  state->haveAppliedTextureAttribute(0, osg::StateAttribute::TEXTURE);
  fresh = true;
}

OsgRenderer::Impl::Impl(int w, int h) : width(w), height(h), view_width(w), view_height(h) {
  viewer = new osgViewer::Viewer;
  // Drawing happens in the calling thread inside viewer->frame, so pixels filled by the draw
  // callbacks are complete when it returns.
  viewer->setThreadingModel(osgViewer::Viewer::SingleThreaded);
  // Configuring the single-threaded viewer would pin the calling thread to one core, and with it every thread
  // started later (the audio mixer, the software rasteriser's workers) and every later context's drawing.
  viewer->setUseConfigureAffinity(false);
  // The window already owns a GL context; OSG draws into that one and creates none.
  context = viewer->setUpViewerAsEmbeddedInWindow(0, 0, w, h);
  viewer->setKeyEventSetsDone(0);
  viewer->setQuitEventSetsDone(false);
  // The context stays current between frames, as sync_screen_buffer and the destructor make GL
  // calls outside viewer->frame.
  viewer->setReleaseContextAtEndOfFrameHint(false);

  osg::Camera* master = viewer->getCamera();
  master->setClearColor(osg::Vec4(0, 0, 0, 1));
  // The master camera clears to opaque black ahead of the screen cameras, which are post-render;
  // one that clears only depth therefore starts on black or on what an earlier camera drew.
  master->setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  master->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
  master->setCullingMode(osg::CullSettings::NO_CULLING);

  struct Begin : osg::Camera::DrawCallback {
    Impl* impl;
    explicit Begin(Impl* i) : impl(i) {}
    void operator()(osg::RenderInfo& info) const override { impl->begin_draw(info); }
  };
  struct Final : osg::Camera::DrawCallback {
    Impl* impl;
    explicit Final(Impl* i) : impl(i) {}
    void operator()(osg::RenderInfo& info) const override { impl->draw_overlay(info); }
  };
  // The initial callback runs before the master camera's clear and its nested cameras, the final
  // one after all of them. Both keep a plain pointer to this Impl, which must not move or go
  // before the viewer stops drawing.
  master->setInitialDrawCallback(new Begin(this));
  master->setFinalDrawCallback(new Final(this));

  cameras_root = new osg::Group;
  world_root = new osg::MatrixTransform(osg_frame::world_root());
  caster_root = new osg::MatrixTransform(osg_frame::world_root());
  skybox = new osg::Group;
  skybox->setCullingActive(false);
  white = solid_texture(255, 255, 255);
  // Under the usual decoding of a normal map, 2c - 1, these bytes give about (0.004, 0.004, 1): a
  // normal that leaves the surface as it is.
  flat_normal = solid_texture(128, 128, 255);

  // State set here is inherited by every camera under cameras_root, unless a node further down
  // replaces it.
  osg::StateSet* root = cameras_root->getOrCreateStateSet();
  // Engine triangles are clockwise on screen, and stay so through the frame conversion.
  root->setAttributeAndModes(new osg::FrontFace(osg::FrontFace::CLOCKWISE));
  root->setAttributeAndModes(new osg::CullFace(osg::CullFace::BACK));
  root->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
  for (const char* const* p = texture_properties(); *p; ++p) {
    // Unit 1 falls back to the flat normal, the other units to white, so that a texture a material
    // leaves out still has something bound.
    root->setTextureAttribute(texture_unit(*p), texture_unit(*p) == 1 ? flat_normal.get() : white.get());
  }
  set_defaults(*root);
  ambient = new osg::Uniform("u_ambient", osg::Vec4f());
  fog_color = new osg::Uniform("u_fog_color", osg::Vec4f());
  fog_params = new osg::Uniform("u_fog_params", osg::Vec4f(0, 1, 0, -1));
  light_count = new osg::Uniform("u_light_count", 0);
  light_pos = array_uniform(osg::Uniform::FLOAT_VEC4, "u_light_pos");
  light_color = array_uniform(osg::Uniform::FLOAT_VEC4, "u_light_color");
  light_spot = array_uniform(osg::Uniform::FLOAT_VEC4, "u_light_spot");
  light_range = array_uniform(osg::Uniform::FLOAT, "u_light_range");
  shadow_light = new osg::Uniform("u_shadow_light", -1);
  shadow_strength = new osg::Uniform("u_shadow_strength", 0.0f);
  shadow_matrix = new osg::Uniform("u_shadow_matrix", osg::Matrixf());
  shadow_offset = new osg::Uniform("u_shadow_offset", osg::Vec4f());
  for (osg::Uniform* u :
       {ambient.get(), fog_color.get(), fog_params.get(), light_count.get(), light_pos.get(), light_color.get(),
        light_spot.get(), light_range.get(), shadow_light.get(), shadow_strength.get(), shadow_matrix.get(),
        shadow_offset.get()}) {
    root->addUniform(u);
  }

  viewer->setSceneData(cameras_root);
  viewer->realize();
}

OsgRenderer::Impl::~Impl() {
  // GL objects go while the window's context is still current.
  delete_screen_buffer();
  // This is a raw GL program name, not an OSG object, so it has to be deleted by hand.
  if (smoothing) context->getState()->get<osg::GLExtensions>()->glDeleteProgram(smoothing);
  context->close(true);
}

void OsgRenderer::Impl::render(World& world) {
  // The new number comes first: the syncs stamp the entries they meet with it, and cameras and
  // particle systems left with an older stamp are removed.
  ++frame;
  sync_settings(world);
  sync_lights(world);
  sync_images(world);
  sync_renderers(world);
  sync_particles(world);
  sync_guides(world);
  sync_render_scale(world);
  // Before the cameras, which draw at its size.
  sync_screen_buffer(world);
  sync_cameras(world);
  // After the syncs, because they set release_pending when they drop an entry, and before the
  // draw, whose final callback does the flushing.
  release_gone();
  const Capture* capture = world.find_service<Capture>();
  // draw_overlay reads want_frame during viewer->frame; remembering the frame count below lets
  // grab_frame reuse these pixels within the same frame.
  want_frame = capture && capture->wants_frame();
  viewer->frame(world.time.time);
  if (want_frame) grabbed_frame = world.time.frame_count;
  want_frame = false;
  // Only now has the draw filled the ReadBack buffers.
  copy_read_backs();
}

// Entries whose model object is gone; materials first, as their last drawn fields may hold render textures.
void OsgRenderer::Impl::release_gone() {
  if (!release_pending) return;
  release_pending = false;
  std::erase_if(materials, [](const auto& m) { return m.second.material.expired(); });
  std::erase_if(render_textures, [](const auto& t) { return t.second.target.expired(); });
  std::erase_if(skipped_cameras, [](const auto& c) { return c.first.get() == nullptr; });
  // OSG only queues GL objects for deletion; draw_overlay flushes that queue in the next two
  // draws.
  flush_frames = 2;
}

// Anti-aliasing of the screen: the screen cameras draw into a multisampled buffer, resolved onto the window at
// the end of the frame, so that the count can change at any time whatever the window was opened with.
void OsgRenderer::Impl::sync_screen_buffer(World& world) {
  // Full size is the starting point of every frame; only the smoothed path below reduces it.
  view_width = width;
  view_height = height;
  osg::GLExtensions* gl = context->getState()->get<osg::GLExtensions>();
  // Before the first draw the context has no extensions yet: the buffer waits for the next frame.
  if (!gl) return;
  if (!device_checked) check_device();
  const int asked = std::max(world.singleton<RenderSettings>().anti_aliasing, 0);
  // A negative max_samples means the device has not been asked yet. The query runs once, and an
  // unsupported device leaves 0.
  if (asked > 0 && max_samples < 0) {
    GLint most = 0;
    if (gl->isRenderbufferMultisampleSupported()) glGetIntegerv(GL_MAX_SAMPLES_EXT, &most);
    max_samples = most;
  }
  // Asking for 8 where the limit is 4 gives 4; a limit not yet queried counts as 0.
  const int samples = std::min(asked, std::max(max_samples, 0));
  // A frame drawn smaller is scaled up by the smoothing pass, whatever the anti-aliasing.
  const bool scaled = governor.scale() < 1.0f;
  // A software rasteriser gets the smoothing pass in place of plain multisampling, unless
  // set_multisample_on_software chose otherwise. The program is requested last, only when a pass
  // is wanted; without it the frame is drawn at full size.
  const bool smoothed =
      (scaled || (software && !multisample_on_software && samples > 0)) && smoothing_program(world, *gl);
  view_scale = smoothed ? governor.scale() : 1.0f;
  if (smoothed) {
    // Rounded to the nearest pixel and never below 1: a width of 1281 at scale 0.5 gives 641.
    view_width = std::max(static_cast<int>(std::lround(static_cast<float>(width) * view_scale)), 1);
    view_height = std::max(static_cast<int>(std::lround(static_cast<float>(height) * view_scale)), 1);
  }
  const ScreenBuffer& b = screen_buffer;
  // The size counts only while a buffer is wanted, so resizing a window drawn to directly rebuilds
  // nothing.
  if (b.samples != samples || (b.texture != 0) != smoothed ||
      ((samples > 0 || smoothed) && (b.width != view_width || b.height != view_height))) {
    delete_screen_buffer();
    if (smoothed) {
      make_smoothed_buffer(*gl, samples, view_width, view_height);
    } else if (samples > 0) {
      make_screen_buffer(*gl, samples);
    }
  }
  // logged_samples holds the last request reported, so an unmet one is logged when it changes and
  // not on every frame.
  if (screen_buffer.samples != asked && logged_samples != asked) {
    logged_samples = asked;
    world.log.linef("anti-aliasing of {} samples not available here: {} used", asked, screen_buffer.samples);
  }
}

// Needs a current context, and runs once from sync_screen_buffer. A software rasteriser is
// recognised by Mesa's driver names in the renderer string; a null string counts as hardware.
void OsgRenderer::Impl::check_device() {
  device_checked = true;
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  software = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
             renderer.find("swrast") != std::string::npos;
  if (!software) return;
  // A value of 1 turns anisotropic filtering off. The loop applies it to textures that were made
  // before this check.
  anisotropy = 1.0f;
  for (auto& [image, e] : textures) {
    if (e.texture) e.texture->setMaxAnisotropy(anisotropy);
  }
}

// Makes a multisampled frame buffer of window size. Colour and depth get the same sample count,
// without which the frame buffer would be incomplete. It is left bound for finish_screen_buffer.
void OsgRenderer::Impl::make_screen_buffer(osg::GLExtensions& gl, int samples) {
  ScreenBuffer n{0, 0, 0, width, height, samples};
  gl.glGenFramebuffers(1, &n.fbo);
  gl.glGenRenderbuffers(1, &n.color);
  gl.glGenRenderbuffers(1, &n.depth);
  gl.glBindFramebuffer(GL_FRAMEBUFFER_EXT, n.fbo);
  const std::pair<GLuint, GLenum> buffers[] = {{n.color, GL_RGBA8}, {n.depth, GL_DEPTH_COMPONENT24}};
  for (const auto& [id, format] : buffers) {
    gl.glBindRenderbuffer(GL_RENDERBUFFER_EXT, id);
    gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER_EXT, samples, format, width, height);
  }
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, n.color);
  gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, n.depth);
  finish_screen_buffer(gl, n);
}

// Expects the new frame buffer to be still bound, as the status check looks at the binding and not
// at made.
void OsgRenderer::Impl::finish_screen_buffer(osg::GLExtensions& gl, const ScreenBuffer& made) {
  const bool complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
  gl.glBindRenderbuffer(GL_RENDERBUFFER_EXT, 0);
  gl.glBindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
  // Stored before the result is looked at, so that delete_screen_buffer can free the GL names of
  // an incomplete buffer too.
  screen_buffer = made;
  if (!complete) {
    // Not tried again: the screen stays single-sampled.
    delete_screen_buffer();
    max_samples = 0;
    return;
  }
  // Render-to-texture cameras rebind the window's frame buffer when done: this one, while it exists.
  context->setDefaultFboId(screen_buffer.fbo);
}

// fbo == 0 stands for no buffer, which makes a repeated call do nothing. Colour lives in a
// renderbuffer or a texture depending on who made the buffer, so those names are tested one by
// one.
void OsgRenderer::Impl::delete_screen_buffer() {
  ScreenBuffer& b = screen_buffer;
  if (b.fbo == 0) return;
  osg::GLExtensions* gl = context->getState()->get<osg::GLExtensions>();
  gl->glDeleteFramebuffers(1, &b.fbo);
  if (b.color) gl->glDeleteRenderbuffers(1, &b.color);
  gl->glDeleteRenderbuffers(1, &b.depth);
  if (b.texture) glDeleteTextures(1, &b.texture);
  if (b.smoothed_fbo) {
    gl->glDeleteFramebuffers(1, &b.smoothed_fbo);
    gl->glDeleteRenderbuffers(1, &b.smoothed_color);
  }
  // Clearing the names prevents a second deletion and lets sync_screen_buffer see that no buffer
  // is left. The default goes back to the window, or cameras would rebind a deleted frame buffer.
  b = ScreenBuffer{};
  context->setDefaultFboId(0);
}

void OsgRenderer::Impl::begin_draw(osg::RenderInfo& info) {
  if (!screen_buffer.fbo) return;
  info.getState()->get<osg::GLExtensions>()->glBindFramebuffer(GL_FRAMEBUFFER_EXT, screen_buffer.fbo);
}

// The order matters: the scene reaches the window first, the overlay is drawn over it at full
// window resolution, and the pixels are read last, so a grabbed frame includes the overlay.
void OsgRenderer::Impl::draw_overlay(osg::RenderInfo& info) {
  osg::State* state = info.getState();
  // A colour texture exists only for the smoothed path, whose pass also scales the picture up.
  if (screen_buffer.texture) {
    draw_smoothed(*state);
  } else if (screen_buffer.fbo) {
    osg::GLExtensions* gl = state->get<osg::GLExtensions>();
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER_EXT, screen_buffer.fbo);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, 0);
    // Resolving samples by a blit needs equal source and target rectangles. They are equal here,
    // since a frame drawn smaller takes the branch above.
    gl->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl->glBindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
  }
  if (flush_frames > 0) {
    --flush_frames;
    osg::flushAllDeletedGLObjects(info.getContextID());
  }
  if (overlay) {
    // The GUI draws with its own GL state: it starts from no program, no buffers and unit 0.
    state->setActiveTextureUnit(0);
    state->setClientActiveTextureUnit(0);
    state->get<osg::GLExtensions>()->glUseProgram(0);
    // glUseProgram(0) was called directly, so OSG must be told that its last program is no longer
    // the active one.
    state->setLastAppliedProgramObject(nullptr);
    state->unbindVertexBufferObject();
    state->unbindElementBufferObject();
    state->disableAllVertexArrays();
    overlay();
    forget_gl_state(*state);
  }
  if (want_frame) {
    screen.width = width;
    screen.height = height;
    // Four bytes a pixel, so 1920 x 1080 takes 8,294,400 bytes. OpenGL delivers the bottom row
    // first.
    screen.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, screen.rgba.data());
  }
}

OsgRenderer::OsgRenderer(int width, int height) : impl_(std::make_unique<Impl>(width, height)) {}
OsgRenderer::~OsgRenderer() = default;

void OsgRenderer::render(World& world) { impl_->render(world); }

// Updates the sizes and the viewer only; a screen buffer of the old size is replaced by
// sync_screen_buffer in the next render.
void OsgRenderer::resize(int width, int height) {
  impl_->width = width;
  impl_->height = height;
  if (auto* gw = dynamic_cast<osgViewer::GraphicsWindow*>(impl_->context.get())) gw->resized(0, 0, width, height);
  impl_->viewer->getCamera()->setViewport(0, 0, width, height);
}

// Only a mark: the scene's objects may still be alive now, so the next render looks for the
// expired ones.
void OsgRenderer::scene_unloading(World&) { impl_->release_pending = true; }

void OsgRenderer::scene_loaded(World& world) {
  world.singleton<Assets>().decode_textures(scene_texture_names(world), world.log);
}

OsgRenderer::Counts OsgRenderer::counts() const {
  const Impl& i = *impl_;
  std::size_t merged = 0;
  for (const auto& [key, batch] : i.batches) merged += batch.members.size();
  // Filled by position: the order of the values must match the order of the fields in Counts.
  Counts c{i.cameras.size(),        i.renderers.size(),
           i.materials.size(),      i.render_textures.size(),
           i.textures.size(),       i.shared_geometry.size(),
           i.screen_buffer.samples, i.screen_buffer.texture != 0,
           i.batches.size(),        merged};
  c.view_width = i.view_width;
  c.view_height = i.view_height;
  return c;
}

// Takes effect at the next render, when sync_screen_buffer chooses the path again.
void OsgRenderer::set_multisample_on_software(bool multisample) { impl_->multisample_on_software = multisample; }

// The function runs inside every draw, including the extra one grab_frame may make; an empty one
// switches the overlay off.
void OsgRenderer::set_overlay(std::function<void()> overlay) { impl_->overlay = std::move(overlay); }

// Reuses the pixels if this frame was already grabbed. Otherwise it draws once more without any
// sync, so the picture shows the scene graph as the last render left it. Returns false if the
// image has no area.
bool OsgRenderer::grab_frame(World& world, FramePixels& out) {
  if (impl_->grabbed_frame != world.time.frame_count) {
    impl_->want_frame = true;
    impl_->viewer->frame(world.time.time);
    impl_->want_frame = false;
    impl_->grabbed_frame = world.time.frame_count;
  }
  out = impl_->screen;
  return out.width > 0 && out.height > 0;
}

}  // namespace engine
