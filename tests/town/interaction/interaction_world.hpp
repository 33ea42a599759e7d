#pragma once
// A world with every service and component type over a generated content folder of tones.
#include "../../engine/audio/audio_fixture.hpp"
#include "tests/support/world_fixture.hpp"

namespace interaction_test {

class InteractionTest : public testing_support::WorldTest {
 protected:
  InteractionTest() { world->singleton<engine::Assets>().set_root(content.root()); }

  // The names of the one-shot clips an object's audio source plays now, in order.
  std::vector<std::string> one_shots(const std::string& path) {
    std::vector<std::string> out;
    auto* s = at(path).get_component<engine::AudioSource>();
    if (!s) return out;
    for (const auto& o : s->one_shots()) out.push_back(o.clip ? o.clip->name : "?");
    return out;
  }

  audio_test::ContentFolder content;
};

}  // namespace interaction_test
