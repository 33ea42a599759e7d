// Writes the procedural assets of the demo town (meshes, textures, curves, materials, sounds, terrains) and the
// generated parts of its zone files into a content folder: the one given on the command line, else the source tree's.
//
//   town_content_gen [--force] [content folder]
//
// Each zone file is read once, given its generated parts in the order below, and written once. A generated part
// edited by hand since it was written, or an object written by hand where a generated part goes, stops the run
// before anything is written, with a line for each; --force overwrites them (docs/SCENE_FORMAT.md).
#include "animals.hpp"
#include "data_files.hpp"
#include "environment_parts.hpp"
#include "gui_assets.hpp"
#include "hud_parts.hpp"
#include "lit_windows.hpp"
#include "map_assets.hpp"
#include "meshes.hpp"
#include "output.hpp"
#include "settings_parts.hpp"
#include "showcase.hpp"
#include "signs.hpp"
#include "sounds.hpp"
#include "terrain.hpp"
#include "textures.hpp"
#include "toons.hpp"
#include "townsfolk.hpp"
#include "zone_file.hpp"
#include "zones.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

struct Options {
  std::filesystem::path folder = TOWN_CONTENT_SOURCE_DIR;
  bool force = false;
};

std::optional<Options> read_options(int argc, char** argv) {
  Options options;
  int folders = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--force") {
      options.force = true;
    } else if (arg.empty() || arg.front() == '-' || ++folders > 1) {
      return std::nullopt;
    } else {
      options.folder = arg;
    }
  }
  return options;
}

// Later parts read earlier ones: the environment lists the lanterns of the built parts for dusk to light, and the
// town life stands its flame sheets where the built parts put the harbour's fires.
content_gen::BuiltMeshes put_parts(content_gen::ZoneFile& harbour, content_gen::ZoneFile& town_gate) {
  content_gen::BuiltMeshes meshes = content_gen::put_built_parts(harbour, town_gate);
  content_gen::put_lit_windows(harbour, town_gate, meshes);
  content_gen::put_animals(harbour);
  content_gen::put_environment_parts(harbour, town_gate);
  content_gen::put_hud_parts(harbour, town_gate);
  content_gen::put_settings_parts(harbour, town_gate);
  content_gen::put_town_life(harbour, town_gate);
  content_gen::put_map_holders(harbour, town_gate);
  content_gen::put_showcase(harbour, town_gate);
  return meshes;
}

void write_assets(content_gen::Output& out, const content_gen::BuiltMeshes& built) {
  content_gen::write_meshes(out);
  content_gen::write_built_meshes(out, built);
  content_gen::write_textures(out);
  content_gen::write_curves(out);
  content_gen::write_materials(out);
  content_gen::write_sounds(out);
  content_gen::write_terrains(out);
  content_gen::write_toons(out);
  content_gen::write_animal_assets(out);
  content_gen::write_environment_assets(out);
  content_gen::write_gui_assets(out);
  content_gen::write_hud_assets(out);
  content_gen::write_town_life_assets(out);
  content_gen::write_map_assets(out);
  content_gen::write_signs(out);
  content_gen::write_lit_window_material(out);
  content_gen::write_showcase_assets(out);
}

int run(const Options& options) {
  content_gen::Output out(options.folder);
  content_gen::ZoneFile harbour(out, "zones/harbour.json"), town_gate(out, "zones/town_gate.json");
  if (!harbour.loaded() || !town_gate.loaded()) return 1;
  const content_gen::BuiltMeshes built = put_parts(harbour, town_gate);
  // Both files tell their hand edits before either is written.
  const bool harbour_writable = harbour.may_write(options.force);
  if (!town_gate.may_write(options.force) || !harbour_writable) return 1;
  harbour.save(out);
  town_gate.save(out);
  write_assets(out, built);
  // Last: the maps are rasters of the finished zones over the terrains just written.
  content_gen::write_zone_maps(out, harbour, town_gate);
  return out.failed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = read_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: town_content_gen [--force] [content folder]\n");
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(options->folder, ec)) {
    content_gen::say("\"" + options->folder.string() + "\" is not a folder");
    return 1;
  }
  // What a hand edit may leave in a zone file that no part expects (a list of children that is a number, say).
  try {
    if (run(*options) != 0) return 1;
  } catch (const nlohmann::json::exception& e) {
    content_gen::say("a zone file holds what the generator cannot read: " + std::string(e.what()));
    return 1;
  }
  std::printf("town_content_gen: wrote the demo town's assets into %s\n", options->folder.c_str());
  return 0;
}
