#include "engine/render/particles.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>

namespace engine {
namespace {

float uniform(std::minstd_rand& r) { return static_cast<float>(r() - r.min()) / static_cast<float>(r.max() - r.min()); }

Vec3 inside_ball(std::minstd_rand& r) {
  for (;;) {
    const Vec3 p{uniform(r) * 2.0f - 1.0f, uniform(r) * 2.0f - 1.0f, uniform(r) * 2.0f - 1.0f};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
  t.field("rate", &ParticleSystem::rate)
      .field("burst", &ParticleSystem::burst)
      .field("max_particles", &ParticleSystem::max_particles)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("lifetime_variation", &ParticleSystem::lifetime_variation)
      .field("speed", &ParticleSystem::speed)
      .field("speed_variation", &ParticleSystem::speed_variation)
      .field("spread", &ParticleSystem::spread)
      .field("gravity", &ParticleSystem::gravity)
      .field("start_size", &ParticleSystem::start_size)
      .field("end_size", &ParticleSystem::end_size)
      .field("start_color", &ParticleSystem::start_color)
      .field("end_color", &ParticleSystem::end_color)
      .field("texture", &ParticleSystem::texture)
      .field("blend", &ParticleSystem::blend);
}

// Seeded by the object's slot, not from the world's source: sparks must not shift the scene's own draws.
void ParticleSystem::on_created() { random_.seed(game_object().index() * 2654435761u + 1u); }

void ParticleSystem::prepare() {
  if (prepared_) return;
  prepared_ = true;
  if (max_particles < 0 || max_particles > max_particles_per_system) {
    world().log.linef("ParticleSystem on \"{}\": max_particles {} is outside 0 to {}; {} kept", game_object().path(),
                      max_particles, max_particles_per_system, std::clamp(max_particles, 0, max_particles_per_system));
    max_particles = std::clamp(max_particles, 0, max_particles_per_system);
  }
  pool_.resize(static_cast<std::size_t>(max_particles));
  if (blend != "additive" && blend != "alpha") {
    world().log.linef("ParticleSystem on \"{}\": blend \"{}\" is neither \"additive\" nor \"alpha\"; additive kept",
                      game_object().path(), printable(blend));
  }
  alpha_blended_ = blend == "alpha";
  material_ = std::make_shared<Material>(alpha_blended_ ? "particles_alpha" : "particles");
  material_->name = "particles (" + game_object().name + ")";
  material_->set_color("_Color", Vec4{1.0f});
  if (!texture.empty()) material_->set_texture("_MainTex", TextureRef{texture, nullptr, Vec2{1.0f}, Vec2{0.0f}});
}

void ParticleSystem::on_enabled() {
  prepare();
  world().singleton<RenderRegistry>().particles.add(handle());
}

void ParticleSystem::on_disabled() { world().singleton<RenderRegistry>().particles.remove(handle()); }

void ParticleSystem::on_start() {
  if (burst > 0) emit(burst);
}

void ParticleSystem::spawn(Particle& p) {
  const SceneObject& o = game_object();
  const Vec3 direction = o.up() + inside_ball(random_) * spread;
  const float len = glm::length(direction);
  const float v = speed + (uniform(random_) - 0.5f) * speed_variation;
  p.position = o.position();
  p.velocity = len > 0.0f ? direction * (v / len) : Vec3{0.0f};
  p.age = 0.0f;
  p.lifetime = std::max(lifetime + (uniform(random_) - 0.5f) * lifetime_variation, 1e-3f);
}

void ParticleSystem::emit(int n) {
  prepare();
  const int room = static_cast<int>(pool_.size()) - live_;
  for (int i = 0; i < std::min(n, room); ++i) spawn(pool_[static_cast<std::size_t>(live_++)]);
}

// Dead particles are swapped with the last live one: the live ones stay packed at the front of the pool.
void ParticleSystem::on_late_update() {
  prepare();
  const float dt = world().time.delta_time;
  for (int i = 0; i < live_;) {
    Particle& p = pool_[static_cast<std::size_t>(i)];
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    // Speeds and gravity beyond reason throw a particle out of the float range: it is gone, not drawn at NaN.
    if (p.age >= p.lifetime || !is_finite(p.position)) {
      p = pool_[static_cast<std::size_t>(--live_)];
      continue;
    }
    ++i;
  }
  if (rate <= 0.0f) return;
  // Emissions beyond the pool are dropped anyway: a debt above it would only grow towards infinity.
  owed_ = std::min(owed_ + rate * dt, static_cast<float>(max_particles) + 1.0f);
  const int due = trunc_to_int(owed_);
  owed_ -= static_cast<float>(due);
  emit(due);
}

// Weighted sums rather than start + (end - start) × t: the difference of two large sizes may overflow.
float ParticleSystem::size_of(const Particle& p) const {
  return glm::mix(start_size, end_size, clamp01(p.age / p.lifetime));
}

Vec4 ParticleSystem::color_of(const Particle& p) const {
  return glm::mix(start_color, end_color, clamp01(p.age / p.lifetime));
}

}  // namespace engine
