#pragma once
// The information windows' pictures, their icons, the not-found picture and the GUI skin.
#include <filesystem>

namespace content_gen {

void write_gui_assets(const std::filesystem::path& out);

}  // namespace content_gen
