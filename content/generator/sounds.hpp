#pragma once
// Procedural sounds of the demo town: short mono loops at 22 kHz.
#include "output.hpp"

namespace content_gen {

void write_sounds(Output& out);

}  // namespace content_gen
