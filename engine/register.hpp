#pragma once

namespace engine {

// Registers the engine's own component types (HUD, animator, colliders, cameras, ...) once.
void register_engine_types();

}  // namespace engine
