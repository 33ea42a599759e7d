/*
 * Makes the scene's sources audible through OpenAL, or renders them into memory through a loopback
 * device. The Device owns the context and the buffers of decoded clips, which voices share; a
 * Voice owns the OpenAL sources and the file stream that belong to one AudioSource. Each frame
 * output() places the listener and then brings each voice in line with its source: a new play
 * serial restarts it, streams get their used buffers refilled, and one-shots are matched by id.
 * Voices make OpenAL calls when destroyed, so they have to go before the Device.
 */
#include "engine/audio/openal/output.hpp"

#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace engine {
namespace {

constexpr std::size_t stream_frames = 8192;
// Three buffers of 8192 frames hold about 0.51 s at 48000 Hz and normal pitch; a longer gap
// between frames drains the queue.
constexpr int stream_buffer_count = 3;

// OpenAL Soft picks its backends once per process, so the default device is tried in a child
// process first; a failure there leaves room to ask for the null output instead.
bool default_device_opens() {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    // Keeps the messages of a failing backend in the child off the user's terminal.
    if (null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    // _exit skips the exit handlers and the flushing of stdio buffers, which the child has as
    // copies of the parent's.
    _exit(alcOpenDevice(nullptr) ? 0 : 1);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // A child killed by a signal while opening the device counts as a failure too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ALCint hrtf_attribute(HrtfMode mode) {
  return mode == HrtfMode::on ? ALC_TRUE : mode == HrtfMode::off ? ALC_FALSE : ALC_DONT_CARE_SOFT;
}

}  // namespace

struct OpenAlAudio::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  // Keyed by address; the shared_ptr beside the buffer keeps the clip alive, so the address cannot
  // come to mean another clip.
  std::unordered_map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, ALuint>> buffers;

  ALuint buffer_of(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) return it->second.second;
    ALuint b = 0;
    alGenBuffers(1, &b);
    // The size is in bytes, two per sample. A streamed clip has no samples here, so callers must
    // keep those away.
    alBufferData(b, AL_FORMAT_MONO16, clip->samples.data(), static_cast<ALsizei>(clip->samples.size() * 2),
                 clip->sample_rate);
    buffers.emplace(clip.get(), std::pair{clip, b});
    return b;
  }
  int loopback_rate = 0;  // 0 for a device that plays
  // What a context is made with and a reset asks for: a loopback device needs its format each time.
  std::vector<ALCint> attributes(HrtfMode hrtf) const {
    std::vector<ALCint> a;
    if (loopback_rate > 0) {
      a = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
           ALC_FLOAT_SOFT,           ALC_FREQUENCY,   loopback_rate};
    }
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) a.insert(a.end(), {ALC_HRTF_SOFT, hrtf_attribute(hrtf)});
    // The list is made of key and value pairs, and OpenAL reads it up to this zero.
    a.push_back(0);
    return a;
  }
  bool reset(HrtfMode hrtf) {
    // An extension function, looked up at run time; where it is absent the reset reports false.
    auto reset_device = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device, "alcResetDeviceSOFT"));
    return reset_device && reset_device(device, attributes(hrtf).data());
  }
  // Why a device asked for HRTF does not use it, from its own report.
  const char* hrtf_refusal() const {
    // Preset so that a query that writes nothing is reported as turned off. A nullptr result means
    // that HRTF is in use.
    ALCint status = ALC_HRTF_DISABLED_SOFT;
    alcGetIntegerv(device, ALC_HRTF_STATUS_SOFT, 1, &status);
    switch (status) {
      case ALC_HRTF_ENABLED_SOFT:
      case ALC_HRTF_REQUIRED_SOFT:
      case ALC_HRTF_HEADPHONES_DETECTED_SOFT: return nullptr;
      case ALC_HRTF_DENIED_SOFT: return "the OpenAL configuration denies it";
      case ALC_HRTF_UNSUPPORTED_FORMAT_SOFT: return "no HRTF data fits the output's channels and sample rate";
      default: return "the device turned it off";
    }
  }
  bool start(HrtfMode hrtf) {
    if (!device) return false;
    context = alcCreateContext(device, attributes(hrtf).data());
    if (!context) return false;
    alcMakeContextCurrent(context);
    // Lets place() choose the distance model per source; otherwise one model would hold for the
    // whole context. It acts on the current context, hence after the call above.
    alEnable(AL_SOURCE_DISTANCE_MODEL);
    return true;
  }
  ~Device() {
    // Buffers are deleted while the context is still current; then the context goes, and the
    // device last.
    for (auto& [clip, entry] : buffers) alDeleteBuffers(1, &entry.second);
    if (context) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }
};

struct OpenAlAudio::Voice {
  ALuint source = 0;
  // Zero equals the serial of a source not yet played, so a fresh voice stays idle until the first
  // play().
  std::uint64_t serial = 0;
  std::shared_ptr<const AudioClip> clip;
  std::unique_ptr<ClipReader> stream;
  std::array<ALuint, stream_buffer_count> stream_buffers{};
  bool has_stream_buffers = false;
  std::vector<std::int16_t> scratch;
  struct Shot {
    ALuint source = 0;
    std::uint64_t id = 0;
  };
  std::vector<Shot> shots;

