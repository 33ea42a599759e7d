#pragma once
// The toon builder: a window on a toon template that sorts its body parts into catalogue lists by
// the beginnings of their names, shows one part per row, and makes townspeople from the choice.
#include "engine/anim/animator.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "engine/scene/tasks.hpp"

#include <array>
#include <string>
#include <vector>

namespace town {

// The catalogue lists, in the order they are built.
enum class ToonList {
  male_head,
  male_body,
  male_pants,
  male_legs,
  male_hat,
  male_hair,
  male_eyebrow,
  male_beard,
  mf_shoes,
  mf_hands,
  mf_eyes,
  female_head,
  female_body,
  female_pants,
  female_legs,
  female_hat,
  female_hair,
  female_eyebrow,
  accessory_a,
  accessory_b,
  accessory_c,
  special_toons,
  count
};
inline constexpr int toon_list_count = static_cast<int>(ToonList::count);

// The selection recorded on the template when a toon is made.
class ToonBuilderElements : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<ToonBuilderElements>& t);

  int toon_type = 0;
  int male_head_idx = 1, male_body_idx = 1, male_pants_idx = 1, male_legs_idx = 1, male_hat_idx = 1, male_hair_idx = 1,
      male_eyebrow_idx = 1, male_beard_idx = 1;
  int female_head_idx = 1, female_body_idx = 1, female_pants_idx = 1, female_legs_idx = 1, female_hat_idx = 1,
      female_hair_idx = 1, female_eyebrow_idx = 1;
  int mf_shoes_idx = 1, mf_hands_idx = 1, mf_eyes_idx = 1;
  int accessory_a_idx = 1, accessory_b_idx = 1, accessory_c_idx = 1;
  int special_toons_idx = 1;

  // The field of the list's index.
  int& index_of(ToonList list);
};

class ingame_toon_builder : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<ingame_toon_builder>& t);

  std::string male_prefix = "felix";
  std::string female_prefix = "josette";
  std::string baseMat;  // a material asset; none when empty
  std::string prefab_dest_path = "Assets/blender/meshes/life/toons/toons_prefabs/Base";
  std::string prefab_name = "toon";
  // An object whose animator's states are given to created toons.
  engine::ObjectRef anim_for_created_toons;
  // The name of a component type added to created toons.
  std::string toon_behaviour_script;
  std::vector<std::string> animation_names;

  void on_start() override;
  void on_update() override;
  void on_gui() override;
  void on_body_entered() { enable_interface = true; }
  void on_body_left() { enable_interface = false; }

  // The creation of a toon from the current choice, in two steps two seconds apart.
  engine::Task Create_prefab();
  void SendElementsToReceipt(ToonBuilderElements& TBE) const;
  // Logs the first free saved-toon name; `g` is not read.
  void writePrefab(engine::ObjectRef g);

  // Read by tests and the dump.
  const std::vector<engine::ObjectRef>& list(ToonList l) const { return lists_[static_cast<int>(l)]; }
  int index(ToonList l) const { return indices_[static_cast<int>(l)]; }
  int current_type = 0;
  int anim_idx = 1;
  bool interface_state = false;
  bool enable_interface = false;
  bool creating_prefab = false;
  bool has_navmesh_agent = true;
  bool mergeSkinnedmshs = true;
  // The toons made so far, kept in the town until the zone goes.
  std::vector<engine::ObjectRef> created;

  // Catalogue operations, by the names the window's rows use.
  int activate_list_elem(ToonList l, int index);
  int activate_multiple_list_elem(ToonList l, int index, int other1, int other2);
  int disactivate_list_elements(ToonList l);
  void disactivate_all_list_elements();
  int select_neighbour(ToonList l, int current, int offset) const;
  void make_male_items_list();
  void make_female_items_list();
  void make_children_items_list();
  void make_special_items_list();

 private:
  void make_list(ToonList l, const std::string& prefix, bool none_entry);
  void draw_toon_interface();
  void type_selector(float& y);
  void anim_selector(float& y);
  void parts_rows(float& y);
  void part_select(ToonList l, const char* label, float& y);
  void multi_part_select(ToonList l, const char* label, float& y);
  int parts_selector(ToonList l, int current, const char* label, float y);
  void set_anim(int index);
  void hold_observer(bool on);
  void close_window();
  void prepare_clone(engine::SceneObject& clone);

  bool space_pressed = false;
  bool holds_observer = false;  // Left Shift took a freeze
  float win_width = 400.0f, win_height = 700.0f;
  std::array<std::string, 4> toon_types{"Homme", "Femme", "Enfant", "Special"};
  std::array<std::vector<engine::ObjectRef>, toon_list_count> lists_;
  std::array<bool, toon_list_count> none_{};
  std::array<int, toon_list_count> indices_{};
  std::vector<engine::ObjectRef> children;
  engine::ComponentRef<engine::Animator> animateur;
  int anim_clip_count = 1;
};

}  // namespace town
