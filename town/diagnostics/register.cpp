/*
 * Registers the probe and the sender under the type names by which the engine knows them.
 */
#include "town/diagnostics/register.hpp"

#include "engine/scene/type_info.hpp"
#include "town/diagnostics/diagnostics.hpp"

namespace town {

void register_diagnostics_types() {
  engine::register_type<MessageProbe>("MessageProbe");
  engine::register_type<MessageSender>("MessageSender");
}

}  // namespace town
