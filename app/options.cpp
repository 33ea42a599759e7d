/*
 * Reads the command line in one pass from left to right, writing each value into the caller's
 * PlayerOptions as it is met. The first malformed argument ends the pass with a message, which
 * main prints above the usage text before it exits with 2; the options may then be partly filled.
 * Rules that involve two options are checked after the pass, so the order of the arguments does
 * not matter to them.
 */
#include "options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// Succeeds only when the whole text is the number: "60" passes, while "60x" stops at the x and
// fails, although out already holds 60 by then. Empty text, a leading space or plus sign and a
// value too large for T fail as well, as does a minus sign when T is unsigned.
template <class T>
bool parse_number(std::string_view s, T& out) {
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// The position of the name in the list becomes the enum value, so enum_names must list the names
// in the order of the enumerators, counted from 0.
bool parse_hrtf(std::string_view s, engine::HrtfMode& out) {
  const auto names = enum_names(engine::HrtfMode{});
  const auto it = std::find(names.begin(), names.end(), s);
  if (it == names.end()) return false;
  out = static_cast<engine::HrtfMode>(it - names.begin());
  return true;
}

}  // namespace

// The defaults quoted here are plain text: the seed, the size and the others must be changed
// together with the initial values in PlayerOptions.
const char* usage_text() {
  return "usage: town [zone | scene.json] [options]\n"
         "  --headless            run without any renderer\n"
         "  --offscreen           render without a window\n"
         "  --frames N            stop after N frames\n"
         "  --frame-time S        advance every frame by S seconds (default: the clock in a window,\n"
         "                        1/60 s offscreen and headless)\n"
         "  --input FILE          replay an input script (JSON)\n"
         "  --log FILE            also write the log to FILE\n"
         "  --dump FILE           write the scene state as JSON at the end\n"
         "  --screenshot FILE     write a PNG of the last frame\n"
         "  --screenshots DIR     write a PNG every second of scene time into DIR\n"
         "  --seed N              seed of the random numbers (default 12345)\n"
         "  --size WxH            window size (default: the last one, else 1280x720)\n"
         "  --render-scale S      draw the 3D view at S times the window's size (0.5 to 1), scaled up;\n"
         "                        the HUD stays sharp (default: 1, or in a window chosen to hold the\n"
         "                        target frame rate)\n"
         "  --target-fps N        frames a second the window's render scale holds (default: the\n"
         "                        settings' target_frame_rate, 60; 0: off)\n"
         "  --content DIR         the content folder (default: the bundled demo town)\n"
         "  --guides              draw the editor guides (paths, volumes)\n"
         "  --mute                start with the sound switched off\n"
         "  --hrtf on|off|auto    filter the sound for headphones (default auto: when the\n"
         "                        sound card reports headphones)\n"
         "  --settings FILE       keep the visitor's settings in FILE (default:\n"
         "                        $XDG_CONFIG_HOME/town/settings.json, else ~/.config/town/settings.json)\n"
         "  --no-settings         run on the default settings, reading and writing none\n"
         "  --list-zones          print the zones and exit\n";
}

// Expects out to hold its defaults, since options that are not given leave their members alone. A
// repeated option overwrites the earlier value. --help does not stop the pass, so a malformed
// argument after it is still an error.
std::optional<std::string> parse_options(int argc, char** argv, PlayerOptions& out) {
  bool scene_named = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Steps i onto the value, so that the loop goes on behind it. The next argument is taken
    // whatever it begins with: --frames -5 fails on its range, not as an unknown option.
    const auto value = [&](std::string_view& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string_view v;
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--offscreen") {
      out.offscreen = true;
    } else if (a == "--guides") {
      out.guides = true;
    } else if (a == "--mute") {
      out.mute = true;
    } else if (a == "--no-settings") {
      out.no_settings = true;
    } else if (a == "--list-zones") {
      out.list_zones = true;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--frames") {
      // Negative counts are refused because -1 is the default that means until quit; 0 is accepted
      // and runs no frame at all.
      if (!value(v) || !parse_number(v, out.frames) || out.frames < 0) return "--frames needs a whole number";
    } else if (a == "--frame-time") {
      // from_chars also reads "inf" and "nan", hence the isfinite test. Zero is refused because it
      // stands for the default clock.
      if (!value(v) || !parse_number(v, out.frame_time) || !std::isfinite(out.frame_time) || out.frame_time <= 0.0f) {
        return "--frame-time needs a positive number of seconds";
      }
    } else if (a == "--render-scale") {
      // Written as a negated range so that NaN, for which both comparisons are false, is refused
      // too.
      if (!value(v) || !parse_number(v, out.render_scale) || !(out.render_scale >= 0.5f && out.render_scale <= 1.0f)) {
        return "--render-scale needs a number from 0.5 to 1";
      }
    } else if (a == "--target-fps") {
      // Parsed into a local because the member is optional: left empty, it keeps the rate of the
      // settings, whereas an explicit 0 overrides it.
      float rate = 0.0f;
      if (!value(v) || !parse_number(v, rate) || !std::isfinite(rate) || rate < 0.0f) {
        return "--target-fps needs a number of frames a second (0: off)";
      }
      out.target_frame_rate = rate;
    } else if (a == "--hrtf") {
      if (!value(v) || !parse_hrtf(v, out.hrtf)) return "--hrtf needs on, off or auto";
    } else if (a == "--seed") {
      if (!value(v) || !parse_number(v, out.seed)) return "--seed needs a whole number";
    } else if (a == "--size") {
      // For "1280x720" x is 4, which leaves "1280" and "720". A missing value gives npos and so
      // the same message as a missing x.
      const std::size_t x = value(v) ? v.find('x') : std::string_view::npos;
      if (x == std::string_view::npos || !parse_number(v.substr(0, x), out.width) ||
          !parse_number(v.substr(x + 1), out.height) || out.width <= 0 || out.height <= 0) {
        return "--size needs WIDTHxHEIGHT";
      }
      // Recorded apart from the numbers, since --size 1280x720 equals the defaults and must still
      // override the remembered size.
      out.size_given = true;
    } else if (a == "--input" || a == "--log" || a == "--dump" || a == "--screenshot" || a == "--screenshots" ||
               a == "--content" || a == "--settings") {
      if (!value(v)) return std::string(a) + " needs a file or folder";
      // The last arm is reached by --content only because the condition above admits no other
      // name; an option added there needs an arm of its own here.
      std::string& target = a == "--input"         ? out.input_script
                            : a == "--log"         ? out.log_file
                            : a == "--dump"        ? out.dump_file
                            : a == "--screenshot"  ? out.screenshot
                            : a == "--screenshots" ? out.screenshot_folder
                            : a == "--settings"    ? out.settings_file
                                                   : out.content_dir;
      target = v;
    } else if (!a.empty() && a.front() == '-') {
      return "unknown option " + std::string(a);
    } else if (scene_named) {
      // zone is never empty by default, so scene_file tells which of the two the earlier argument
      // filled.
      const std::string& first = out.scene_file.empty() ? out.zone : out.scene_file;
      return "one zone or scene file only, not both " + first + " and " + std::string(a);
    } else {
      // "a.json" is a scene file, but a bare ".json" counts as a zone name. zone keeps its default
      // beside a scene file, which load_first_scene looks at first.
      scene_named = true;
      (a.size() > 5 && a.ends_with(".json") ? out.scene_file : out.zone) = a;
    }
  }
  if (out.headless && out.offscreen) return "--headless and --offscreen exclude each other";
  if (out.no_settings && !out.settings_file.empty()) return "--settings and --no-settings exclude each other";
  return std::nullopt;
}