  Voice() { alGenSources(1, &source); }
  ~Voice() {
    alSourceStop(source);
    // Detaches the buffers, as OpenAL refuses to delete one that a source still uses.
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    if (has_stream_buffers) alDeleteBuffers(stream_buffer_count, stream_buffers.data());
    // One-shot buffers belong to the Device, so just the sources are deleted here.
    for (const Shot& s : shots) {
      alSourceStop(s.source);
      alDeleteSources(1, &s.source);
    }
  }
  // Fills one streaming buffer from the file; false at its end when the voice does not loop.
  bool refill(ALuint buffer, bool loop) {
    std::size_t n = stream->read(scratch, stream_frames);
    // At the end of the file a looping voice reads on from its start. A file of 20000 frames gives
    // buffers of 8192, 8192 and 3616 frames, then 8192 again; if nothing comes even after the
    // rewind, the buffer stays unqueued.
    if (n == 0 && loop) {
      stream->rewind();
      n = stream->read(scratch, stream_frames);
    }
    if (n == 0) return false;
    // Sized by n, since scratch is kept at stream_frames even after a short read.
    alBufferData(buffer, AL_FORMAT_MONO16, scratch.data(), static_cast<ALsizei>(n * 2), clip->sample_rate);
    alSourceQueueBuffers(source, 1, &buffer);
    return true;
  }
};

OpenAlAudio::OpenAlAudio(Log& log, HrtfMode hrtf_mode) : device_(std::make_unique<Device>()) {
  // Both are set alike so that the first output() does not reset the device.
  hrtf = applied_hrtf_ = hrtf_mode;
  // A driver choice already in the environment is kept and no probe is made. The variable must be
  // set before this process opens its first device.
  if (!std::getenv("ALSOFT_DRIVERS") && !default_device_opens()) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    log.line("audio: no sound card; playing to OpenAL's null output");
  }
  device_->device = alcOpenDevice(nullptr);
  if (!device_->start(hrtf)) {
    log.line("audio: no OpenAL device could be opened; sounds stay silent");
  } else if (const char* why = hrtf == HrtfMode::on ? device_->hrtf_refusal() : nullptr) {
    log.linef("audio: HRTF asked for but not used: {}", why);
  }
}

OpenAlAudio::OpenAlAudio(Loopback loopback) : device_(std::make_unique<Device>()) {
  hrtf = applied_hrtf_ = loopback.hrtf;
  auto open_loopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  device_->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  // Without these functions no context is made, and is_open() stays false.
  if (!open_loopback || !device_->render) return;
  device_->device = open_loopback(nullptr);
  // Set before start(), whose attributes() adds the loopback format when the rate is above zero.
  device_->loopback_rate = loopback.sample_rate;
  device_->start(hrtf);
}

// Has to happen while the context exists, and frees the shared buffers for deletion by the Device.
OpenAlAudio::~OpenAlAudio() { voices_.clear(); }

bool OpenAlAudio::is_open() const { return device_->context != nullptr; }

bool OpenAlAudio::hrtf_active() const {
  ALCint on = ALC_FALSE;
  if (is_open()) alcGetIntegerv(device_->device, ALC_HRTF_SOFT, 1, &on);
  return on == ALC_TRUE;
}

void OpenAlAudio::apply_hrtf(World& world) {
  // Recorded before the attempt, so a failed reset is logged once and not tried again each frame.
  applied_hrtf_ = hrtf;
  if (!device_->reset(hrtf)) {
    world.log.line("audio: the device could not be reset to change HRTF");
  } else if (const char* why = hrtf == HrtfMode::on ? device_->hrtf_refusal() : nullptr) {
    world.log.linef("audio: HRTF asked for but not used: {}", why);
  }
}

void OpenAlAudio::render_samples(std::span<float> out) {
  if (!is_open() || !device_->render) return;
  // The output is stereo, two floats per frame: a span of 960 floats asks for 480 frames.
  device_->render(device_->device, out.data(), static_cast<ALCsizei>(out.size() / 2));
}

void OpenAlAudio::release(const AudioSource& source) { voices_.erase(source.handle()); }

