/*
 * Synthesises six short sounds from filtered noise and sine or saw waves, then scales each to a
 * common peak and hands it to write_sound. The generators share one random engine with a fixed
 * seed, so their order and the number of draws each makes decide what the later ones sound like.
 * Beds of continuous noise pass through loopable to hide the seam; the others begin and end at or
 * near silence.
 */
#include "sounds.hpp"

#include "sound_file.hpp"

#include <algorithm>
#include <cmath>
#include <random>

namespace content_gen {
namespace {

constexpr int rate = sample_rate;
constexpr float pi = 3.14159265f;

// Makes the end flow into the start: the last `fade` samples are blended over the first ones.
Samples loopable(Samples s, std::size_t fade) {
  // `s` must be longer than `fade`, or this wraps around. At i = 0 the result is s[n], the sample
  // that followed s[n - 1], so the jump from the new end to the start is seamless; by the end of
  // the fade the original start has taken over.
  const std::size_t n = s.size() - fade;
  for (std::size_t i = 0; i < fade; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(fade);
    s[i] = s[i] * k + s[n + i] * (1.0f - k);
  }
  s.resize(n);
  return s;
}

void normalise(Samples& s, float peak) {
  // The small floor keeps silence from dividing by zero.
  float m = 1e-6f;
  for (float v : s) m = std::max(m, std::abs(v));
  for (float& v : s) v *= peak / m;
}

// One-pole low-pass noise: `k` near 0 is dark, near 1 bright.
Samples noise(std::mt19937& rng, std::size_t n, float k) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  Samples s(n);
  float y = 0.0f;
  // Each value is a mix of the last one and a fresh draw, so it stays within -1 to 1.
  for (float& v : s) v = y += (u(rng) - y) * k;
  return s;
}

Samples sea_surf(std::mt19937& rng) {
  const std::size_t n = rate * 4, fade = rate / 2;
  Samples s = noise(rng, n + fade, 0.08f);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / rate;
    // The swell lasts 4 seconds, the same as the finished loop, so its level matches across the
    // blended ends. It runs from 0.35 up to 1.
    s[i] *= 0.35f + 0.65f * std::pow(0.5f + 0.5f * std::sin(2.0f * pi * t / 4.0f), 2.0f);
  }
  return loopable(std::move(s), fade);
}

Samples gulls(std::mt19937& rng) {
  Samples s(rate * 3, 0.0f);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int call = 0; call < 4; ++call) {
    const auto start = static_cast<std::size_t>((0.2f + 0.65f * call) * rate);
    const float base = 1400.0f + 500.0f * u(rng);
    const std::size_t len = rate * 35 / 100;
    float phase = 0.0f;
    for (std::size_t i = 0; i < len && start + i < s.size(); ++i) {
      const float x = static_cast<float>(i) / static_cast<float>(len);
      // Summing the phase lets the pitch glide up to 1.4 times `base` and back without clicks.
      phase += 2.0f * pi * base * (1.0f + 0.4f * std::sin(pi * x)) / rate;
      s[start + i] += std::sin(phase) * std::sin(pi * x) * (0.6f + 0.4f * std::sin(3.0f * phase));
    }
  }
  return s;
}

Samples market_murmur(std::mt19937& rng) {
  const std::size_t n = rate * 4, fade = rate / 2;
  Samples s = noise(rng, n + fade, 0.25f);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // Voices: formant-like tones that rise and fall at random.
  for (int v = 0; v < 12; ++v) {
    const float f = 180.0f + 220.0f * u(rng), rate_mod = 2.0f + 4.0f * u(rng), off = u(rng) * 6.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const float t = static_cast<float>(i) / rate;
      // Clipping the slow sine at zero silences each voice for half its cycle.
      s[i] += 0.15f * std::sin(2.0f * pi * f * t) * std::max(0.0f, std::sin(rate_mod * t + off));
    }
  }
  return loopable(std::move(s), fade);
}

Samples fire_crackle(std::mt19937& rng) {
  const std::size_t n = rate * 3, fade = rate / 4;
  Samples s = noise(rng, n + fade, 0.03f);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int pop = 0; pop < 40; ++pop) {
    // The 400 sample margin leaves room for the 300 samples of a pop, even one placed last.
    const auto at = static_cast<std::size_t>(u(rng) * static_cast<float>(s.size() - 400));
    for (std::size_t i = 0; i < 300; ++i)
      s[at + i] += (u(rng) * 2.0f - 1.0f) * std::exp(-static_cast<float>(i) / 40.0f) * 2.0f;
  }
  return loopable(std::move(s), fade);
}

Samples footsteps(std::mt19937& rng) {
  Samples s(rate * 2, 0.0f);
  Samples grit = noise(rng, s.size(), 0.4f);
  for (int step = 0; step < 4; ++step) {
    // Steps fall half a second apart; each lasts an eighth, by which time exp(-5) has nearly
    // silenced it.
    const auto at = static_cast<std::size_t>(step) * s.size() / 4;
    for (std::size_t i = 0; i < rate / 8; ++i) {
      const float t = static_cast<float>(i) / rate;
      s[at + i] += (std::sin(2.0f * pi * 90.0f * t) + 0.5f * grit[at + i]) * std::exp(-t * 40.0f);
    }
  }
  return s;
}

Samples door_creak(std::mt19937& rng) {
  Samples s(rate * 2);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  float phase = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(s.size());
    // Phase counts in cycles here, not radians, so its fractional part gives the saw directly.
    phase += (220.0f + 90.0f * std::sin(2.0f * pi * x * 3.0f) + 15.0f * u(rng)) / rate;
    const float saw = 2.0f * (phase - std::floor(phase)) - 1.0f;
    s[i] = saw * std::sin(pi * x);
  }
  return s;
}

void write(Output& out, const std::filesystem::path& file, Samples s, SoundFormat format) {
  normalise(s, 0.7f);
  write_sound(out, file, s, format);
}

}  // namespace

void write_sounds(Output& out) {
  const std::filesystem::path dir = "sounds";
  // Adding a sound or a draw in the middle changes every sound after it; append new ones at the
  // end to keep the rest.
  std::mt19937 rng(2024);
  write(out, dir / "sea_surf.ogg", sea_surf(rng), SoundFormat::ogg);
  write(out, dir / "gulls.wav", gulls(rng), SoundFormat::wav);
  write(out, dir / "market_murmur.ogg", market_murmur(rng), SoundFormat::ogg);
  write(out, dir / "fire_crackle.wav", fire_crackle(rng), SoundFormat::wav);
  write(out, dir / "footsteps.wav", footsteps(rng), SoundFormat::wav);
  write(out, dir / "door_creak.wav", door_creak(rng), SoundFormat::wav);
}

}  // namespace content_gen
