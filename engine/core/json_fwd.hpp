#pragma once
// JSON by name: a header that passes JSON values by reference, or says why one could not be read, needs
// only this, and its users do not parse the library; engine/core/json.hpp has the library itself.
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace engine {

using Json = nlohmann::json;

// Why a value could not be read; empty when it was.
using FieldError = std::optional<std::string>;

}  // namespace engine
