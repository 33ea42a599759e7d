#pragma once
// The HUD parts of the demo zones that the options and texts need: the options window under the
// menu, with the device description beside it, and in the harbour a welcome text that fades out and
// comes back with each change of the points of interest's display mode. Written into the zone files'
// control object in place of the entries of the same names.
#include <filesystem>

namespace content_gen {

void write_hud_parts(const std::filesystem::path& out);

}  // namespace content_gen
