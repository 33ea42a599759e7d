#pragma once
// The settings every scene's control object carries, and the start of each scene.
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <vector>

namespace town {

class global_settings_script : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<global_settings_script>& t);

  engine::ObjectRef GoToDisableAtFirstMove;
  bool gestion_distance = true;
  float time_of_day = 12.0f;

  void on_start() override;
  void on_update() override;

 private:
  // True when destroying the hint destroyed this component too.
  bool remove_hint();
};

class Platforms : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<Platforms>& t);

  std::vector<engine::ObjectRef> Mobile;

  void on_start() override;
};

}  // namespace town
