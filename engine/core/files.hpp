#pragma once
// Reading files whose size nobody vouches for: every reader takes a limit, so that a name of a device
// or a huge file cannot exhaust memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The whole of a regular file of at most `max_bytes` into `out`, or the reason it was not read.
std::optional<std::string> read_whole_file(const std::filesystem::path& file, std::uintmax_t max_bytes,
                                           std::string& out);

// At most `max_bytes` of a file; empty when it cannot be opened (files under /proc report no size,
// so the text is read, not sized).
std::string read_text_file(const std::filesystem::path& file, std::size_t max_bytes = 1u << 20);

}  // namespace engine
