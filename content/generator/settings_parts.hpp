#pragma once
// The menu's parts for the visitor's own settings: the "Réglages" button in the menu's column below the
// options window, with its window (drawn by `show_settings` over its panel, in the options window's skin,
// where the options window opens), and the note of "Quitter" that a second click quits, shown by the
// button's own animator for as long as a second click would.
#include "zone_file.hpp"

namespace content_gen {

void put_settings_parts(ZoneFile& harbour, ZoneFile& town_gate);

}  // namespace content_gen
