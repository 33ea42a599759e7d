#pragma once
// Levels of detail: objects that draw the same thing more or less finely (a figure's fine and coarse
// meshes), of which the one for the main camera's distance is active and the others are not.
#include "engine/render/render_model.hpp"

#include <vector>

namespace engine {

class LodGroup : public Component {
 public:
  static void describe(TypeBuilder<LodGroup>& t);

  std::vector<ObjectRef> levels;  // the finest first
  std::vector<float> distances;   // level i shows nearer than distances[i]; beyond them all, the last level

  void on_update() override;
  // The level shown, -1 before the first update.
  int level() const { return level_; }

 private:
  int level_ = -1;
};

}  // namespace engine
