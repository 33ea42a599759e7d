#pragma once
// An animated HUD button: a click shows its panel and freezes the observer; a second click, or the
// end of its confirmation delay, hides it again.
#include "engine/anim/animator.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "engine/scene/names.hpp"
#include "engine/scene/type_info.hpp"

#include <vector>

namespace town {

class btn : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<btn>& t);

  bool btn_state = false;
  float delay = 3.0f;
  std::vector<engine::Action> func_to_call_when_clicked;

  void on_start() override;
  void on_update() override;
  void BTN_clicked();
  void close_children();

  bool timer_enabled = false;
  float timer = 0.0f;

 private:
  void close();

  engine::ComponentRef<engine::Animator> anim;
  engine::NameId trigger_show = engine::intern("show_btn");
  engine::NameId trigger_hide = engine::intern("hide_btn");
  std::vector<engine::ObjectRef> children;
};

}  // namespace town
