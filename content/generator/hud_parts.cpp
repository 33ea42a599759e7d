#include "hud_parts.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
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
  Json options = {{"type", "show_options"}, {"skin_to_use", "gui/options_skin.json"},
                  {"marges_laterales", 10}, {"mode_reflets", 1},
                  {"mode_sun_flare", 1},    {"LightsWithShadows", {"/jour_nuit/sun"}}};
  Json device = {{"name", "device"},
                 {"components",
                  {panel_image("upper_left", Json::array({12, 60, 310, 250})),
                   hud_text("upper_left", Json::array({22, 70, 300, 240}), 13),
                   {{"type", "show_sys_info"}}}}};
  Json panel = {{"name", "window"},
                {"active", false},
                {"components", {panel_image("upper_right", Json::array({1058, y + 48, 210, 320})), options}},
                {"children", Json::array({device})}};
  Json animator = {{"type", "Animator"},
                   {"states",
                    {{{"name", "shown"}, {"entered_by", "show_btn"}, {"show", {window}}},
                     {{"name", "hidden"}, {"entered_by", "hide_btn"}, {"hide", {window}}}}}};
  return {{"name", "options"},
          {"components",
           {animator,
            {{"type", "btn"}, {"delay", 0}},
            {{"type", "HudButton"},
             {"anchor", "upper_right"},
             {"label", "Options"},
             {"rect", {1100, y, 168, 40}},
             {"on_click", {action(std::string(control) + "/menu/panel/reglages", "close_children", nullptr, "btn"),
                           {{"operation", "BTN_clicked"}}}}}}},
          {"children", Json::array({panel})}};
}

// Below the panel's other buttons; the settings button sits beside this one.
int next_button_y(const ZoneFile::Json& panel) {
  int y = 60;
  for (const ZoneFile::Json& c : panel.value("children", ZoneFile::Json::array())) {
    if (c.value("name", "") == "options" || c.value("name", "") == "reglages") continue;
    for (const ZoneFile::Json& comp : c.value("components", ZoneFile::Json::array())) {
      if (comp.value("type", "") == "HudButton" && comp.contains("rect"))
        y = std::max(y, static_cast<int>(comp["rect"][1].get<double>()));
    }
  }
  return y + 48;
}

void add_options(ZoneFile& zone) {
  const std::string panel = std::string(control) + "/menu/panel";
  if (const ZoneFile::Json* p = zone.find(panel)) {
    zone.put_child(panel, options_button(next_button_y(*p)));
  } else {
    say(zone.path().string() + ": no object " + panel + ": no options window");
  }
}

// Shown at the start; the display-mode button wakes it before it changes the mode, so that the
// mode's text is heard once the welcome has faded and its object is inactive.
void add_fading_text(ZoneFile& zone) {
  const std::string path = std::string(control) + "/fading_text";
  Json text = hud_text("lower_center", Json::array({390, 560, 500, 40}), 22, "Bienvenue au port");
  text["alignment"] = "upper_center";
  const Json fading = {{"type", "timed_fading_text"}, {"txt", path}, {"guitext_color", {1, 0.95, 0.75, 1}}};
  zone.put_child(control, Json{{"name", "fading_text"}, {"components", {text, fading}}});
  ZoneFile::Json* modes = zone.find(std::string(control) + "/modes");
  if (!modes) return;
  const Json wake = action(path, "set_active", true);
  for (ZoneFile::Json& comp : (*modes)["components"]) {
    if (comp.value("type", "") != "HudButton") continue;
    ZoneFile::Json& clicks = comp["on_click"];
    if (!clicks.is_array()) clicks = ZoneFile::Json::array();
    const bool woken =
        std::any_of(clicks.begin(), clicks.end(), [&](const ZoneFile::Json& c) { return Json(c) == wake; });
    if (!woken) clicks.insert(clicks.begin(), wake);
  }
}

}  // namespace

void write_hud_assets(Output& out) {
  // Kept as text: a style a line reads better than what the JSON writer would make of it.
  out.text("gui/options_skin.json", options_skin);
}

void put_hud_parts(ZoneFile& harbour, ZoneFile& town_gate) {
  add_options(harbour);
  add_fading_text(harbour);
  add_options(town_gate);
}

}  // namespace content_gen
