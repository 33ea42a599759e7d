#pragma once
// The demo's smaller touches, each where a visitor meets it: the surf along the quay's edge, the church bell that
// swings and the peal that greets the arrival, the lamp the horse carries, the buoy that bobs at the harbour's
// mouth, the hearth that wakes when one steps into the walk-in house, the tailor's dummy, and a development
// heartbeat in the log.
#include "output.hpp"
#include "zone_file.hpp"

namespace content_gen {

void put_showcase(ZoneFile& harbour, ZoneFile& town_gate);
void write_showcase_assets(Output& out);

}  // namespace content_gen
