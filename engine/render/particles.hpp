#pragma once
// Particles of our own rather than the library's particle nodes: the simulation has to run, and be counted, in
// headless worlds where no scene graph is traversed, and the player must show exactly the particles the model
// holds. The model keeps a fixed pool per system, sized once, so emitting and ageing allocate nothing; the OSG
// backend draws the live ones as camera-facing quads (osg_particles.cpp).
#include "engine/core/math.hpp"
#include "engine/render/render_model.hpp"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace engine {

struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
};

// The most particles one system holds: a scene value above it is brought down with one log line.
inline constexpr int max_particles_per_system = 10000;

class ParticleSystem : public Component {
 public:
  static void describe(TypeBuilder<ParticleSystem>& t);

  float rate = 0.0f;                // particles per second while the object is active; 0 emits only on `emit`
  int burst = 0;                    // particles emitted at once before the first frame
  int max_particles = 200;          // the pool: emissions beyond it are dropped
  float lifetime = 1.0f;            // seconds
  float lifetime_variation = 0.0f;  // each particle lives lifetime ± half of this
  float speed = 1.0f;               // start speed, units per second
  float speed_variation = 0.0f;
  float spread = 0.3f;  // 0 straight along the object's up axis; 1 about as wide as it is high
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  float start_size = 0.2f;
  float end_size = 0.05f;
  Vec4 start_color{1.0f};
  Vec4 end_color{1.0f, 1.0f, 1.0f, 0.0f};
  std::string texture;  // image asset drawn on each particle; empty draws a plain square
  // "additive" adds light (sparks, flames), in any order; "alpha" blends by the colours' alpha (smoke, dust),
  // drawn back to front.
  std::string blend = "additive";

  // Emits n particles at once from the object's position (as many as the pool has room for).
  void emit(int n);
  int live_count() const { return live_; }
  // The live particles are the first live_count() of these.
  const std::vector<Particle>& particles() const { return pool_; }
  // Size and colour of a particle at its age.
  float size_of(const Particle& p) const;
  Vec4 color_of(const Particle& p) const;
  // The material the backend draws with, by `blend`, textured by `texture`.
  const std::shared_ptr<Material>& material() const { return material_; }
  bool alpha_blended() const { return alpha_blended_; }

  void on_created() override;
  void on_enabled() override;
  void on_disabled() override;
  void on_start() override;
  void on_late_update() override;

 private:
  void prepare();
  void spawn(Particle& p);

  std::vector<Particle> pool_;
  int live_ = 0;
  float owed_ = 0.0f;  // fractions of a particle the rate has not emitted yet
  std::minstd_rand random_;
  std::shared_ptr<Material> material_;
  bool prepared_ = false;
  bool alpha_blended_ = false;
};

}  // namespace engine
