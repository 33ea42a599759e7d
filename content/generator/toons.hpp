#pragma once
// The demo's toon template: procedural body parts skinned to one skeleton, written as glTF, with its
// material and hair palette.
#include "output.hpp"

#include <nlohmann/json.hpp>

namespace content_gen {

void write_toons(Output& out);

// The tailor's shop of the second zone: the toon template with its builder, trigger and animator, and
// the navigation surface of the street.
nlohmann::json tailor_shop();
nlohmann::json street_navigation();

}  // namespace content_gen
