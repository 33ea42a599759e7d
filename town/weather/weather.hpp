#pragma once
// Rain around the observer and a tester's switch for a material's normal map: nested rain domes
// cloned from one template, the scroll of the rain's texture, its switch, and the B key toggling
// "_BumpMap".
#include "engine/core/math.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <memory>
#include <string>

namespace town {

// Outside input chooses the count: beyond this many domes the rain would only cost memory and draws.
inline constexpr int max_rain_domes = 64;

class raindome_builder : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<raindome_builder>& t);

  engine::ObjectRef master_rain_dome;
  int raindome_numbers = 4;
  float raindome_growth = 0.0f;

  void on_start() override;
};

// Moves a material's texture offset at a steady speed: the rain falls along its domes.
class texture_scroller : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<texture_scroller>& t);

  std::string mat;  // material asset name
  std::string property = "_MainTex";
  engine::Vec2 speed{0.0f};  // texture units per second

  void on_start() override;
  void on_update() override;

 private:
  std::shared_ptr<engine::Material> material_;
};

// Switches the rain on and off: the R key, or a HUD button calling "toggle_rain".
class rain_toggle : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<rain_toggle>& t);

  engine::ObjectRef rain;

  void on_update() override;
  void toggle_rain();
};

class bump_shower : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<bump_shower>& t);

  std::string mat;  // material asset name

  void on_start() override;
  void on_update() override;
  bool shows_bumps() const { return bumps; }

 private:
  std::shared_ptr<engine::Material> material_;
  engine::TextureRef bumptex;
  bool bumps = true;
};

}  // namespace town
