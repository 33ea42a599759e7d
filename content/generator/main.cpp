// Writes the procedural assets of the demo town (meshes, textures, curves, materials, sounds,
// terrains, the built parts of the zones) into a content folder: the one given on the command line, else the source
// tree's.
#include "animals.hpp"
#include "data_files.hpp"
#include "environment_parts.hpp"
#include "gui_assets.hpp"
#include "hud_parts.hpp"
#include "map_assets.hpp"
#include "meshes.hpp"
#include "sounds.hpp"
#include "terrain.hpp"
#include "textures.hpp"
#include "townsfolk.hpp"
#include "toons.hpp"
#include "zones.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(TOWN_CONTENT_SOURCE_DIR);
  std::error_code ec;
  if (!std::filesystem::is_directory(out, ec)) {
    std::fprintf(stderr, "town_content_gen: \"%s\" is not a folder\n", out.c_str());
    return 1;
  }
  content_gen::write_meshes(out);
  content_gen::write_textures(out);
  content_gen::write_curves(out);
  content_gen::write_materials(out);
  content_gen::write_sounds(out);
  content_gen::write_terrains(out);
  content_gen::write_toons(out);
  content_gen::write_zone_parts(out);
  content_gen::write_animals(out);
  content_gen::write_environment_assets(out);
  content_gen::write_environment_zone_parts(out);
  content_gen::write_gui_assets(out);
  content_gen::write_hud_parts(out);
  content_gen::write_town_life(out);
  // Last: the map is a raster of the zones as every other part left them.
  content_gen::write_map_assets(out);
  std::printf("town_content_gen: wrote the demo town's assets into %s\n", out.c_str());
  return 0;
}
