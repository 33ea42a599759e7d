/*
 * Makes the shared messenger, settings and platform types known to the engine under fixed strings,
 * one registration call for each type.
 */
#include "town/common/register.hpp"

#include "engine/scene/type_info.hpp"
#include "town/common/GlobalMessenger.hpp"
#include "town/common/global_settings_script.hpp"

namespace town {

void register_common_types() {
  engine::register_type<GlobalMessenger>("GlobalMessenger");
  engine::register_type<global_settings_script>("global_settings_script");
  engine::register_type<Platforms>("Platforms");
}

}  // namespace town
