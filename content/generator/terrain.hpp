#pragma once
// The demo town's terrains: their height maps (raw 16-bit samples), the rock layer's texture and the
// terrain material.
#include "output.hpp"

namespace content_gen {

void write_terrains(Output& out);

}  // namespace content_gen
