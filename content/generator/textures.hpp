#pragma once
// Procedural textures of the demo town, written as PNG files.
#include "output.hpp"

namespace content_gen {

void write_textures(Output& out);

}  // namespace content_gen
