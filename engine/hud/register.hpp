#pragma once

namespace engine {

void register_hud_types();

}  // namespace engine
