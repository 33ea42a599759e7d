#pragma once
// Windows that light up at night: behind some of a building's panes a warm glowing pane, shrunk into the house by
// day and grown over the glass when dusk plays its clip forward (the same reaction that lights the lanterns;
// dawn plays it backward). The panes are meshes of their own beside each building's merged glass, which the
// renderer merges statically and so cannot grow or shrink.
#include "zones.hpp"

namespace content_gen {

// Puts a lit pane beside every building's glass of both zones, and the "window_lighting" trigger that dusk calls.
void put_lit_windows(ZoneFile& harbour, ZoneFile& town_gate, BuiltMeshes& meshes);
void write_lit_window_material(Output& out);

}  // namespace content_gen