void OpenAlAudio::place_listener(World& world) {
  Camera* cam = Camera::main_camera(world);
  // Without a camera the listener stays where it last was.
  if (!cam) return;
  const SceneObject& o = cam->game_object();
  listener_ = o.position();
  const Vec3 f = o.forward();
  const Vec3 u = o.up();
  // OpenAL expects the forward vector first, then up.
  const ALfloat orientation[] = {f.x, f.y, f.z, u.x, u.y, u.z};
  alListener3f(AL_POSITION, listener_.x, listener_.y, listener_.z);
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudio::output(World& world) {
  if (!is_open()) return;
  if (hrtf != applied_hrtf_) apply_hrtf(world);
  // Comes before the sources, because place() measures from listener_.
  place_listener(world);
  alListenerf(AL_GAIN, gain());
  for (const ComponentHandle& h : sources()) {
    auto* s = static_cast<AudioSource*>(h.get());
    if (!s) continue;
    auto& voice = voices_[h];
    if (!voice) voice = std::make_unique<Voice>();
    follow(*s, *voice);
    follow_one_shots(*s, *voice);
  }
}

void OpenAlAudio::place(const AudioSource& s, ALuint src, float gain) {
  // OpenAL rejects a negative gain and a pitch of zero or less, so both are held in range.
  alSourcef(src, AL_GAIN, std::max(gain, 0.0f));
  alSourcef(src, AL_PITCH, std::max(s.pitch, 0.01f));
  alSourcef(src, AL_REFERENCE_DISTANCE, s.min_distance);
  alSourcef(src, AL_MAX_DISTANCE, s.max_distance);
  // In both models the gain no longer rises once nearer than min_distance. With a min_distance of
  // 1, the inverse model gives a quarter of the gain at distance 4.
  alSourcei(src, AL_DISTANCE_MODEL,
            s.rolloff == Rolloff::linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
  // The blend slides the heard place from the listener's ears to the object.
  const Vec3 p = listener_ + (s.game_object().position() - listener_) * std::clamp(s.spatial_blend, 0.0f, 1.0f);
  // With the listener at x = 0 and the object at x = 10, a blend of 0.5 is heard from x = 5, so
  // distance fades it less as well.
  alSource3f(src, AL_POSITION, p.x, p.y, p.z);
}

void OpenAlAudio::follow(const AudioSource& s, Voice& v) {
  place(s, v.source, s.volume);
  if (v.serial != s.play_serial()) restart(s, v);
  // Read after restart(), which may have opened or dropped the stream.
  const bool streamed = v.stream != nullptr;
  // OpenAL's own looping would repeat the queued buffers of a stream; there refill() loops by
  // rewinding the file.
  alSourcei(v.source, AL_LOOPING, s.loop && !streamed ? AL_TRUE : AL_FALSE);
  ALint state = 0;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  if (!s.playing()) {
    // Scene time decides when a sound ends, so a voice still sounding is cut here.
    if (state == AL_PLAYING) alSourceStop(v.source);
    return;
  }
  if (!streamed) return;
  ALint processed = 0;
  alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) {
    ALuint b = 0;
    alSourceUnqueueBuffers(v.source, 1, &b);
    // At the end of a file that does not loop the buffer is not queued again, and the queue runs
    // empty.
    v.refill(b, s.loop);
  }
  ALint queued = 0;
  alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
  // A frame late enough to drain the queue stops the source; it resumes with the refilled buffers.
  if (state != AL_PLAYING && queued > 0) alSourcePlay(v.source);
}

void OpenAlAudio::restart(const AudioSource& s, Voice& v) {
  v.serial = s.play_serial();
  alSourceStop(v.source);
  // Allowed once the source is stopped; it also releases all queued buffers, so the streaming ones
  // can be filled anew.
  alSourcei(v.source, AL_BUFFER, 0);
  v.stream.reset();
  v.clip = s.current_clip();
  // A play() whose clip is missing ends here, with the earlier sound already silenced.
  if (!v.clip || !s.playing()) return;
  if (v.clip->streamed) {
    if (!v.has_stream_buffers) alGenBuffers(stream_buffer_count, v.stream_buffers.data());
    v.has_stream_buffers = true;
    v.stream = std::make_unique<ClipReader>(v.clip->path);
    for (ALuint b : v.stream_buffers) {
      // A short file may need fewer than the three buffers; the others stay unqueued.
      if (!v.refill(b, s.loop)) break;
    }
  } else {
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(device_->buffer_of(v.clip)));
  }
  alSourcePlay(v.source);
}

void OpenAlAudio::follow_one_shots(const AudioSource& s, Voice& v) {
  const auto& shots = s.one_shots();
  // First drops the sources of one-shots that the AudioSource no longer lists, then starts the new
  // ones below.
  std::erase_if(v.shots, [&](const Voice::Shot& shot) {
    const bool live = std::any_of(shots.begin(), shots.end(), [&](const auto& o) { return o.id == shot.id; });
    if (!live) {
      alSourceStop(shot.source);
      alDeleteSources(1, &shot.source);
    }
    return !live;
  });
  for (const AudioSource::OneShot& o : shots) {
    auto it = std::find_if(v.shots.begin(), v.shots.end(), [&](const Voice::Shot& shot) { return shot.id == o.id; });
    if (it == v.shots.end()) {
      // A streamed clip has no whole buffer to share; one-shot sounds are short.
      if (o.clip->streamed) continue;
      Voice::Shot shot{0, o.id};
      alGenSources(1, &shot.source);
      alSourcei(shot.source, AL_BUFFER, static_cast<ALint>(device_->buffer_of(o.clip)));
      // Placed before it starts, so its first samples already have the right gain and position.
      place(s, shot.source, s.volume * o.volume);
      alSourcePlay(shot.source);
      v.shots.push_back(shot);
    } else {
      // Placed again each frame, so a running one-shot follows its object and the source's volume:
      // 0.5 with a scale of 0.5 gives 0.25.
      place(s, it->source, s.volume * o.volume);
    }
  }
}

}  // namespace engine
