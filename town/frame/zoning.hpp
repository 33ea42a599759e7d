#pragma once
// Zoning between scenes: a trigger named "scene:spot" loads the scene and, once it starts, places
// the observer at the spot; the spot's name rides across the load on one persistent object.
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "town/common/global_settings_script.hpp"

#include <string>
#include <vector>

namespace town {

inline constexpr int zoning_trigger_layer = 27;

class AppGlobals : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<AppGlobals>& t);

  std::string target_zoning_dest;
  // The hour of the zone left behind, so that the next zone goes on at the same time of day.
  bool carries_time_of_day = false;
  float time_of_day = 12.0f;

  void on_start() override;
};

class zoning_engine : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<zoning_engine>& t);

  std::string spawn_placer_name;

  void on_start() override;
  void on_body_entered(engine::ObjectRef other);

  engine::ObjectRef persistent_global_GO;
};

class zoners : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<zoners>& t);

  std::vector<engine::ObjectRef> zoners_list;
};

}  // namespace town
