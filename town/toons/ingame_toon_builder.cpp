/*
 * Lets the player put together a townsperson from the parts of a template and clone the result
 * into the scene. At the start the template's visible meshes are sorted by name prefix into lists,
 * and indices_ holds the chosen position in each list. The window's rows change those positions
 * through the activate functions, which show the chosen part and hide the others. Creating a toon
 * records the choices, waits, clones the template and strips the clone down to its visible parts.
 * The lists must be built before any part is hidden or chosen.
 */
#include "town/toons/ingame_toon_builder.hpp"

#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/material_files.hpp"
#include "engine/scene/world.hpp"
#include "town/common/GlobalMessenger.hpp"
#include "town/common/messages.hpp"
#include "town/toons/toon_behaviours.hpp"

#include <algorithm>
#include <filesystem>

namespace town {

using engine::ObjectRef;
using engine::SceneObject;

namespace {

constexpr const char* show_mouse = "show_mouse";
// The animator's integer parameter that carries the chosen animation index.
const engine::NameId anim_select = engine::intern("animSelect");

struct ListSpec {
  ToonList list;
  const char* suffix;  // after the male or female prefix, or a whole prefix
  int prefix;          // 0 none, 1 male, 2 female
  // True puts an empty reference at index 0, so the row can be set to no part at all. The real
  // parts then start at index 1.
  bool none;
};

// The catalogue table: lists in the order they are built.
constexpr ListSpec list_specs[] = {
    {ToonList::male_head, "_head", 1, true},        {ToonList::male_body, "_chest", 1, false},
    {ToonList::male_pants, "_pants", 1, false},     {ToonList::male_legs, "_legs", 1, true},
    {ToonList::male_hat, "_hat", 1, true},          {ToonList::male_hair, "_hair", 1, true},
    {ToonList::male_eyebrow, "_eyebrow", 1, true},  {ToonList::male_beard, "_beard", 1, true},
    {ToonList::mf_shoes, "shoes", 0, false},        {ToonList::mf_hands, "hands", 0, false},
    {ToonList::mf_eyes, "eyes", 0, true},           {ToonList::female_head, "_head", 2, false},
    {ToonList::female_body, "_chest", 2, false},    {ToonList::female_pants, "_pants", 2, false},
    {ToonList::female_legs, "_legs", 2, true},      {ToonList::female_hat, "_hat", 2, true},
    {ToonList::female_hair, "_hair", 2, true},      {ToonList::female_eyebrow, "_eyebrow", 2, true},
    {ToonList::accessory_a, "accessory-", 0, true}, {ToonList::accessory_b, "accessory-", 0, true},
    {ToonList::accessory_c, "accessory-", 0, true}, {ToonList::special_toons, "spc_", 0, false},
};

// Walks depth first and stops at an inactive object, so nothing below a hidden parent is
// collected. The order found here becomes the order of the parts in each list.
void collect_shown(SceneObject& o, std::vector<ObjectRef>& out) {
  if (!o.active_in_hierarchy()) return;
  if (o.get_component<engine::MeshRenderer>()) out.push_back(o.ref());
  for (std::size_t i = 0; i < o.child_count(); ++i) {
    if (SceneObject* c = o.child(i)) collect_shown(*c, out);
  }
}

// The clip names of the animator's states, once each in state order, read from the states themselves:
// the animator may not have started yet.
std::vector<std::string> clip_names_of(const engine::Animator& a) {
  // A clip stored in the state itself gives its own name if it has one, otherwise the reference's
  // name is used. States with the clips idle, walk, idle give idle, walk, and nameless clips are
  // left out.
  std::vector<std::string> out;
  for (const engine::AnimatorState& s : a.states) {
    const std::string name =
        s.clip.inline_clip && !s.clip.inline_clip->name.empty() ? s.clip.inline_clip->name : s.clip.name;
    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

void set_shown(const ObjectRef& r, bool on) {
  if (SceneObject* o = r.get()) o->set_active(on);
}

}  // namespace

int& ToonBuilderElements::index_of(ToonList list) {
  // The position in this table is the numeric value of the ToonList entry, so the fields must stay
  // in the order of that enumeration. A new list needs its field at the matching place.
  int* fields[] = {&male_head_idx,   &male_body_idx,    &male_pants_idx,     &male_legs_idx,    &male_hat_idx,
                   &male_hair_idx,   &male_eyebrow_idx, &male_beard_idx,     &mf_shoes_idx,     &mf_hands_idx,
                   &mf_eyes_idx,     &female_head_idx,  &female_body_idx,    &female_pants_idx, &female_legs_idx,
                   &female_hat_idx,  &female_hair_idx,  &female_eyebrow_idx, &accessory_a_idx,  &accessory_b_idx,
                   &accessory_c_idx, &special_toons_idx};
  return *fields[static_cast<int>(list)];
}

void ToonBuilderElements::describe(engine::TypeBuilder<ToonBuilderElements>& t) {
  using T = ToonBuilderElements;
  t.field("toon_type", &T::toon_type)
      .field("male_head_idx", &T::male_head_idx)
      .field("male_body_idx", &T::male_body_idx)
      .field("male_pants_idx", &T::male_pants_idx)
      .field("male_legs_idx", &T::male_legs_idx)
      .field("male_hat_idx", &T::male_hat_idx)
      .field("male_hair_idx", &T::male_hair_idx)
      .field("male_eyebrow_idx", &T::male_eyebrow_idx)
      .field("male_beard_idx", &T::male_beard_idx)
      .field("female_head_idx", &T::female_head_idx)
      .field("female_body_idx", &T::female_body_idx)
      .field("female_pants_idx", &T::female_pants_idx)
      .field("female_legs_idx", &T::female_legs_idx)
      .field("female_hat_idx", &T::female_hat_idx)
      .field("female_hair_idx", &T::female_hair_idx)
      .field("female_eyebrow_idx", &T::female_eyebrow_idx)
      .field("mf_shoes_idx", &T::mf_shoes_idx)
      .field("mf_hands_idx", &T::mf_hands_idx)
      .field("mf_eyes_idx", &T::mf_eyes_idx)
      .field("accessory_a_idx", &T::accessory_a_idx)
      .field("accessory_b_idx", &T::accessory_b_idx)
      .field("accessory_c_idx", &T::accessory_c_idx)
      .field("special_toons_idx", &T::special_toons_idx);
}

void ingame_toon_builder::describe(engine::TypeBuilder<ingame_toon_builder>& t) {
  using T = ingame_toon_builder;
  t.field("male_prefix", &T::male_prefix)
      .field("female_prefix", &T::female_prefix)
      .field("baseMat", &T::baseMat)
      .field("prefab_dest_path", &T::prefab_dest_path)
      .field("prefab_name", &T::prefab_name)
      .field("anim_for_created_toons", &T::anim_for_created_toons)
      .field("toon_behaviour_script", &T::toon_behaviour_script)
      .field("animation_names", &T::animation_names)
      .field("current_type", &T::current_type)
      .field("anim_idx", &T::anim_idx)
      .field("interface_state", &T::interface_state)
      .field("has_navmesh_agent", &T::has_navmesh_agent)
      .handler<&T::on_body_entered>(msg::on_body_entered)
      .handler<&T::on_body_left>(msg::on_body_left);
}

// Rebuilds one list from children, keeping their order. The prefix must stand at the very start of
// the name: "m_hat" takes "m_hat2" but not "old_m_hat". An object may land in several lists, as
// the accessories do, because their three lists share one prefix.
void ingame_toon_builder::make_list(ToonList l, const std::string& prefix, bool none_entry) {
  auto& list = lists_[static_cast<int>(l)];
  list.clear();
  none_[static_cast<int>(l)] = none_entry;
  if (none_entry) list.push_back({});
  for (const ObjectRef& c : children) {
    if (const SceneObject* o = c.get(); o && o->name.rfind(prefix, 0) == 0) list.push_back(c);
  }
}

void ingame_toon_builder::on_start() {
  indices_.fill(1);
  // The template has to be active here, because collect_shown skips whatever is inactive.
  game_object().set_active(true);
  children.clear();
  collect_shown(game_object(), children);
  const std::shared_ptr<engine::Material> material =
      baseMat.empty() ? nullptr : engine::load_material(world(), baseMat);
  for (const ObjectRef& c : children) {
    // The renderer needs no null check, since collect_shown keeps only objects that have one. With
    // no base material set, the parts keep their own.
    if (material) c->get_component<engine::MeshRenderer>()->material = material;
  }
  for (const ListSpec& s : list_specs) {
    const std::string prefix = s.prefix == 1   ? male_prefix + s.suffix
                               : s.prefix == 2 ? female_prefix + s.suffix
                                               : s.suffix;
    make_list(s.list, prefix, s.none);
  }
  // Hides every part only after the lists have been filled; the male defaults then show their
  // selection again.
  for (const ObjectRef& c : children) set_shown(c, false);
  make_male_items_list();
  if (auto* a = game_object().get_component_in_children<engine::Animator>()) {
    animateur.handle = a->handle();
    // Replaces the stored names with those of the animator found, so the window offers what this
    // template can play.
    animation_names = clip_names_of(*a);
    anim_clip_count = static_cast<int>(animation_names.size());
    a->set_integer(anim_select, anim_idx);
  }
}

// Shows one element, hides the rest and returns the index really used, which the caller has to
// store. An index past the end falls back to 0: in a list of an empty entry and two hats, index 3
// becomes 0 and both hats are hidden.
int ingame_toon_builder::activate_list_elem(ToonList l, int index) {
  const auto& list = lists_[static_cast<int>(l)];
  const int count = static_cast<int>(list.size());
  if (index > count - 1) index = 0;
  for (int i = 0; i < count; ++i) {
    // The empty entry has no object to switch.
    if (list[i]) set_shown(list[i], i == index);
  }
  return index;
}

// The accessory version: the three lists hold the same objects, so showing one choice must not
// hide those of the other two rows. With index 2 and the others at 0 and 4, elements 2 and 4 are
// shown. Only the changed row's index is returned.
int ingame_toon_builder::activate_multiple_list_elem(ToonList l, int index, int other1, int other2) {
  const auto& list = lists_[static_cast<int>(l)];
  const int count = static_cast<int>(list.size());
  if (index > count - 1) index = 0;
  if (other1 > count - 1) other1 = 0;
  if (other2 > count - 1) other2 = 0;
  // Starts at 1 because element 0 of an accessory list is the empty entry.
  for (int i = 1; i < count; ++i) set_shown(list[i], i == index || i == other1 || i == other2);
  return index;
}

// Returns 0 so that the caller can reset the list's index in the same step.
int ingame_toon_builder::disactivate_list_elements(ToonList l) {
  for (const ObjectRef& r : lists_[static_cast<int>(l)]) {
    if (r) set_shown(r, false);
  }
  return 0;
}

void ingame_toon_builder::disactivate_all_list_elements() {
  for (int l = 0; l < toon_list_count; ++l) indices_[l] = disactivate_list_elements(static_cast<ToonList>(l));
}

// Wraps around at both ends: in a list of four, a step forward from 3 gives 0 and a step back from
// 0 gives 3. It only works out the index and shows nothing.
int ingame_toon_builder::select_neighbour(ToonList l, int current, int offset) const {
  const int count = static_cast<int>(lists_[static_cast<int>(l)].size());
  if (offset == -1) return current == 0 ? count - 1 : current - 1;
  if (offset == 1) return current + 1 == count ? 0 : current + 1;
  return current;
}

namespace {

struct Default {
  ToonList list;
  int index;
};

}  // namespace

void ingame_toon_builder::make_male_items_list() {
  using L = ToonList;
  // An index counts the empty entry where the list has one. So head 1 and hair 1 are the first of
  // their kind and beard 2 is the second, while body 0 is already a real part and hat 0 means no
  // hat.
  for (const Default& d : {Default{L::male_head, 1},
                           {L::male_body, 0},
                           {L::male_pants, 0},
                           {L::male_legs, 0},
                           {L::male_hat, 0},
                           {L::male_hair, 1},
                           {L::male_eyebrow, 0},
                           {L::male_beard, 2},
                           {L::mf_eyes, 1},
                           {L::mf_shoes, 0},
                           {L::mf_hands, 0},
                           {L::accessory_a, 0},
                           {L::accessory_b, 0},
                           {L::accessory_c, 0}}) {
    indices_[static_cast<int>(d.list)] = activate_list_elem(d.list, d.index);
  }
}

void ingame_toon_builder::make_female_items_list() {
  using L = ToonList;
  // Index 0 gives the first head, body, pants, shoes and hands, whose lists have no empty entry.
  // Legs, hat, hair, eyebrow, eyes and accessories start as none.
  for (L l :
       {L::female_head, L::female_body, L::female_pants, L::female_legs, L::female_hat, L::female_hair,
        L::female_eyebrow, L::mf_eyes, L::mf_shoes, L::mf_hands, L::accessory_a, L::accessory_b, L::accessory_c}) {
    indices_[static_cast<int>(l)] = activate_list_elem(l, 0);
  }
}

// Resets the accessories alone. The other parts stay hidden because type_selector has hidden every
// list beforehand.
void ingame_toon_builder::make_children_items_list() {
  for (ToonList l : {ToonList::accessory_a, ToonList::accessory_b, ToonList::accessory_c}) {
    indices_[static_cast<int>(l)] = activate_list_elem(l, 0);
  }
}

void ingame_toon_builder::make_special_items_list() {
  using L = ToonList;
  // Only special_toons lacks an empty entry here, so the first special toon is shown and the head,
  // hair, eyebrow, beard and eyes start as none.
  for (L l : {L::male_hair, L::male_eyebrow, L::male_beard, L::male_head, L::mf_eyes, L::special_toons}) {
    indices_[static_cast<int>(l)] = activate_list_elem(l, 0);
  }
}

void ingame_toon_builder::on_update() {
  const auto* input = world().find_service<engine::Input>();
  if (!input) return;
  // The key press is kept for on_gui, which clears it when it acts on it, so one press toggles the
  // window once.
  space_pressed = input->action_down(engine::KeyAction::toon_builder);
  if (interface_state && input->action_down(engine::KeyAction::toon_builder_hold)) hold_observer(!holds_observer);
}

// The builder takes at most one freeze of the application control's count and gives it back when
// its window closes, so it never frees a freeze that another panel holds.
void ingame_toon_builder::hold_observer(bool on) {
  // Asking again for the present state sends nothing, which keeps each freeze matched by one
  // release.
  if (on == holds_observer) return;
  holds_observer = on;
  GlobalMessenger::BroadcastMsg(world(), msg::freeze_player, on);
}

void ingame_toon_builder::close_window() {
  interface_state = false;
  // The freeze must be given back here, because on_update reads the hold key only while the window
  // is open.
  hold_observer(false);
}

void ingame_toon_builder::on_gui() {
  if (!enable_interface) return;
  auto* gui = world().find_service<engine::Gui>();
  if (!gui) return;
  if (!interface_state) gui->label({10, 10, 310, 30}, "Press RETURN to activate setup window");
  if (space_pressed) {
    space_pressed = false;
    if (interface_state) {
      close_window();
    } else {
      interface_state = true;
    }
    GlobalMessenger::BroadcastMsg(world(), show_mouse, interface_state);
  }
  // Tested after the toggle above, so a window just opened is drawn in the same call and one just
  // closed is not.
  if (interface_state) {
    gui->window(0, {10, 10, win_width, win_height}, "toon setup :  ( LSHIFT stick observer )",
                [this] { draw_toon_interface(); });
  }
}

void ingame_toon_builder::draw_toon_interface() {
  // The window stays empty while a toon is being made, so its controls cannot change the choices
  // between the recording and the clone.
  if (creating_prefab) return;
  auto& gui = *world().find_service<engine::Gui>();
  // The running vertical position: the selectors take it by reference and move it below what they
  // have drawn.
  float y = 25.0f;
  has_navmesh_agent = gui.toggle({10, y, 200, 20}, has_navmesh_agent, "Is NavMesh agent");
  y += 26.0f;
  gui.box({5, y, win_width - 20, 80}, "", "Box");
  type_selector(y);
  anim_selector(y);
  y += 10.0f;
  parts_rows(y);
  mergeSkinnedmshs = gui.toggle({10, y, 300, 20}, mergeSkinnedmshs, "Merge all skinned meshes to one GO...");
  y += 26.0f;
  // The creation runs as a task, since it waits two seconds and the game must go on meanwhile.
  if (gui.button({10, y, 170, 26}, "Create new toon")) start_task(Create_prefab());
  if (gui.button({190, y, 170, 26}, "Close")) close_window();
}

void ingame_toon_builder::type_selector(float& y) {
  auto& gui = *world().find_service<engine::Gui>();
  gui.label({10, y + 2, 100, 20}, "Toon type");
  const std::vector<std::string> types(toon_types.begin(), toon_types.end());
  const int chosen = gui.selection_grid({110, y + 2, win_width - 130, 22}, current_type, types, 4);
  y += 30.0f;
  // Clicking the type already chosen keeps the parts picked so far.
  if (chosen == current_type) return;
  current_type = chosen;
  // Must come before the new defaults, which touch only their own lists: without it the male parts
  // would remain visible on a female toon.
  disactivate_all_list_elements();
  switch (current_type) {
    case 0: make_male_items_list(); break;
    case 1: make_female_items_list(); break;
    case 2: make_children_items_list(); break;
    default: make_special_items_list(); break;
  }
}

// Steps through the animation names with wrap-around: of five names, "-" at 0 goes to 4 and "+" at
// 4 goes to 0.
void ingame_toon_builder::anim_selector(float& y) {
  auto& gui = *world().find_service<engine::Gui>();
  const int count = static_cast<int>(animation_names.size());
  gui.label({10, y, 100, 22}, fmt::format("ANIM: {} types ->", count));
  int next = anim_idx;
  if (gui.button({110, y, 30, 22}, "-")) next = anim_idx == 0 ? count - 1 : anim_idx - 1;
  // The stored index may not fit the names read from the animator; "None" is shown then.
  const bool known = anim_idx >= 0 && anim_idx < count;
  gui.label({140, y, 140, 22}, "  " + (known ? animation_names[anim_idx] : std::string("None")));
  if (gui.button({280, y, 30, 22}, "+")) next = anim_idx + 1 >= count ? 0 : anim_idx + 1;
  y += 30.0f;
  // The count check matters when there are no names, where "-" at index 0 would work out as -1.
  if (next != anim_idx && count > 0) set_anim(next);
}

void ingame_toon_builder::set_anim(int index) {
  anim_idx = index;
  if (engine::Animator* a = animateur.get()) a->set_integer(anim_select, anim_idx);
}

// Draws one row and returns the index the player wants, which equals current when no button was
// pressed. The caller has to apply and store it.
int ingame_toon_builder::parts_selector(ToonList l, int current, const char* label, float y) {
  auto& gui = *world().find_service<engine::Gui>();
  const auto& list = lists_[static_cast<int>(l)];
  // The number includes the empty entry, so a list with three hats reads "hat: 4 types".
  gui.label({10, y, 100, 22}, fmt::format("{}: {} types", label, list.size()));
  int next = current;
  if (gui.button({110, y, 30, 22}, "-")) next = select_neighbour(l, current, -1);
  const SceneObject* o = current >= 0 && current < static_cast<int>(list.size()) ? list[current].get() : nullptr;
  gui.label({140, y, 140, 22}, "  " + (o ? o->name : std::string("None")));
  if (gui.button({280, y, 30, 22}, "+")) next = select_neighbour(l, current, 1);
  return next;
}

void ingame_toon_builder::part_select(ToonList l, const char* label, float& y) {
  int& idx = indices_[static_cast<int>(l)];
  const int next = parts_selector(l, idx, label, y);
  // Stores the index that was really shown, which may differ from the one asked for.
  if (next != idx) idx = activate_list_elem(l, next);
  y += 26.0f;
}

void ingame_toon_builder::multi_part_select(ToonList l, const char* label, float& y) {
  int& a = indices_[static_cast<int>(ToonList::accessory_a)];
  int& b = indices_[static_cast<int>(ToonList::accessory_b)];
  int& c = indices_[static_cast<int>(ToonList::accessory_c)];
  int& idx = indices_[static_cast<int>(l)];
  const int next = parts_selector(l, idx, label, y);
  y += 26.0f;
  if (next == idx) return;
  // The row passes the other two accessories along so that they stay visible. Plain
  // activate_list_elem would hide them, as all three rows switch the same objects.
  if (l == ToonList::accessory_a) a = activate_multiple_list_elem(l, next, b, c);
  if (l == ToonList::accessory_b) b = activate_multiple_list_elem(l, next, a, c);
  if (l == ToonList::accessory_c) c = activate_multiple_list_elem(l, next, a, b);
}

void ingame_toon_builder::parts_rows(float& y) {
  using L = ToonList;
  struct Row {
    const char* label;
    L list;
  };
  static const std::vector<Row> male = {{"hat", L::male_hat},         {"hair", L::male_hair}, {"head", L::male_head},
                                        {"eyebrow", L::male_eyebrow}, {"eyes", L::mf_eyes},   {"beard", L::male_beard},
                                        {"body", L::male_body},       {"hands", L::mf_hands}, {"pants", L::male_pants},
                                        {"legs", L::male_legs},       {"shoes", L::mf_shoes}};
  static const std::vector<Row> female = {
      {"hat", L::female_hat},   {"hair", L::female_hair}, {"head", L::female_head}, {"eyebrow", L::female_eyebrow},
      {"eyes", L::mf_eyes},     {"body", L::female_body}, {"hands", L::mf_hands},   {"pants", L::female_pants},
      {"legs", L::female_legs}, {"shoes", L::mf_shoes}};
  static const std::vector<Row> special = {{"head", L::male_head},       {"hair", L::male_hair},
                                           {"eyebrow", L::male_eyebrow}, {"beard", L::male_beard},
                                           {"eyes", L::mf_eyes},         {"Special toons", L::special_toons}};
  // Type 2 has no part rows and gets only the three accessory rows below.
  static const std::vector<Row> none;
  const std::vector<Row>& rows = current_type == 0   ? male
                                 : current_type == 1 ? female
                                 : current_type == 3 ? special
                                                     : none;
  auto& gui = *world().find_service<engine::Gui>();
  // Counts 26 units a row plus 8 for the frame. The male type has 11 rows and 3 accessories, 14 *
  // 26 + 8 = 372; the special type has 6 rows and no accessories, 164.
  const float rows_height = 26.0f * static_cast<float>(rows.size() + (current_type == 3 ? 0 : 3)) + 8.0f;
  gui.box({5, y - 4, win_width - 20, rows_height}, "", "Box");
  for (const Row& r : rows) part_select(r.list, r.label, y);
  if (current_type == 3) return;
  multi_part_select(L::accessory_a, "item A", y);
  multi_part_select(L::accessory_b, "item B", y);
  multi_part_select(L::accessory_c, "item C", y);
  y += 10.0f;
}

void ingame_toon_builder::SendElementsToReceipt(ToonBuilderElements& TBE) const {
  // Stores list positions, not part names, so the numbers hold only for a template whose parts
  // come in the same order.
  TBE.toon_type = current_type;
  for (int l = 0; l < toon_list_count; ++l) TBE.index_of(static_cast<ToonList>(l)) = indices_[l];
}

// Makes a toon in two stages around a wait. Before it, the choices are recorded and the template
// is set to animation 0 with its ToonLookat off; after it, the clone is taken and the template
// gets back its animation and ToonLookat. Without ToonBuilderElements it stops before anything has
// been changed.
engine::Task ingame_toon_builder::Create_prefab() {
  auto* elements = game_object().get_component<ToonBuilderElements>();
  if (!elements) {
    world().log.linef("ingame_toon_builder on \"{}\": the template has no ToonBuilderElements; no toon made",
                      game_object().path());
    co_return;
  }
  // Written to the template before cloning, so that the clone carries the record of its own parts.
  SendElementsToReceipt(*elements);
  ToonLookat* tl = game_object().get_component<ToonLookat>();
  creating_prefab = true;
  if (engine::Animator* a = animateur.get()) a->set_integer(anim_select, 0);
  if (tl) tl->set_enabled(false);
  co_await engine::wait_seconds(2.0f);

  SceneObject& clone = world().clone(game_object());
  // Restored only after the clone has been taken, so the clone is copied from the template in
  // animation 0.
  if (engine::Animator* a = animateur.get()) a->set_integer(anim_select, anim_idx);
  prepare_clone(clone);
  // Looked up again, because the component may have gone during the wait and the old pointer would
  // then dangle.
  if (tl = game_object().get_component<ToonLookat>(); tl) tl->set_enabled(true);
  // The clone was copied while ToonLookat was off, so its own has to be switched on too.
  if (auto* own = clone.get_component<ToonLookat>()) own->set_enabled(true);
  created.push_back(clone.ref());
  creating_prefab = false;
}

// The clone made a townsperson of its own: only the chosen parts, no builder or trigger, the created
// toons' states, its behaviour and a navigation agent, placed beside the template.
void ingame_toon_builder::prepare_clone(SceneObject& clone) {
  // The hidden children are gathered first and destroyed afterwards, as destroying them inside the
  // loop would shift the child indices. Only direct children are examined, by their own active
  // flag.
  std::vector<ObjectRef> hidden;
  for (std::size_t i = 0; i < clone.child_count(); ++i) {
    if (SceneObject* c = clone.child(i); c && !c->active_self()) hidden.push_back(c->ref());
  }
  for (const ObjectRef& h : hidden) world().destroy_immediate(*h.get());
  if (auto* b = clone.get_component<ingame_toon_builder>()) world().destroy_immediate(*b);
  for (std::size_t i = 0; i < clone.component_count(); ++i) {
    auto* c = dynamic_cast<engine::Collider*>(clone.component(i));
    if (c && c->is_trigger) {
      world().destroy_immediate(*c);
      // Leaves the loop after the first trigger, since the destruction has changed the component
      // list being walked.
      break;
    }
  }
  const engine::SceneObject* states = anim_for_created_toons.get();
  const engine::Animator* given = states ? states->get_component<engine::Animator>() : nullptr;
  auto* own = clone.get_component_in_children<engine::Animator>();
  // Without a given animator the clone keeps the controller it was copied with.
  if (given && own) own->use_controller(*given);
  if (!toon_behaviour_script.empty()) {
    // The behaviour is found by its registered name, so the scene can choose it. An unknown name
    // is logged and the toon is still made, only without that behaviour.
    if (const engine::TypeInfo* type = engine::TypeRegistry::instance().find(toon_behaviour_script)) {
      world().add_component(clone, *type);
    } else {
      world().log.linef("ingame_toon_builder on \"{}\": no component type \"{}\" for created toons",
                        game_object().path(), toon_behaviour_script);
    }
  }
  // Uses the template's own right direction, so the side follows the way the template faces.
  clone.set_position(game_object().position() + game_object().right() * 1.5f);
  // The agent depends on the window's toggle and is added only once the clone stands in its final
  // place.
  if (has_navmesh_agent) {
    auto& agent = clone.add_component<engine::NavMeshAgent>();
    agent.speed = 0.8f;
    agent.angular_speed = 180.0f;
    agent.acceleration = 3.0f;
    agent.radius = 0.4f;
    agent.height = 1.8f;
    agent.obstacle_avoidance = engine::ObstacleAvoidance::medium;
    agent.refresh();
  }
}

void ingame_toon_builder::writePrefab(engine::ObjectRef /*g*/) {
  static constexpr const char* folders[] = {"mal/", "fem/", "kid/", "special/"};
  static constexpr const char* prefixes[] = {"m_", "f_", "c_", "spc_"};
  const int type = current_type >= 0 && current_type < 4 ? current_type : 0;
  std::string name;
  std::error_code ec;
  for (int count = 0;; ++count) {
    name = prefab_dest_path + folders[type] + prefixes[type] + prefab_name + fmt::format("{:02}", count) + ".prefab";
    if (!std::filesystem::exists(name, ec)) break;
  }
  world().log.line("created file: " + name);
}

}  // namespace town
