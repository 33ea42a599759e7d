#pragma once
// Street names: on the observer's body, keeps the street volumes it is inside and shows a street's
// name on a HUD text when it walks into one; where streets overlap, the name changes only once a
// single street other than the one shown is left.
#include "engine/hud/hud.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <string>
#include <vector>

namespace town {

inline constexpr int street_volume_layer = 31;

class street_name_display : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<street_name_display>& t);

  engine::ObjectRef displayer_GO;

  void on_start() override;
  void on_body_entered(engine::ObjectRef other);
  void on_body_left(engine::ObjectRef other);
  int find_street_in_list(const std::string& street) const;

  const std::vector<std::string>& streets() const { return streets_list; }
  const std::string& shown_text() const { return street_name; }
  const std::string& shown_volume() const { return current_displayed_name; }

 private:
  void display(const std::string& volume_name);

  std::vector<std::string> streets_list;
  std::string street_name;
  std::string current_displayed_name;
  bool displayer_present = false;
  engine::ComponentRef<engine::HudText> text_go;
};

}  // namespace town
