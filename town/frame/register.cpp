/*
 * Pairs fifteen component classes with string names. The names match the classes letter for
 * letter, capitals and underscores included, as in VERSION and AppGlobals. Five of them come from
 * hud_texts.hpp, so the list follows classes rather than headers, and a class added to one of
 * these headers needs a line of its own here.
 */
#include "town/frame/register.hpp"

#include "town/frame/App_control.hpp"
#include "town/frame/btn.hpp"
#include "town/frame/hud_texts.hpp"
#include "town/frame/show_options.hpp"
#include "town/frame/show_settings.hpp"
#include "town/frame/version.hpp"
#include "town/frame/visitor_keys.hpp"
#include "town/frame/zoning.hpp"

namespace town {

void register_frame_types() {
  engine::register_type<App_control>("App_control");
  engine::register_type<btn>("btn");
  engine::register_type<VERSION>("VERSION");
  engine::register_type<AppDescTextSetter>("AppDescTextSetter");
  engine::register_type<AppGlobals>("AppGlobals");
  engine::register_type<zoning_engine>("zoning_engine");
  engine::register_type<zoners>("zoners");
  engine::register_type<visitor_keys>("visitor_keys");
  engine::register_type<show_options>("show_options");
  engine::register_type<show_settings>("show_settings");
  engine::register_type<timed_fading_text>("timed_fading_text");
  engine::register_type<show_sys_info>("show_sys_info");
  engine::register_type<pulsate>("pulsate");
  engine::register_type<debug_messages>("debug_messages");
  engine::register_type<unified_perf_twinker>("unified_perf_twinker");
}

}  // namespace town
