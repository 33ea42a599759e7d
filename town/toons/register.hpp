#pragma once

namespace town {

void register_toons_types();

}  // namespace town
