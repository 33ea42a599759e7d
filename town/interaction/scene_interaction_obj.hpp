#pragma once
// A point of interest: what the look ray shows and what a click on it does.
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <optional>
#include <string>
#include <vector>

namespace town {

class scene_interaction_obj : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<scene_interaction_obj>& t);

  float activation_distance = 0.0f;  // 0: no limit
  std::optional<std::string> titre;  // absent: icons only, no title box and no click
  std::string url;                   // empty: the window shows `content`
  std::vector<std::string> icones;   // texture asset names
  std::string content;               // texture asset name; empty: the window never opens
  engine::ObjectRef activate_on_lookat;
  std::vector<engine::ObjectRef> enable_on_click;
  std::vector<engine::ObjectRef> disable_on_click;
};

}  // namespace town
