/*
 * Hands out type slot numbers from 0 upward, one per call.
 */
#include "engine/scene/service.hpp"

#include <atomic>

namespace engine::detail {

std::size_t next_type_slot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

}  // namespace engine::detail
