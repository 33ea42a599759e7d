#pragma once

namespace engine {

void register_physics_types();

}  // namespace engine
