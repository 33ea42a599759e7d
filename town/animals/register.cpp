/*
 * Registers the animal and cart components with the engine, each under a string equal to its class
 * name, which is what a scene's "type" entry has to match.
 */
#include "town/animals/register.hpp"

#include "town/animals/carts.hpp"
#include "town/animals/controle_animal.hpp"
#include "town/animals/vol_mouette.hpp"

namespace town {

void register_animals_types() {
  engine::register_type<controle_animal>("controle_animal");
  engine::register_type<vol_mouette>("vol_mouette");
  engine::register_type<cart_creator>("cart_creator");
  engine::register_type<attach_cart_to_moving_GO>("attach_cart_to_moving_GO");
  engine::register_type<cart_puller>("cart_puller");
  engine::register_type<movahed>("movahed");
}

}  // namespace town
