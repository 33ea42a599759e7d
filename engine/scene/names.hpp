#pragma once
// Message, task and operation names are interned once so that delivery compares integers.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using NameId = std::uint32_t;

NameId intern(std::string_view name);
// Returns the id of an already interned name, or no_name.
NameId find_name(std::string_view name);
const std::string& name_of(NameId id);

inline constexpr NameId no_name = 0xffffffffu;

}  // namespace engine
