#pragma once

namespace engine {

void register_render_types();

}  // namespace engine
