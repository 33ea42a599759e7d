/*
 * Feeds sound files with odd headers, sizes and chunks to the clip loader and checks that each
 * gives either a clip or one exact reason. Headers are written byte by byte here, tones come from
 * the shared content folder, and the last test reads prepared files from the test data. Some tests
 * go through the clip store, which logs the reason once per name; others call the loader directly,
 * from a file and from memory, and compare the two results.
 */
#include "audio_fixture.hpp"

#include "engine/core/log.hpp"

#include <fstream>

namespace audio_test {
namespace {

namespace fs = std::filesystem;

// Writes the lowest `bytes` bytes of `v`, low byte first as WAV wants; whatever lies above them is
// dropped.
void put(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A 16-bit PCM WAV header declaring `declared_bytes` of samples, extended with zeros to `file_bytes`;
// the extension is sparse, so a file of gigabytes costs no disk.
void write_wav(const fs::path& path, std::uint32_t rate, std::uint32_t channels, std::uint32_t declared_bytes,
               std::uintmax_t file_bytes) {
  {
    // The inner block closes the stream, so the header is on disk before the file is resized.
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: of the 44 header bytes 36 remain, plus the
    // samples.
    put(out, declared_bytes + 36, 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, channels, 2);
    put(out, rate, 4);
    // Bytes per second, and below it bytes per frame, both with 2 bytes for each sample of each
    // channel.
    put(out, rate * channels * 2, 4);
    put(out, channels * 2, 2);
    put(out, 16, 2);
    out.write("data", 4);
    put(out, declared_bytes, 4);
  }
  // The header takes 44 bytes, so a `file_bytes` of 4044 leaves 4000 bytes of zero samples,
  // whatever the header declares.
  fs::resize_file(path, file_bytes);
}

// `declared_bytes` and `file_bytes` are separate so that a header can promise more than its file
// holds.
struct HeaderCase {
  const char* name;
  std::uint32_t rate;
  std::uint32_t channels;
  std::uint32_t declared_bytes;
  std::uintmax_t file_bytes;
  const char* why;          // the reason in the one line, or nullptr when the clip loads
  std::int64_t frames = 0;  // of a clip that loads
};

// The shift has to be unsigned: 3 GiB is above the largest signed 32-bit value, but it still fits
// in 32 unsigned bits, even with the header's 44 bytes added.
constexpr std::uint32_t gib3 = 3u << 30;

class HostileClipHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HostileClipHeaders, AreRefusedWithOneLineBeforeTheirSamplesAreRead) {
  const HeaderCase& c = GetParam();
  ContentFolder content;
  write_wav(content.root() / "sounds/hostile.wav", c.rate, c.channels, c.declared_bytes, c.file_bytes);
  engine::Log log;
  log.set_stderr(false);
  log.set_capture(true);
  engine::AudioClips clips;
  clips.set_root(content.root());
  auto clip = clips.get("hostile", log);
  clips.get("hostile", log);  // asked again: no second line
  if (!c.why) {
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frames, c.frames);
    // One sample per frame, so stereo input has been mixed down here as well.
    EXPECT_EQ(clip->samples.size(), static_cast<std::size_t>(c.frames));
    EXPECT_TRUE(log.captured().empty());
  } else {
    EXPECT_EQ(clip, nullptr);
    EXPECT_EQ(log.captured(), std::vector<std::string>{std::string("audio clip \"hostile\" not loaded: ") + c.why});
  }
}

// At 400 MHz the 3 GiB last only about 4 s, so the rate alone refuses them; at 44100 Hz they are
// 1610612736 frames, or 36522 s. A header that promises 3 GiB over 4000 bytes loads with the 2000
// frames really there. The plain stereo file has 4 bytes per frame and so 1000 frames.
INSTANTIATE_TEST_SUITE_P(
    Wav, HostileClipHeaders,
    ::testing::Values(HeaderCase{"rate_400_MHz_over_a_sparse_3_GiB", 400'000'000, 1, gib3, gib3 + 44,
                                 "its sample rate of 400000000 Hz is above the limit of 192000 Hz"},
                      HeaderCase{"rate_400_MHz_small", 400'000'000, 1, 4000, 4044,
                                 "its sample rate of 400000000 Hz is above the limit of 192000 Hz"},
                      HeaderCase{"sparse_3_GiB_at_44100", 44100, 1, gib3, gib3 + 44,
                                 "it lasts 36522 s, longer than the limit of 3600 s"},
                      HeaderCase{"declares_3_GiB_holds_4000_bytes", 44100, 1, gib3, 4044, nullptr, 2000},
                      HeaderCase{"no_channels", 22050, 0, 4000, 4044, "not a readable WAV or OGG file"},
                      HeaderCase{"hundred_channels", 22050, 100, 4000, 4044, "it has 100 channels, more than 8"},
                      HeaderCase{"rate_0", 0, 1, 4000, 4044, "not a readable WAV or OGG file"},
                      HeaderCase{"plain", 22050, 2, 4000, 4044, nullptr, 1000}),
    [](const ::testing::TestParamInfo<HeaderCase>& i) { return std::string(i.param.name); });

// A case with `why` set must be refused; for the others `streamed` tells whether the clip is left
// in its file or decoded whole.
struct LimitCase {
  const char* name;
  const char* clip;
  engine::ClipLimits limits;
  const char* why;  // nullptr: loads
  bool streamed = false;
};

// The limits are inclusive: a 1 s tone at 22050 Hz loads when both bounds are exactly that.
// Passing `stream_longer_than` does not refuse a clip, it only changes how it is held.
TEST(ClipLimitSettings, BoundLengthRateAndWhatIsDecodedWhole) {
  const LimitCase cases[] = {
      {"ogg longer than the bound", "tone_2s", {.max_length = 1.5f}, "it lasts 2 s, longer than the limit of 1.5 s"},
      {"wav above the rate bound",
       "tone_1s",
       {.max_sample_rate = 16000},
       "its sample rate of 22050 Hz is above the limit of 16000 Hz"},
      {"at the bounds", "tone_1s", {.max_length = 1.0f, .max_sample_rate = 22050}, nullptr},
      {"long enough to stream", "tone_2s", {.stream_longer_than = 1.0f}, nullptr, true},
      {"defaults", "long", {}, nullptr, true},
  };
  ContentFolder content;
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Log log;
    log.set_stderr(false);
    log.set_capture(true);
    engine::AudioClips clips;
    clips.set_root(content.root());
    // The limits are set before the first get(), which is the call that opens and judges the file.
    clips.limits = c.limits;
    auto clip = clips.get(c.clip, log);
    if (c.why) {
      EXPECT_EQ(clip, nullptr);
      EXPECT_EQ(log.captured(),
                std::vector<std::string>{std::string("audio clip \"") + c.clip + "\" not loaded: " + c.why});
    } else {
      ASSERT_NE(clip, nullptr);
      EXPECT_EQ(clip->streamed, c.streamed);
      // Streamed clips hold no samples and decoded ones must hold some, so one comparison covers
      // both.
      EXPECT_EQ(clip->samples.empty(), c.streamed);
    }
  }
}

