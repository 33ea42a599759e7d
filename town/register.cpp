/*
 * Registers the engine's own types first and then the town's types, one group after another,
 * through the function that each group's register header declares. A new component in an existing
 * group is added in that group's register file and needs no change here. A new group needs both
 * its include and its call in this list.
 */
#include "town/register.hpp"

#include "engine/register.hpp"
#include "town/animals/register.hpp"
#include "town/audio/register.hpp"
#include "town/common/register.hpp"
#include "town/diagnostics/register.hpp"
#include "town/environment/register.hpp"
#include "town/frame/register.hpp"
#include "town/interaction/register.hpp"
#include "town/map/register.hpp"
#include "town/motions/register.hpp"
#include "town/observer/register.hpp"
#include "town/paths/register.hpp"
#include "town/placement/register.hpp"
#include "town/toons/register.hpp"
#include "town/visibility/register.hpp"
#include "town/walkers/register.hpp"
#include "town/weather/register.hpp"

namespace town {

void register_all_types() {
  engine::register_engine_types();
  register_common_types();
  register_frame_types();
  register_observer_types();
  register_environment_types();
  register_paths_types();
  register_diagnostics_types();
  register_audio_types();
  register_interaction_types();
  register_map_types();
  register_walkers_types();
  register_motions_types();
  register_animals_types();
  register_weather_types();
  register_visibility_types();
  register_placement_types();
  register_toons_types();
}

}  // namespace town
