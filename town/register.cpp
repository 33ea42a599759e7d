#include "town/register.hpp"

#include "engine/register.hpp"
#include "town/diagnostics/diagnostics.hpp"
#include "town/frame/App_control.hpp"
#include "town/frame/GlobalMessenger.hpp"
#include "town/frame/btn.hpp"
#include "town/frame/global_settings_script.hpp"
#include "town/frame/version.hpp"
#include "town/frame/zoning.hpp"
#include "town/audio/register.hpp"
#include "town/environment/register.hpp"
#include "town/observer/register.hpp"
#include "town/paths/register.hpp"

namespace town {

void register_all_types() {
  engine::register_engine_types();
  engine::register_type<GlobalMessenger>("GlobalMessenger");
  engine::register_type<App_control>("App_control");
  engine::register_type<btn>("btn");
  engine::register_type<global_settings_script>("global_settings_script");
  engine::register_type<Platforms>("Platforms");
  engine::register_type<VERSION>("VERSION");
  engine::register_type<AppDescTextSetter>("AppDescTextSetter");
  register_zoning_types();
  register_observer_types();
  register_environment_types();
  register_paths_types();
  register_diagnostics_types();
  register_audio_types();
}

}  // namespace town
