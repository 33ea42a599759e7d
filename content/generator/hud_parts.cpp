#include "hud_parts.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace content_gen {
namespace {

using Json = nlohmann::json;

const char* const control = "/App_control_and_GUI";

// The options window's rows are 18 to 22 pixels high: its letters are smaller than the look-at window's.
constexpr const char* options_skin = R"({
 "styles": {
  "box": {"font_size": 13, "padding": 3, "text_color": [1, 1, 1, 1], "background": [0, 0, 0, 0.35]},
  "label": {"font_size": 13, "padding": 2, "text_color": [1, 0.95, 0.8, 1]},
  "button": {"font_size": 13, "padding": 2, "text_color": [1, 1, 1, 1], "background": [0.2, 0.2, 0.25, 0.9]},
  "toggle": {"font_size": 13, "padding": 3, "text_color": [1, 1, 1, 1], "background": [0.16, 0.16, 0.2, 0.85]},
  "horizontalslider": {"font_size": 12, "padding": 0, "text_color": [1, 0.9, 0.6, 1], "background": [0.25, 0.25, 0.3, 0.9]}
 }
}
)";
const char* const options_path = "/App_control_and_GUI/menu/panel/options";

Json action(const std::string& target, const std::string& operation, const Json& argument = nullptr,
            const std::string& component = "") {
  Json a = {{"target", target}, {"operation", operation}};
  if (!component.empty()) a["component"] = component;
  if (!argument.is_null()) a["argument"] = argument;
  return a;
}

Json hud_text(const std::string& anchor, const Json& rect, int font_size, const std::string& text = "") {
  Json t = {{"type", "HudText"}, {"anchor", anchor}, {"rect", rect}, {"font_size", font_size}};
  if (!text.empty()) t["text"] = text;
  return t;
}

Json panel_image(const std::string& anchor, const Json& rect) {
  return {{"type", "HudImage"}, {"anchor", anchor}, {"rect", rect}, {"color", {0.05, 0.05, 0.08, 0.75}}};
}

// The window is drawn over its panel below the menu's buttons, in a skin of smaller letters; the
// device description sits at the left edge. Only the sun is listed: the lanterns' shadow faders keep their own shadows.
Json options_button(int y) {
  const std::string window = std::string(options_path) + "/window";
  Json options = {{"type", "show_options"},
                  {"skin_to_use", "gui/options_skin.json"},
                  {"marges_laterales", 10},
                  {"mode_reflets", 1},
                  {"mode_sun_flare", 1},
                  {"LightsWithShadows", {"/jour_nuit/sun"}}};
  Json device = {{"name", "device"},
                 {"components", {panel_image("upper_left", Json::array({12, 60, 310, 250})),
                                 hud_text("upper_left", Json::array({22, 70, 300, 240}), 13), {{"type", "show_sys_info"}}}}};
  Json panel = {{"name", "window"},
                {"active", false},
                {"components", {panel_image("upper_right", Json::array({1058, y + 48, 210, 320})), options}},
                {"children", {device}}};
  Json animator = {{"type", "Animator"},
                   {"states", {{{"name", "shown"}, {"entered_by", "show_btn"}, {"show", {window}}},
                               {{"name", "hidden"}, {"entered_by", "hide_btn"}, {"hide", {window}}}}}};
  return {{"name", "options"},
          {"components", {animator, {{"type", "btn"}, {"delay", 0}},
                          {{"type", "HudButton"}, {"anchor", "upper_right"}, {"label", "Options"},
                           {"rect", {1100, y, 168, 40}}, {"on_click", {{{"operation", "BTN_clicked"}}}}}}},
          {"children", {panel}}};
}

Json* child(Json& parent, const std::string& name) {
  if (!parent.contains("children")) return nullptr;
  for (Json& c : parent["children"]) {
    if (c.value("name", "") == name) return &c;
  }
  return nullptr;
}

// Replaces the child of that name, or adds it last.
void put_child(Json& parent, Json part) {
  if (Json* c = child(parent, part["name"])) {
    *c = std::move(part);
  } else {
    parent["children"].push_back(std::move(part));
  }
}

// Below the panel's other buttons.
int next_button_y(const Json& panel) {
  int y = 60;
  for (const Json& c : panel.value("children", Json::array())) {
    if (c.value("name", "") == "options") continue;
    for (const Json& comp : c.value("components", Json::array())) {
      if (comp.value("type", "") == "HudButton" && comp.contains("rect")) y = std::max(y, static_cast<int>(comp["rect"][1].get<double>()));
    }
  }
  return y + 48;
}

void add_options(Json& gui) {
  Json* menu = child(gui, "menu");
  Json* panel = menu ? child(*menu, "panel") : nullptr;
  if (!panel) {
    std::fprintf(stderr, "the zone's control object has no menu panel: no options window\n");
    return;
  }
  put_child(*panel, options_button(next_button_y(*panel)));
}

// Shown at the start; the display-mode button wakes it before it changes the mode, so that the
// mode's text is heard once the welcome has faded and its object is inactive.
void add_fading_text(Json& gui) {
  const std::string path = std::string(control) + "/fading_text";
  Json text = hud_text("lower_center", Json::array({390, 560, 500, 40}), 22, "Bienvenue au port");
  text["alignment"] = "upper_center";
  put_child(gui, {{"name", "fading_text"},
                  {"components", {text, {{"type", "timed_fading_text"}, {"txt", path}, {"guitext_color", {1, 0.95, 0.75, 1}}}}}});
  Json* modes = child(gui, "modes");
  if (!modes) return;
  for (Json& comp : (*modes)["components"]) {
    if (comp.value("type", "") != "HudButton") continue;
    Json& clicks = comp["on_click"];
    const Json wake = action(path, "set_active", true);
    if (std::find(clicks.begin(), clicks.end(), wake) == clicks.end()) clicks.insert(clicks.begin(), wake);
  }
}

bool rewrite(const std::filesystem::path& file, bool fading_text) {
  std::ifstream in(file);
  Json zone = Json::parse(in, nullptr, false);
  if (zone.is_discarded() || !zone.contains("objects")) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  for (Json& o : zone["objects"]) {
    if (o.value("name", "") != "App_control_and_GUI") continue;
    add_options(o);
    if (fading_text) add_fading_text(o);
  }
  std::ofstream f(file);
  f << zone.dump(1) << '\n';
  return static_cast<bool>(f);
}

}  // namespace

void write_hud_parts(const std::filesystem::path& out) {
  std::ofstream(out / "gui" / "options_skin.json") << options_skin;
  rewrite(out / "zones" / "harbour.json", true);
  rewrite(out / "zones" / "town_gate.json", false);
}

}  // namespace content_gen
