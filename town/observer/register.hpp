#pragma once

namespace town {

void register_observer_types();

}  // namespace town
