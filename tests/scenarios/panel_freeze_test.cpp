// The town gate's panels that hold the observer still: the toon builder (Left Shift sticks the
// observer), the menu (Escape) and the options window inside it. Whatever the order in which they
// open and close, the visitor walks and looks again once all are closed.
#include "engine/gui/gui.hpp"
#include "tests/town/observer/observer_world.hpp"
#include "town/frame/App_control.hpp"
#include "town/observer/script_for_cntrlr.hpp"
#include "town/toons/ingame_toon_builder.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace town {
namespace {

const std::string options_button = "/App_control_and_GUI/menu/panel/options";

enum Gesture { builder_open, builder_stick, builder_close, menu_open, menu_close, options_open, options_close };
constexpr std::array<const char*, 7> gesture_names = {"builder_open", "builder_stick", "builder_close", "menu_open",
                                                      "menu_close",   "options_open",  "options_close"};

bool before(const std::vector<Gesture>& order, Gesture a, Gesture b) {
  return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
}

// Every order a visitor can give: each panel opens before it closes, the stick comes while the
// builder is open, and the options open while the menu is. Closing the menu first closes the
// options with it, and the later click on the hidden button does nothing.
std::vector<std::vector<Gesture>> every_order() {
  std::vector<Gesture> order = {builder_open, builder_stick, builder_close, menu_open,
                                menu_close,   options_open,  options_close};
  std::vector<std::vector<Gesture>> out;
  do {
    if (before(order, builder_open, builder_stick) && before(order, builder_stick, builder_close) &&
        before(order, menu_open, menu_close) && before(order, options_open, options_close) &&
        before(order, menu_open, options_open) && before(order, options_open, menu_close)) {
      out.push_back(order);
    }
  } while (std::next_permutation(order.begin(), order.end()));
  return out;
}

std::string describe(const std::vector<Gesture>& order, bool close_by_return) {
  std::string s = close_by_return ? "builder closed by Return:" : "builder closed by \"Close\":";
  for (Gesture g : order) s += std::string(" ") + gesture_names[g];
  return s;
}

class PanelFreeze : public ::testing::Test {
 protected:
  void SetUp() override {
    w.load_demo_zone("town_gate");
    w.run(2);
  }

  void tap(engine::Key k) {
    w.input.feed_key(k, true);
    w.run(1);
    w.input.feed_key(k, false);
    w.run(1);
  }

  void act(Gesture g, bool close_by_return) {
    switch (g) {
      case builder_open: tap(engine::Key::enter); break;
      case builder_stick: tap(engine::Key::left_shift); break;
      case builder_close:
        if (close_by_return) {
          tap(engine::Key::enter);
        } else {
          w.world.find_service<engine::Gui>()->click_text("Close");
          w.run(2);
        }
        break;
      case menu_open:
      case menu_close: tap(engine::Key::escape); break;
      case options_open:
      case options_close:
        w.input.feed_press(options_button);
        w.run(2);
        break;
    }
  }

  // Stands in the toon template's volume, where Return opens the builder.
  void stand_at_the_builder() {
    engine::SceneObject& template_ = w.object("/tailor_shop/toon_template");
    w.object("/observer").set_position(template_.position() + engine::Vec3(0.8f, 0.95f, 0.0f));
    w.run(10);
  }

  // What the gesture just did, where it can do something: an order whose gestures miss proves nothing.
  void expect_done(Gesture g, const std::string& order) {
    const bool menu_shown = w.object("/App_control_and_GUI/menu/panel").active_in_hierarchy();
    switch (g) {
      case builder_open: EXPECT_TRUE(builder().interface_state) << order; break;
      case builder_stick: EXPECT_TRUE(w.component<script_for_cntrlr>("/observer").stuck) << order; break;
      case builder_close: EXPECT_FALSE(builder().interface_state) << order; break;
      case menu_open: EXPECT_TRUE(menu_shown) << order; break;
      case menu_close: EXPECT_FALSE(menu_shown) << order; break;
      case options_open: EXPECT_TRUE(w.object(options_button + "/window").active_in_hierarchy()) << order; break;
      case options_close: EXPECT_FALSE(w.object(options_button + "/window").active_in_hierarchy()) << order; break;
    }
  }

  ingame_toon_builder& builder() { return w.component<ingame_toon_builder>("/tailor_shop/toon_template"); }

  // Walking forward moves the observer and the mouse turns it.
  void expect_free(const std::string& order) {
    EXPECT_EQ(w.component<App_control>("/App_control_and_GUI").freeze_count, 0) << order;
    EXPECT_FALSE(w.component<script_for_cntrlr>("/observer").stuck) << order;
    EXPECT_TRUE(w.input.pointer_for_look) << order;
    engine::SceneObject& observer = w.object("/observer");
    const engine::Vec3 start = observer.position();
    w.input.feed_key(engine::Key::w, true);
    w.run(5);
    w.input.feed_key(engine::Key::w, false);
    EXPECT_GT(glm::distance(start, observer.position()), 0.05f) << order << ": no walk";
    const engine::Quat facing = observer.rotation();
    w.input.feed_mouse_motion({40.0f, 0.0f});
    w.run(1);
    EXPECT_LT(std::fabs(glm::dot(facing, observer.rotation())), 0.99999f) << order << ": no look";
  }

  testing::ObserverWorld w;
};

TEST_F(PanelFreeze, EveryOrderOfTheBuilderTheMenuAndTheOptionsLeavesTheVisitorFree) {
  const std::vector<std::vector<Gesture>> orders = every_order();
  ASSERT_EQ(orders.size(), 70u);  // the menu and options in two orders, the builder interleaved
  for (const bool close_by_return : {false, true}) {
    for (const std::vector<Gesture>& order : orders) {
      const std::string name = describe(order, close_by_return);
      stand_at_the_builder();
      for (Gesture g : order) {
        act(g, close_by_return);
        expect_done(g, name);
      }
      expect_free(name);
      if (HasFailure()) return;
    }
  }
}

// The order a visitor met: stuck in the builder, closed by its button, then the menu twice.
TEST_F(PanelFreeze, TheBuilderClosedByItsButtonGivesBackItsFreeze) {
  stand_at_the_builder();
  act(builder_open, false);
  act(builder_stick, false);
  EXPECT_TRUE(w.component<script_for_cntrlr>("/observer").stuck);
  act(builder_close, false);
  for (int i = 0; i < 2; ++i) {
    act(menu_open, false);
    EXPECT_TRUE(w.component<script_for_cntrlr>("/observer").stuck);
    act(menu_close, false);
  }
  expect_free("stick, Close, menu twice");
}

// Left Shift frees only what it took: with the menu open it sticks and unsticks the observer
// without freeing the menu's hold.
TEST_F(PanelFreeze, LeftShiftInTheBuilderLeavesTheMenusFreezeAlone) {
  stand_at_the_builder();
  act(menu_open, false);
  act(builder_open, false);
  for (const int count : {2, 1}) {
    act(builder_stick, false);
    EXPECT_TRUE(w.component<script_for_cntrlr>("/observer").stuck) << "the menu is still open";
    EXPECT_EQ(w.component<App_control>("/App_control_and_GUI").freeze_count, count);
  }
  act(builder_close, false);
  act(menu_close, false);
  expect_free("menu, stick twice, Close, menu");
}

}  // namespace
}  // namespace town
