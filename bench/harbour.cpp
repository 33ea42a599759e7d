#include "bench/harbour.hpp"

#include "bench/pass_counts.hpp"

#include "engine/assets/assets.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/services.hpp"
#include "town/environment/ocean_handler.hpp"
#include "town/environment/sun_flare_occlusion_handler.hpp"
#include "town/register.hpp"

#include <filesystem>

namespace bench_harbour {
namespace {

using namespace engine;

// Keeps the occlusion camera from ever drawing: switched off after the start hook that makes it and
// before the first render, the glare's sprites still shown and placed.
class NoOcclusionCamera : public Service {
 public:
  void animate(World& world) override {
    SceneObject* glare = world.find_path("/observer/cam/glare", true);
    auto* handler = glare ? glare->get_component<town::sun_flare_occlusion_handler>() : nullptr;
    if (Camera* c = handler ? handler->occlusion_camera() : nullptr) c->set_enabled(false);
  }
};

// Set before the first frame's start hooks.
void leave_out(World& world, unsigned passes) {
  if (!(passes & mirror)) {
    SceneObject* ocean = world.find_path("/ocean", true);
    if (auto* o = ocean ? ocean->get_component<town::ocean_handler>() : nullptr) o->reflection_state = false;
  }
  if (!(passes & shadow)) world.singleton<RenderSettings>().shadows_enabled = false;
  if (!(passes & occlusion)) world.add_service<NoOcclusionCamera>();
}

}  // namespace

bool open(World& world, benchmark::State& state, unsigned passes) {
  town::register_all_types();
  world.log.set_stderr(false);
  const std::filesystem::path content = TOWN_CONTENT_DIR;
  world.singleton<Assets>().set_root(content);
  world.scenes.add_folder(content / "zones");
  ServiceOptions o;
  o.picture = Picture::offscreen;
  o.width = width;
  o.height = height;
  o.title = "bench";
  if (!install_services(world, o).picture) {
    state.SkipWithError("no GL context");
    return false;
  }
  if (!load_zone(world, "harbour")) {
    state.SkipWithError("the harbour zone does not load");
    return false;
  }
  leave_out(world, passes);
  for (int i = 0; i < 3; ++i) world.frame(frame_time);  // start hooks, first uploads
  return true;
}

bool open_finished(World& world, benchmark::State& state, unsigned passes) {
  if (!open(world, state, passes)) return false;
  // The harbour's renderer made the newest context: its master camera draws the overlay last.
  osg::Camera* master = bench_passes::newest_master_camera();
  if (!master) {
    state.SkipWithError("no renderer camera to finish the frames on");
    return false;
  }
  bench_passes::finish_every_frame(*master);
  return true;
}

}  // namespace bench_harbour