// Reads through the stream buffer, which skips no whitespace, so the bytes arrive exactly as
// stored. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ClipReaderInMemory, DecodesAsTheFileDoes) {
  ContentFolder content;
  for (const char* file : {"sounds/tone_1s.wav", "sounds/tone_2s.ogg", "sounds/stereo.wav"}) {
    SCOPED_TRACE(file);
    const std::vector<std::uint8_t> bytes = bytes_of(content.root() / file);
    engine::ClipReader from_file(content.root() / file);
    // `bytes` is declared before the reader and so outlives it.
    engine::ClipReader from_memory(bytes);
    engine::AudioClip a, b;
    // load_clip returns the reason for refusing, and an empty string means that the clip was
    // filled in.
    ASSERT_EQ(engine::load_clip(from_file, {}, a), "");
    ASSERT_EQ(engine::load_clip(from_memory, {}, b), "");
    EXPECT_EQ(a.sample_rate, b.sample_rate);
    EXPECT_EQ(a.frames, b.frames);
    // The samples are compared exactly, without a tolerance, since both readers decode the same
    // bytes.
    EXPECT_EQ(a.samples, b.samples);
  }
  const std::vector<std::uint8_t> junk = bytes_of(content.root() / "sounds/broken.wav");
  engine::ClipReader broken(junk);
  engine::AudioClip c;
  EXPECT_EQ(engine::load_clip(broken, {}, c), "not a readable WAV or OGG file");
}

// Files on which the decoder used to loop for ever, from the file and from memory: the first two have a chunk
// besides the samples that declares more than the file holds; the third its samples cut short, past which a
// read in memory has to find nothing, as in a file; the last two list chunks the decoder's metadata reader
// never leaves; the decoder now sees a header of our making, without them.
TEST(HostileChunks, EndInARefusalOrAClipFromTheFileAndFromMemory) {
  // These files are kept with the tests rather than generated; the build supplies the folder as a
  // macro.
  const fs::path data = fs::path(TOWN_TEST_DATA_DIR) / "sounds";
  const struct {
    const char* file;
    const char* why;  // nullptr: loads
  } cases[] = {
      {"list_past_the_end.wav", "its \"LIST\" chunk declares 4294901760 bytes, more than the file holds"},
      {"chunk_past_the_end.wav", "its \"INFO\" chunk declares 539716966 bytes, more than the file holds"},
      {"samples_cut_short.wav", nullptr},
      {"lists_of_lists.wav", "not a readable WAV or OGG file"},
      {"list_before_the_format.wav", "not a readable WAV or OGG file"},
      {"odd_format.wav", "not a readable WAV or OGG file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> bytes = bytes_of(data / c.file);
    engine::ClipReader from_file(data / c.file);
    engine::ClipReader from_memory(bytes);
    engine::AudioClip a, b;
    EXPECT_EQ(engine::load_clip(from_file, {}, a), c.why ? c.why : "");
    EXPECT_EQ(engine::load_clip(from_memory, {}, b), c.why ? c.why : "");
    // For the clip that is cut short this also checks that both readers stop at the same sample.
    EXPECT_EQ(a.samples, b.samples);
  }
}

}  // namespace
}  // namespace audio_test
