#pragma once
// The information windows' pictures, their icons, the not-found picture and the GUI skin.
#include "output.hpp"

namespace content_gen {

void write_gui_assets(Output& out);

}  // namespace content_gen
