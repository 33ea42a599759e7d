#pragma once
// The harbour's animals: hens wandering in a fenced yard, gulls circling over the water and crying,
// and a horse pulling a two-wheeled cart round the west end of the quay. Articulated box figures for the birds,
// the horse's skinned model (figures.hpp), their clips (content/anim), the gulls' cries (content/sounds) and the
// zone's groups of objects.
#include "output.hpp"
#include "zone_file.hpp"

namespace content_gen {

void write_animal_assets(Output& out);
void put_animals(ZoneFile& harbour);

}  // namespace content_gen
