#pragma once

namespace engine {

void register_anim_types();

}  // namespace engine
