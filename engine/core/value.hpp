#pragma once
// The one argument a message, a bound action or a clip event carries.
#include "engine/core/handles.hpp"

#include <string>
#include <variant>

namespace engine {

// An audio clip named by the scene; the audio service resolves the name.
struct AudioClipRef {
  std::string name;
  bool operator==(const AudioClipRef&) const = default;
};

using Value = std::variant<std::monostate, bool, int, float, std::string, ObjectRef, AudioClipRef>;

std::string describe_value(const Value& v);

}  // namespace engine
