#pragma once

namespace engine {

void register_navigation_types();

}  // namespace engine
