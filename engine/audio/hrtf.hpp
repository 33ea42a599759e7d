#pragma once
// Head-related filtering of positional sound for headphones, an engine setting: `automatic` leaves
// it to the device, which filters when it knows headphones are the output.
#include <array>
#include <string_view>

namespace engine {

enum class HrtfMode { automatic, on, off };
constexpr std::array<std::string_view, 3> enum_names(HrtfMode) { return {"auto", "on", "off"}; }

}  // namespace engine
