#pragma once

namespace town {

// Rain and material toggles.
void register_weather_types();

}  // namespace town
