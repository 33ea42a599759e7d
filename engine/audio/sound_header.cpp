#include "engine/audio/sound_header.hpp"

#include "engine/core/log.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace engine {
namespace {

// More chunks than any sound file holds: the walk ends however the sizes are spelled.
constexpr int max_chunks = 4096;

struct Chunk {
  std::string id;
  std::uint64_t size = 0;
};

bool read_chunk(const ReadAt& read_at, std::uint64_t at, bool big_endian, Chunk& chunk) {
  std::array<unsigned char, 8> b{};
  if (read_at(at, reinterpret_cast<char*>(b.data()), b.size()) != b.size()) return false;
  chunk.id.assign(reinterpret_cast<const char*>(b.data()), 4);
  chunk.size = big_endian ? (std::uint64_t{b[4]} << 24) | (b[5] << 16) | (b[6] << 8) | b[7]
                          : (std::uint64_t{b[7]} << 24) | (b[6] << 16) | (b[5] << 8) | b[4];
  return true;
}

bool decoded(const std::string& id) { return id == "fmt " || id == "data" || id == "fact"; }

std::string chunks_pitfall(const ReadAt& read_at, std::uint64_t size, bool big_endian, std::vector<std::uint64_t>& hidden) {
  Chunk c;
  int budget = max_chunks;
  for (std::uint64_t at = 12; at + 8 <= size && read_chunk(read_at, at, big_endian, c);) {
    if (--budget < 0) return "it holds too many chunks";
    if (at + 8 + c.size > size) {
      // Recordings cut short leave their samples' chunk longer than the file: the decoder reads what there is.
      if (c.id == "data") return {};
      return fmt::format("its \"{}\" chunk declares {} bytes, more than the file holds", printable(c.id), c.size);
    }
    if (!decoded(c.id)) hidden.push_back(at);
    at += 8 + c.size + (c.size & 1);
  }
  return {};
}

}  // namespace

std::string sound_header_pitfall(const ReadAt& read_at, std::uint64_t size, std::vector<std::uint64_t>& hidden) {
  std::array<char, 12> head{};
  const std::size_t got = read_at(0, head.data(), head.size());
  const std::string_view magic(head.data(), got >= 4 ? 4 : 0);
  if (magic == "OggS") return {};
  const std::string_view form(head.data() + 8, got == head.size() ? 4 : 0);
  if ((magic != "RIFF" && magic != "RIFX") || form != "WAVE") return "not a readable WAV or OGG file";
  return chunks_pitfall(read_at, size, magic == "RIFX", hidden);
}

}  // namespace engine
