/*
 * Counts draws and triangles per pass by listening to the cull of each camera in the viewer's
 * scene. count_frame hangs one shared StageCounter on those cameras, runs a single frame and takes
 * it off again. After a camera's cull, the counter walks its render stage from bins to leaves and
 * adds them to the slot that pass_of picks. ImGui's draws do not pass through this walk, so
 * gui_last_frame reads them from ImGui's own draw data, and callers combine the two before report.
 */
#include "bench/pass_counts.hpp"

#include <imgui.h>
#include <osg/GL>
#include <osg/GraphicsContext>
#include <osg/Texture>
#include <osgUtil/CullVisitor>
#include <osgUtil/RenderStage>
#include <osgUtil/StateGraph>
#include <osgUtil/Statistics>
#include <osgViewer/View>

#include <functional>
#include <string>
#include <vector>

namespace bench_passes {
namespace {

// Indexed by Pass, so the order must follow the enum. A new pass without a name here would leave a
// null pointer for report to append.
const char* const pass_names[pass_count] = {"shadow", "mirror", "occlusion", "main", "overlay"};

Pass pass_of(const osg::Camera& camera) {
  // The name is tested first: an overlay that draws to the window would otherwise count as the
  // main view.
  if (camera.getName() == overlay_name) return overlay;
  const osg::Camera::BufferAttachmentMap& attached = camera.getBufferAttachmentMap();
  const auto colour = attached.find(osg::Camera::COLOR_BUFFER);
  if (colour == attached.end()) return attached.count(osg::Camera::DEPTH_BUFFER) ? shadow : main_view;
  const osg::Texture* texture = colour->second._texture.get();
  if (texture && texture->getName() == screen_name) return main_view;
  return colour->second.width() == 2 && colour->second.height() == 2 ? occlusion : mirror;
}

double triangles_of(const osgUtil::Statistics& s) {
  double n = 0.0;
  for (const auto& [mode, count] : s.getPrimitiveCountMap()) {
    if (mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN) n += count;
    // The map holds primitives, not vertices, and a quad is two triangles: 10 quads add 20. Points
    // and lines add no triangles, though their leaf still counts as a draw.
    if (mode == GL_QUADS || mode == GL_QUAD_STRIP) n += 2.0 * count;
  }
  return n;
}

void add_leaf(const osgUtil::RenderLeaf& leaf, Count& c) {
  const osg::Drawable* d = leaf.getDrawable();
  if (!d) return;
  // Fresh statistics for each leaf, since they accumulate. A leaf is one draw however many
  // primitive sets its drawable has.
  osgUtil::Statistics s;
  d->accept(s);
  c.draws += 1.0;
  c.triangles += triangles_of(s);
}

// Leaves may sit in the bin's own list or under its state graphs, and bins nest, so all three are
// walked.
void add_bin(const osgUtil::RenderBin& bin, Count& c) {
  for (const osgUtil::RenderLeaf* leaf : bin.getRenderLeafList()) add_leaf(*leaf, c);
  for (const osgUtil::StateGraph* graph : bin.getStateGraphList()) {
    for (const auto& leaf : graph->_leaves) add_leaf(*leaf, c);
  }
  for (const auto& [number, inner] : bin.getRenderBinList()) add_bin(*inner, c);
}

// Counts what the cull of its camera left in the camera's own stage, before the stage is sorted and drawn (the
// draw lets go of the leaves).
struct StageCounter : osg::NodeCallback {
  // Borrowed from count_frame's local result, so the callback must be off every camera before that
  // function returns.
  Counts* out;
  explicit StageCounter(Counts* o) : out(o) {}
  void operator()(osg::Node* node, osg::NodeVisitor* nv) override {
    // The traversal comes first because it fills the stage; without it the camera's subtree would
    // not be culled at all.
    traverse(node, nv);
    osgUtil::CullVisitor* cv = nv->asCullVisitor();
    const osgUtil::RenderStage* stage = cv ? cv->getCurrentRenderStage() : nullptr;
    // A camera rendering nested in its parent has the parent's stage current here. The comparison
    // skips it, as the parent's own callback counts those leaves. Cameras of the same pass add up.
    if (stage && stage->getCamera() == node) add_bin(*stage, (*out)[pass_of(*stage->getCamera())]);
  }
};

struct CameraFinder : osg::NodeVisitor {
  std::vector<osg::Camera*> found;
  // Visiting all children also reaches cameras under switched-off branches; the traversal in apply
  // finds cameras inside cameras.
  CameraFinder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
  void apply(osg::Camera& camera) override {
    found.push_back(&camera);
    traverse(camera);
  }
};

struct Finish : osg::Camera::DrawCallback {
  void operator()(osg::RenderInfo&) const override { glFinish(); }
};

}  // namespace

Counts count_frame(osg::Camera& master, const std::function<void()>& frame) {
  Counts counts{};
  auto* view = dynamic_cast<osgViewer::View*>(master.getView());
  // Without a view or scene the result is all zeros and `frame` is not called.
  if (!view || !view->getSceneData()) return counts;
  CameraFinder cameras;
  view->getSceneData()->accept(cameras);
  osg::ref_ptr<StageCounter> counter = new StageCounter(&counts);
  for (osg::Camera* c : cameras.found) c->addCullCallback(counter);
  frame();
  for (osg::Camera* c : cameras.found) c->removeCullCallback(counter);
  return counts;
}

osg::Camera* newest_master_camera() {
  const osg::GraphicsContext::GraphicsContexts contexts = osg::GraphicsContext::getAllRegisteredGraphicsContexts();
  if (contexts.empty() || contexts.back()->getCameras().empty()) return nullptr;
  return contexts.back()->getCameras().front();
}

void finish_every_frame(osg::Camera& master) { master.addFinalDrawCallback(new Finish); }

Count gui_last_frame() {
  Count c;
  // The context is checked first because GetDrawData needs one; it returns null until a frame has
  // been rendered.
  const ImDrawData* data = ImGui::GetCurrentContext() ? ImGui::GetDrawData() : nullptr;
  if (!data) return c;
  for (int i = 0; i < data->CmdListsCount; ++i) {
    for (const ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer) {
      // Empty commands and user callbacks submit no triangles. Elsewhere three indices make a
      // triangle: 3,240 give 1,080.
      if (cmd.ElemCount == 0 || cmd.UserCallback) continue;
      c.draws += 1.0;
      c.triangles += cmd.ElemCount / 3.0;
    }
  }
  return c;
}

// The side keeps two programs apart in one state, as in "floor_main_draws" and
// "player_main_draws".
void report(benchmark::State& state, const char* side, const Counts& counts) {
  for (int p = 0; p < pass_count; ++p) {
    const std::string prefix = std::string(side) + "_" + pass_names[p];
    state.counters[prefix + "_draws"] = counts[static_cast<std::size_t>(p)].draws;
    state.counters[prefix + "_tris"] = counts[static_cast<std::size_t>(p)].triangles;
  }
}

}  // namespace bench_passes
