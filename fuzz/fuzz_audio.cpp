// WAV and OGG bytes through the clip decoder, in memory: the header checks, the whole decode of a
// short clip and, for a streamed one, the reads a playing voice makes.
#include "engine/audio/clip.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// libsndfile leaves the vorbis_info of an OGG file whose Vorbis headers it rejects; not ours to free,
// and once per clip name in the player, which remembers the names it could not load.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbis.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ClipReader reader(std::span<const std::uint8_t>(data, size));
  engine::AudioClip clip;
  if (!engine::load_clip(reader, {}, clip).empty() || !clip.streamed) return 0;
  std::vector<std::int16_t> chunk;
  while (reader.read(chunk, 8192) > 0) {
  }
  reader.rewind();
  reader.read(chunk, 8192);
  return 0;
}
