#pragma once
// The HUD parts of the demo zones that the options and texts need: the options window under the
// menu, with the device description beside it, and in the harbour a welcome text that fades out and
// comes back with each change of the points of interest's display mode. Put into the zone files' control
// object in place of the entries of the same names; the display-mode button is given the action that wakes the
// text, unless it has it already.
#include "output.hpp"
#include "zone_file.hpp"

namespace content_gen {

void write_hud_assets(Output& out);
void put_hud_parts(ZoneFile& harbour, ZoneFile& town_gate);

}  // namespace content_gen
