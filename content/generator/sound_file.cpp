#include "sound_file.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace content_gen {
namespace {

// What libsndfile writes, kept in memory: the file itself is written by the output, as every other one.
struct Memory {
  std::vector<std::uint8_t> bytes;
  sf_count_t at = 0;
};

Memory& memory(void* m) { return *static_cast<Memory*>(m); }

SF_VIRTUAL_IO memory_io() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* m) { return static_cast<sf_count_t>(memory(m).bytes.size()); };
  io.seek = [](sf_count_t offset, int whence, void* m) {
    const sf_count_t base = whence == SEEK_CUR   ? memory(m).at
                            : whence == SEEK_END ? static_cast<sf_count_t>(memory(m).bytes.size())
                                                 : 0;
    return memory(m).at = std::max<sf_count_t>(0, base + offset);
  };
  io.read = [](void* to, sf_count_t count, void* m) {
    Memory& mem = memory(m);
    const sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(mem.bytes.size()) - mem.at, 0, count);
    if (n > 0) std::memcpy(to, mem.bytes.data() + mem.at, static_cast<std::size_t>(n));
    mem.at += n;
    return n;
  };
  io.write = [](const void* from, sf_count_t count, void* m) {
    Memory& mem = memory(m);
    if (mem.at + count > static_cast<sf_count_t>(mem.bytes.size()))
      mem.bytes.resize(static_cast<std::size_t>(mem.at + count));
    std::memcpy(mem.bytes.data() + mem.at, from, static_cast<std::size_t>(count));
    mem.at += count;
    return count;
  };
  io.tell = [](void* m) { return memory(m).at; };
  return io;
}

// The checksum of an Ogg page: CRC-32 of polynomial 0x04c11db7, most significant bit first, from zero.
std::uint32_t ogg_crc(const std::uint8_t* page, std::size_t size) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= static_cast<std::uint32_t>(page[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

void put_le32(std::uint8_t* at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// libsndfile numbers each Ogg stream from the clock: every page is given one fixed serial number instead, and its
// checksum made again, so that the file is the same on every run.
void fix_ogg_serial(std::vector<std::uint8_t>& ogg) {
  constexpr std::uint32_t serial = 0x746f776e;  // "town"
  constexpr std::size_t header = 27;
  std::size_t at = 0;
  while (at + header <= ogg.size() && std::memcmp(&ogg[at], "OggS", 4) == 0) {
    const std::size_t segments = ogg[at + 26];
    if (at + header + segments > ogg.size()) return;
    std::size_t size = header + segments;
    for (std::size_t i = 0; i < segments; ++i) size += ogg[at + header + i];
    if (at + size > ogg.size()) return;
    put_le32(&ogg[at + 14], serial);
    put_le32(&ogg[at + 22], 0);
    put_le32(&ogg[at + 22], ogg_crc(&ogg[at], size));
    at += size;
  }
}

}  // namespace

void write_sound(Output& out, const std::filesystem::path& file, const Samples& samples, SoundFormat format) {
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = 1;
  info.format = format == SoundFormat::ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SF_VIRTUAL_IO io = memory_io();
  Memory sound;
  SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &sound);
  if (!f) return out.fail(file, sf_strerror(nullptr));
  const auto frames = static_cast<sf_count_t>(samples.size());
  const bool written = sf_writef_float(f, samples.data(), frames) == frames;
  const std::string error = sf_strerror(f);
  if (sf_close(f) != 0 || !written) return out.fail(file, error);
  if (format == SoundFormat::ogg) fix_ogg_serial(sound.bytes);
  out.bytes(file, sound.bytes);
}

}  // namespace content_gen
