#pragma once
// JSON as every reader of outside files sees it, and the numbers it may hold.
#include "engine/core/json_fwd.hpp"

#include <nlohmann/json.hpp>

namespace engine {

// A JSON number as a finite float: 1e39 would become infinity and spread through every sum it enters.
FieldError read_finite_float(float& v, const Json& j);
FieldError read_floats(float* out, int n, const Json& j);

}  // namespace engine
