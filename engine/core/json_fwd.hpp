#pragma once
// JSON by name: a header that passes JSON values by reference, or says why one could not be read, needs
// no more, and spares its users the library itself (engine/core/json.hpp), a hundred thousand lines.
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace engine {

using Json = nlohmann::json;

// Why a value could not be read; empty when it was.
using FieldError = std::optional<std::string>;

}  // namespace engine
