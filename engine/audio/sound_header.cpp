/*
 * Checks the container of a sound file and builds a small WAV header to stand before its samples.
 * sound_header_pitfall reads the 12-byte head, lets OGG through with the view untouched, and for
 * WAV has walk_chunks note where the wanted chunks lie. It then copies the format and frame count
 * into a fresh header and points the view at the samples. The helpers that return a string give a
 * reason for refusal, empty on success.
 */
#include "engine/audio/sound_header.hpp"

#include "engine/core/log.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace engine {
namespace {

// More chunks than any sound file holds: the walk ends however the sizes are spelled.
constexpr int max_chunks = 4096;
// The longest format chunk WAV defines (the extensible format's) is 40 bytes.
constexpr std::uint64_t max_format_bytes = 64;

struct Chunk {
  std::string id;
  std::uint64_t at = 0;  // of its body
  std::uint64_t size = 0;
};

// A chunk that was not found keeps an empty id, which is how its presence is tested.
struct Walk {
  Chunk format, frames, samples;
};

bool read_chunk(const ReadAt& read_at, std::uint64_t at, bool big_endian, Chunk& chunk) {
  std::array<unsigned char, 8> b{};
  if (read_at(at, reinterpret_cast<char*>(b.data()), b.size()) != b.size()) return false;
  chunk.id.assign(reinterpret_cast<const char*>(b.data()), 4);
  chunk.at = at + 8;
  // RIFX puts the high byte first, so 00 00 00 10 is 16 there and 10 00 00 00 is 16 in RIFF. Held
  // in 64 bits, the size can be added to an offset without wrapping at 4 GiB.
  chunk.size = big_endian ? (std::uint64_t{b[4]} << 24) | (b[5] << 16) | (b[6] << 8) | b[7]
                          : (std::uint64_t{b[7]} << 24) | (b[6] << 16) | (b[5] << 8) | b[4];
  return true;
}

std::string walk_chunks(const ReadAt& read_at, std::uint64_t size, bool big_endian, Walk& w) {
  Chunk c;
  int budget = max_chunks;
  // Starts behind the 12-byte head. Fewer than 8 bytes left cannot hold a chunk header and end the
  // walk without an error.
  for (std::uint64_t at = 12; at + 8 <= size && read_chunk(read_at, at, big_endian, c);) {
    if (--budget < 0) return "it holds too many chunks";
    Chunk* kept = c.id == "fmt " ? &w.format : c.id == "fact" ? &w.frames : c.id == "data" ? &w.samples : nullptr;
    // Only the first chunk of each kind counts; later duplicates are stepped over.
    const bool first = kept && kept->id.empty();
    if (first) *kept = c;
    if (c.id == "data") {
      // Recordings cut short leave their samples' chunk longer than the file: the decoder reads what there is.
      if (first) w.samples.size = std::min(c.size, size - c.at);
      // Nothing can follow a samples chunk that reaches past the end, so the walk ends here with
      // success.
      if (c.at + c.size > size) return {};
    } else if (c.at + c.size > size) {
      return fmt::format("its \"{}\" chunk declares {} bytes, more than the file holds", printable(c.id), c.size);
    }
    // Chunk bodies are padded to an even length: one of 5 bytes at 20 puts the next header at 26.
    at = c.at + c.size + (c.size & 1);
  }
  return {};
}

void put_size(std::string& out, std::uint64_t v, bool big_endian) {
  const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xffffffffu));
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * (big_endian ? 3 - i : i))) & 0xff);
}

// Allocates the declared size and writes no pad byte, so the caller must first check that the size
// is small and even.
void put_chunk(std::string& out, const ReadAt& read_at, const Chunk& c, bool big_endian) {
  out += c.id;
  put_size(out, c.size, big_endian);
  std::string body(c.size, '\0');
  read_at(c.at, body.data(), body.size());
  out += body;
}

}  // namespace

std::string sound_header_pitfall(const ReadAt& read_at, std::uint64_t size, WavView& wav) {
  std::array<char, 12> head{};
  const std::size_t got = read_at(0, head.data(), head.size());
  const std::string_view magic(head.data(), got >= 4 ? 4 : 0);
  if (magic == "OggS") return {};
  const std::string_view form(head.data() + 8, got == head.size() ? 4 : 0);
  if ((magic != "RIFF" && magic != "RIFX") || form != "WAVE") return "not a readable WAV or OGG file";
  const bool big_endian = magic == "RIFX";
  Walk w;
  if (std::string why = walk_chunks(read_at, size, big_endian, w); !why.empty()) return why;
  if (w.format.id.empty() || w.samples.id.empty()) return "not a readable WAV or OGG file";
  if (w.format.size < 16 || w.format.size > max_format_bytes || w.format.size % 2 != 0) {
    return fmt::format("its format chunk of {} bytes is none WAV defines", w.format.size);
  }
  wav.header.assign(magic);
  wav.header += std::string(4, '\0') + "WAVE";
  put_chunk(wav.header, read_at, w.format, big_endian);
  if (w.frames.size == 4) put_chunk(wav.header, read_at, w.frames, big_endian);
  wav.header += "data";
  put_size(wav.header, w.samples.size, big_endian);
  std::string riff_size;
  // The RIFF size leaves out its own first 8 bytes: a 16-byte format, no fact chunk and 1000 bytes
  // of samples make a 44-byte header and a size of 1036. It is known only now, so it replaces the
  // four zero bytes put in at offset 4.
  put_size(riff_size, wav.header.size() - 8 + w.samples.size, big_endian);
  wav.header.replace(4, 4, riff_size);
  wav.samples_at = w.samples.at;
  wav.samples = w.samples.size;
  return {};
}

}  // namespace engine
