/*
 * Makes the observer's component types known to the engine, each under a string spelled like its
 * class.
 */
#include "town/observer/register.hpp"

#include "town/observer/inside_detection.hpp"
#include "town/observer/kill_height_guard.hpp"
#include "town/observer/obj_audio_handler.hpp"
#include "town/observer/observer_effects.hpp"
#include "town/observer/script_for_cntrlr.hpp"

namespace town {

void register_observer_types() {
  // The string is written apart from the type, so renaming a class does not change the name it is
  // registered under.
  engine::register_type<script_for_cntrlr>("script_for_cntrlr");
  engine::register_type<tofwifoo>("tofwifoo");
  engine::register_type<baisse_la_tete>("baisse_la_tete");
  engine::register_type<torch_handler>("torch_handler");
  engine::register_type<kill_height_guard>("kill_height_guard");
  engine::register_type<behav_changer_in_collider>("behav_changer_in_collider");
  engine::register_type<cam_FOV_interpolator>("cam_FOV_interpolator");
  engine::register_type<obj_audio_handler>("obj_audio_handler");
}

}  // namespace town
