#include "settings_parts.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace content_gen {
namespace {

// Sorted keys, as the other parts are built: what is read back compares equal to what was written.
using Json = nlohmann::json;

const std::string panel = "/App_control_and_GUI/menu/panel";
constexpr int gap = 8;

Json show_hide_states(const std::string& shown) {
  return Json::array({{{"name", "shown"}, {"entered_by", "show_btn"}, {"show", {shown}}},
                      {{"name", "hidden"}, {"entered_by", "hide_btn"}, {"hide", {shown}}}});
}

// The options button and its window's panel, which this button sits below and this window takes the place of.
struct OptionsPlace {
  Json button, window;
};

std::optional<OptionsPlace> options_place(ZoneFile& zone) {
  const ZoneFile::Json* options = zone.find(panel + "/options");
  const ZoneFile::Json* window = zone.find(panel + "/options/window");
  if (!options || !window) return std::nullopt;
  OptionsPlace p;
  for (const ZoneFile::Json& c : (*options)["components"]) {
    if (c.value("type", "") == "HudButton" && c.contains("rect")) p.button = Json::parse(c["rect"].dump());
  }
  for (const ZoneFile::Json& c : (*window)["components"]) {
    if (c.value("type", "") == "HudImage" && c.contains("rect")) p.window = Json::parse(c["rect"].dump());
  }
  const auto four = [](const Json& r) { return r.is_array() && r.size() == 4; };
  if (!four(p.button) || !four(p.window)) return std::nullopt;
  return p;
}

// In the menu's column below the options window, whose place this window takes: each button closes the
// other's window first, so the two never overlap.
Json settings_button(const OptionsPlace& place) {
  const std::string window = panel + "/reglages/window";
  const int y = place.window[1].get<int>() + place.window[3].get<int>() + gap;
  const Json image = {{"type", "HudImage"},
                      {"anchor", "upper_right"},
                      {"rect", place.window},
                      {"color", {0.05, 0.05, 0.08, 0.75}}};
  const Json drawer = {{"type", "show_settings"}, {"skin_to_use", "gui/options_skin.json"}, {"marges_laterales", 10}};
  const Json close_options = {
      {"target", panel + "/options"}, {"component", "btn"}, {"operation", "close_children"}};
  return {{"name", "reglages"},
          {"components",
           {{{"type", "Animator"}, {"states", show_hide_states(window)}},
            {{"type", "btn"}, {"delay", 0}},
            {{"type", "HudButton"},
             {"anchor", "upper_right"},
             {"label", "Réglages"},
             {"rect", {place.button[0], y, place.button[2], place.button[3]}},
             {"on_click", {close_options, {{"operation", "BTN_clicked"}}}}}}},
          {"children", Json::array({{{"name", "window"}, {"active", false}, {"components", {image, drawer}}}})}};
}

void add_settings_window(ZoneFile& zone) {
  const std::optional<OptionsPlace> place = options_place(zone);
  if (!place) {
    say(zone.path().string() + ": no options window under " + panel + ": no settings window");
    return;
  }
  zone.put_child(panel, settings_button(*place));
}

// At the top of the screen's middle, on the button's row: the menu's column stays as it is.
void add_quit_note(ZoneFile& zone) {
  const std::string quit = panel + "/quit";
  ZoneFile::Json* button = zone.find(quit);
  if (!button) {
    say(zone.path().string() + ": no object " + quit + ": no note under it");
    return;
  }
  Json rect = {475, 108, 330, 40};
  for (const ZoneFile::Json& c : (*button)["components"]) {
    if (c.value("type", "") == "HudButton" && c.contains("rect")) rect[1] = c["rect"][1].get<int>();
  }
  const ZoneFile::Json states = show_hide_states(quit + "/note");
  for (ZoneFile::Json& c : (*button)["components"]) {
    if (c.value("type", "") == "Animator") zone.keep(c, "states", states, quit);
  }
  const Json text = {{"type", "HudText"},     {"anchor", "upper_center"}, {"rect", rect},
                     {"font_size", 18},        {"alignment", "middle_center"},
                     {"color", {1, 0.95, 0.75, 1}}, {"text", "Cliquez encore pour quitter"}};
  zone.put_child(quit, Json{{"name", "note"}, {"active", false}, {"components", {text}}});
}

}  // namespace

void put_settings_parts(ZoneFile& harbour, ZoneFile& town_gate) {
  for (ZoneFile* zone : {&harbour, &town_gate}) {
    add_settings_window(*zone);
    add_quit_note(*zone);
  }
}

}  // namespace content_gen
