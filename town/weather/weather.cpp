/*
 * Clones rain domes at start, scrolls a texture each frame, and switches the rain object or a
 * normal map on a key press. The four components work independently of one another. The two that
 * drive a material load it by name in on_start and hold it in material_; while that is null, their
 * on_update returns at once.
 */
#include "town/weather/weather.hpp"

#include "engine/input/input.hpp"
#include "engine/render/material_files.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <cmath>

namespace town {

namespace {
const std::string bump_map = "_BumpMap";
}

void raindome_builder::describe(engine::TypeBuilder<raindome_builder>& t) {
  t.field("master_rain_dome", &raindome_builder::master_rain_dome)
      .field("raindome_numbers", &raindome_builder::raindome_numbers)
      .field("raindome_growth", &raindome_builder::raindome_growth);
}

void raindome_builder::on_start() {
  const engine::SceneObject* master = master_rain_dome.get();
  if (!master) {
    world().log.linef("raindome_builder on \"{}\": the rain dome template does not exist; no domes built",
                      game_object().path());
    return;
  }
  int count = raindome_numbers;
  if (count > max_rain_domes) {
    world().log.linef("raindome_builder on \"{}\": {} domes asked, {} built", game_object().path(), count,
                      max_rain_domes);
    count = max_rain_domes;
  }
  const engine::Vec3 scale = master->local_scale();
  for (int k = 1; k <= count; ++k) {
    engine::SceneObject* dome = world().clone_for(game_object(), *master, &game_object());
    if (!dome) return;
    dome->set_local_position(master->local_position());
    dome->set_local_rotation(master->local_rotation());
    // Counting from 1 makes even the first clone differ from the template when the growth is not
    // zero: a template scale of 1 and a growth of 0.5 give 1.5, 2 and 2.5.
    dome->set_local_scale(scale + engine::Vec3(raindome_growth * static_cast<float>(k)));
  }
  world().log.linef("cloend:{}", raindome_numbers);
}

void texture_scroller::describe(engine::TypeBuilder<texture_scroller>& t) {
  t.field("mat", &texture_scroller::mat)
      .field("property", &texture_scroller::property)
      .field("speed", &texture_scroller::speed);
}

void texture_scroller::on_start() {
  if (!mat.empty()) material_ = engine::load_material(world(), mat);
}

void texture_scroller::on_update() {
  if (!material_) return;
  const engine::TextureRef* t = material_->get_texture(property);
  if (!t) return;
  // Whole turns of a tiling texture change nothing: keeping the offset in [0, 1) keeps its precision.
  const engine::Vec2 o = t->offset + speed * world().time.delta_time;
  // Subtracting the floor wraps both directions of scroll: 1.03 becomes 0.03, and -0.03 becomes
  // 0.97.
  material_->set_texture_offset(property, o - glm::floor(o));
}

void rain_toggle::describe(engine::TypeBuilder<rain_toggle>& t) {
  t.field("rain", &rain_toggle::rain).handler<&rain_toggle::toggle_rain>("toggle_rain");
}

void rain_toggle::on_update() {
  const engine::Input* input = world().find_service<engine::Input>();
  if (input && input->action_down(engine::KeyAction::rain)) toggle_rain();
}

void rain_toggle::toggle_rain() {
  // Reads the object's own active flag instead of keeping a second one, so the key and the handler
  // cannot disagree about the state.
  if (engine::SceneObject* r = rain.get()) r->set_active(!r->active_self());
}

void bump_shower::describe(engine::TypeBuilder<bump_shower>& t) { t.field("mat", &bump_shower::mat); }

void bump_shower::on_start() {
  if (!mat.empty()) material_ = engine::load_material(world(), mat);
  const engine::TextureRef* t = material_ ? material_->get_texture(bump_map) : nullptr;
  if (!t) {
    world().log.linef("bump_shower on \"{}\": material \"{}\" has no \"_BumpMap\"; B does nothing",
                      game_object().path(), mat);
    // Dropping the material is what turns the key off, since on_update tests only this pointer.
    material_.reset();
    return;
  }
  // A copy is kept because on_update erases the material's own entry and needs this one to put the
  // map back.
  bumptex = *t;
}

void bump_shower::on_update() {
  if (!material_) return;
  const engine::Input* input = world().find_service<engine::Input>();
  if (!input || !input->action_down(engine::KeyAction::normal_maps)) return;
  if (bumps) {
    material_->textures.erase(bump_map);
  } else {
    material_->set_texture(bump_map, bumptex);
  }
  bumps = !bumps;
}

}  // namespace town
