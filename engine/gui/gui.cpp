/*
 * Runs an immediate-mode GUI in which a control call places its rectangle, records itself and
 * answers from the frame's mouse and scripted clicks. gui_begin has to come first, because it
 * pushes the root frame that placing and clipping read. Windows, areas and scroll views push
 * further frames that shift and narrow what follows, while groups hold the cursor and width for
 * stacked labels. gui_end closes whatever is still open but leaves the record readable for
 * find_text and covers until the next pass.
 */
#include "engine/gui/gui.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/files.hpp"
#include "engine/core/screen.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/world.hpp"
#include "engine/settings/texts.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr std::uintmax_t max_skin_bytes = 1u << 20;
constexpr float char_advance = 0.5f;  // of the font size
constexpr float line_height = 1.25f;  // of the font size
constexpr float bar_thickness = 12.0f;

// The right and bottom edges are outside, so a point on the border of two adjoining cells hits
// only one of them.
bool inside(Vec2 p, const GuiRect& r) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.z && p.y < r.y + r.w; }

GuiRect intersect(const GuiRect& a, const GuiRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Returns the reason for a refusal, or nothing on success. A missing key counts as success and
// leaves out as it was, so the defaults of GuiStyle hold.
std::optional<std::string> read_number(const nlohmann::json& j, const char* key, float& out) {
  if (!j.contains(key)) return {};
  const auto& v = j[key];
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0) {
    return fmt::format("\"{}\" is a number of at least 0", key);
  }
  out = v.get<float>();
  return {};
}

std::optional<std::string> read_colour(const nlohmann::json& j, const char* key, Vec4& out) {
  if (!j.contains(key)) return {};
  const auto& v = j[key];
  if (!v.is_array() || v.size() != 4) return fmt::format("\"{}\" is four numbers", key);
  for (int i = 0; i < 4; ++i) {
    if (!v[i].is_number() || !std::isfinite(v[i].get<double>())) return fmt::format("\"{}\" is four numbers", key);
    // Out-of-range components are clamped rather than refused: 1.5 becomes 1.
    out[i] = std::clamp(v[i].get<float>(), 0.0f, 1.0f);
  }
  return {};
}

std::optional<std::string> read_style(GuiStyle& s, const nlohmann::json& j) {
  if (!j.is_object()) return "a style is a JSON object";
  if (auto e = read_number(j, "font_size", s.font_size)) return e;
  if (auto e = read_number(j, "padding", s.padding)) return e;
  if (auto e = read_colour(j, "text_color", s.text_color)) return e;
  return read_colour(j, "background", s.background);
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
// once.
std::size_t code_points(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::optional<std::string> parse_skin(GuiStyleSet& out, std::string_view text) {
  // The false turns exceptions off; bad text yields a discarded value, tested next.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return "not JSON";
  if (!j.is_object() || !j.contains("styles") || !j["styles"].is_object()) return "no \"styles\" object";
  for (const auto& [name, value] : j["styles"].items()) {
    GuiStyle s;
    // The first bad style ends the parse with earlier ones already in out, so a caller must drop
    // the set on an error, as skin() does.
    if (auto e = read_style(s, value)) return "style \"" + name + "\": " + *e;
    out.styles[name] = s;
  }
  return {};
}

void Gui::gui_begin(World& world) {
  used_ = 0;
  frames_.clear();
  groups_.clear();
  // The skin lasts for one pass; set_skin has to be called again in the next, or the default style
  // is used.
  skin_ = nullptr;
  const Screen& screen = world.singleton<Screen>();
  screen_ = Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height));
  frames_.push_back({Vec2(0.0f), GuiRect(0.0f, 0.0f, screen_.x, screen_.y)});
  // Clicks queued before this point serve this pass only: gui_end drops those that matched
  // nothing, and clicks queued during the pass wait for the next one.
  clicks_now_ = std::move(scripted_clicks_);
  scripted_clicks_.clear();
  mouse_down_ = mouse_held_ = false;
  if (const Input* in = world.find_service<Input>()) {
    // Input reports the mouse from the bottom left; the GUI counts from the top left.
    mouse_ = Vec2(in->mouse_position().x, screen_.y - in->mouse_position().y);
    mouse_down_ = in->mouse_button_down(0);
    mouse_held_ = in->mouse_button(0);
  }
}

void Gui::gui_end(World&) {
  clicks_now_.clear();
  frames_.resize(1);
  groups_.clear();
}

// The first call with this text as shown. The pointer leads into the record, so later calls may
// move or overwrite its target.
const GuiCall* Gui::find_text(std::string_view text) const {
  for (const GuiCall& c : record()) {
    if (c.text == text) return &c;
  }
  return nullptr;
}

bool Gui::covers(Vec2 bottom_left_point) const {
  const Vec2 p(bottom_left_point.x, screen_.y - bottom_left_point.y);
  for (const GuiCall& c : record()) {
    // Boxes and labels do not react to the mouse, so a click on them may go through to the scene.
    if (c.kind == GuiKind::box || c.kind == GuiKind::label) continue;
    if (inside(p, c.rect) && inside(p, c.clip)) return true;
  }
  return false;
}

// Failures are cached as well, as a null entry, so a bad skin is neither read nor logged twice.
// Loaded sets are held by pointer and never erased, which keeps the returned pointers valid while
// the Gui lives.
const GuiStyleSet* Gui::skin(const std::string& name) {
  if (auto it = skins_.find(name); it != skins_.end()) return it->second.get();
  auto loaded = std::make_unique<GuiStyleSet>();
  loaded->name = name;
  Assets& assets = world_.singleton<Assets>();
  std::filesystem::path file;
  std::string text;
  std::optional<std::string> error = assets.locate(name, file);
  if (!error) error = read_whole_file(file, max_skin_bytes, text);
  if (!error) error = parse_skin(*loaded, text);
  if (error) {
    world_.log.linef("GUI skin \"{}\" cannot be read: {}; drawing in the default style", name, *error);
    loaded.reset();
  }
  return skins_.emplace(name, std::move(loaded)).first->second.get();
}

const GuiStyle& Gui::style(std::string_view name) {
  static const GuiStyle fallback{14.0f, 4.0f, Vec4(1.0f), Vec4(0.2f, 0.2f, 0.2f, 0.8f)};
  if (!skin_ || name.empty()) return fallback;
  if (auto it = skin_->styles.find(name); it != skin_->styles.end()) return it->second;
  // insert reports true only the first time. The newline keeps the pairs "a", "bc" and "ab", "c"
  // from forming the same key.
  if (warned_.insert(skin_->name + "\n" + std::string(name)).second) {
    world_.log.linef("GUI skin \"{}\" has no style \"{}\"; drawing it in the default style", skin_->name, name);
  }
  return fallback;
}

// Measures the longest line and the number of lines. With font size 14 and padding 4, "ab\nabcd"
// is 4 * 14 * 0.5 + 8 = 36 wide and 2 * 14 * 1.25 + 8 = 43 high.
Vec2 Gui::calc_size(std::string_view text, std::string_view style_name) {
  const GuiStyle& s = style(style_name);
  std::size_t widest = 0, lines = 1;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    widest = std::max(widest, code_points(text.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
    ++lines;
  }
  return {static_cast<float>(widest) * s.font_size * char_advance + 2.0f * s.padding,
          static_cast<float>(lines) * s.font_size * line_height + 2.0f * s.padding};
}

GuiRect Gui::place(GuiRect r) const {
  const Vec2 o = frames_.back().origin;
  return {r.x + o.x, r.y + o.y, r.z, r.w};
}

// The returned reference holds only until the next recorded call, which may grow the record and
// move its entries. The look is copied into the entry, so it stays as it was at the time of the
// call.
GuiCall& Gui::add(GuiKind kind, GuiRect r, std::string_view text, std::string_view style_name) {
  const GuiStyle& look = style(style_name);
  GuiCall& c = next_call();
  c.look = look;
  c.kind = kind;
  c.rect = place(r);
  c.clip = frames_.back().clip;
  // Drawn in the visitor's language; components keep writing the system's own texts.
  if (!texts_) texts_ = &world_.singleton<Texts>();
  texts_->shown(text, c.text);
  c.style = style_name;
  return c;
}

// Reuses an entry of an earlier pass when there is one, so old values must be cleared here or set
// by the caller. The range is not cleared and has meaning only where the caller sets it.
GuiCall& Gui::next_call() {
  if (used_ == record_.size()) record_.emplace_back();
  GuiCall& c = record_[used_++];
  c.texture.clear();
  c.id = 0;
  c.value = 0.0f;
  return c;
}

// A scripted click names the text as shown or as the component wrote it.
bool Gui::clicked(const GuiCall& c, std::string_view source) {
  const auto named = [&](const std::string& t) { return t == c.text || t == source; };
  // A scripted click is used up by the first control it names, so two buttons with the same text
  // need two clicks. A control that shows no text cannot be clicked this way.
  if (auto it = std::find_if(clicks_now_.begin(), clicks_now_.end(), named); it != clicks_now_.end() && !c.text.empty()) {
    clicks_now_.erase(it);
    return true;
  }
  // The clip is tested too, so a part of a control that is scrolled out of view does not react.
  return mouse_down_ && inside(mouse_, c.rect) && inside(mouse_, c.clip);
}

// The origin is in screen coordinates. Intersecting with the enclosing clip means a nested
// container can only narrow the drawable area.
void Gui::push_frame(Vec2 origin, GuiRect clip) { frames_.push_back({origin, intersect(clip, frames_.back().clip)}); }

void Gui::box(GuiRect r, std::string_view text, std::string_view style) { add(GuiKind::box, r, text, style); }

void Gui::label(GuiRect r, std::string_view text, std::string_view style) { add(GuiKind::label, r, text, style); }

void Gui::label_texture(GuiRect r, const std::string& texture, std::string_view style) {
  add(GuiKind::label, r, {}, style).texture = texture;
}

bool Gui::button(GuiRect r, std::string_view text, std::string_view style) {
  return clicked(add(GuiKind::button, r, text, style), text);
}

bool Gui::toggle(GuiRect r, bool value, std::string_view text, std::string_view style) {
  GuiCall& c = add(GuiKind::toggle, r, text, style);
  // Flipped before it is recorded, so the record shows the state the caller gets back.
  if (clicked(c, text)) value = !value;
  c.value = value ? 1.0f : 0.0f;
  return value;
}

float Gui::horizontal_slider(GuiRect r, float value, float low, float high, std::string_view style) {
  GuiCall& c = add(GuiKind::slider, r, {}, style);
  // Follows the held button, not just the press, so a drag keeps moving the value while the mouse
  // stays on the slider. The width test prevents a division by zero.
  if (mouse_held_ && inside(mouse_, c.rect) && inside(mouse_, c.clip) && c.rect.z > 0.0f) {
    // With the slider at x 100, 200 wide, and a range of 0 to 10, a mouse at x 150 gives 2.5.
    value = low + (high - low) * std::clamp((mouse_.x - c.rect.x) / c.rect.z, 0.0f, 1.0f);
  }
  c.value = value;
  c.range = Vec2(low, high);
  return value;
}

int Gui::selection_grid(GuiRect r, int selected, const std::vector<std::string>& texts, int columns,
                        std::string_view style) {
  if (texts.empty() || columns <= 0) return selected;
  const int n = static_cast<int>(texts.size());
  // Rounds up so that a part-filled row counts: 7 texts in 3 columns make 3 rows. With fewer texts
  // than columns the cells widen to fill the row.
  const int rows = (n + columns - 1) / columns;
  const float w = r.z / static_cast<float>(std::min(columns, n)), h = r.w / static_cast<float>(rows);
  int chosen = selected;
  for (int i = 0; i < n; ++i) {
    const GuiRect cell(r.x + w * static_cast<float>(i % columns), r.y + h * static_cast<float>(i / columns), w, h);
    GuiCall& c = add(GuiKind::selection_grid, cell, texts[static_cast<std::size_t>(i)], style);
    c.id = i;
    c.value = i == selected ? 1.0f : 0.0f;
    // The loop goes on after a hit because the remaining cells still have to be recorded. The
    // highlight above follows the selection passed in, so a new choice shows once the caller
    // passes it back.
    if (clicked(c, texts[static_cast<std::size_t>(i)])) chosen = i;
  }
  return chosen;
}

void Gui::window(int id, GuiRect r, std::string_view caption, const std::function<void()>& content,
                 std::string_view style_name) {
  GuiCall& c = add(GuiKind::window, r, caption, style_name);
  c.id = id;
  // Copied because calls made by the content may grow the record and leave c dangling.
  const GuiRect placed = c.rect;
  const float pad = style(style_name).padding;
  const std::size_t frames = frames_.size(), groups = groups_.size();
  push_frame(Vec2(placed.x, placed.y), placed);
  // Stacked labels start one padding in from the corner and have the rest as width: 200 wide with
  // padding 4 leaves 192.
  groups_.push_back({Vec2(pad), std::max(0.0f, r.z - 2.0f * pad)});
  if (content) content();
  // A content routine that left an area or view open cannot unbalance what follows.
  frames_.resize(frames);
  groups_.resize(groups);
}

// Goes around add() because the bar is already in screen coordinates and takes the look of its
// view; placing it again would shift it twice.
void Gui::add_bar(GuiRect clip, const GuiStyle& look, GuiRect bar, std::string_view style, float value, float most) {
  GuiCall& c = next_call();
  c.kind = GuiKind::slider;
  c.rect = bar;
  c.clip = clip;
  c.text.clear();
  c.style = style;
  c.value = value;
  c.range = Vec2(0.0f, most);
  c.look = look;
}

Vec2 Gui::begin_scroll_view(GuiRect r, Vec2 scroll, GuiRect inner, std::string_view horizontal_bar,
                            std::string_view vertical_bar) {
  // Copies: the bars' calls may move the record.
  const GuiCall& c = add(GuiKind::scroll_view, r, {}, vertical_bar);
  const GuiRect view = c.rect, clip = c.clip;
  const GuiStyle look = c.look;
  // A bar appears only when it has a style name and the content is taller than the view. It lies
  // over the view's right edge without making the view narrower.
  if (!vertical_bar.empty() && inner.w > r.w) {
    const GuiRect bar(view.x + view.z - bar_thickness, view.y, bar_thickness, view.w);
    // The range is the distance the content can travel: content 300 high in a view of 100 gives
    // 200, and a mouse held halfway down the bar scrolls to 100.
    add_bar(clip, look, bar, vertical_bar, scroll.y, inner.w - r.w);
    if (mouse_held_ && inside(mouse_, bar))
      scroll.y = std::clamp((mouse_.y - bar.y) / bar.w, 0.0f, 1.0f) * (inner.w - r.w);
  }
  if (!horizontal_bar.empty() && inner.z > r.z) {
    const GuiRect bar(view.x, view.y + view.w - bar_thickness, view.z, bar_thickness);
    add_bar(clip, look, bar, horizontal_bar, scroll.x, inner.z - r.z);
    if (mouse_held_ && inside(mouse_, bar))
      scroll.x = std::clamp((mouse_.x - bar.x) / bar.z, 0.0f, 1.0f) * (inner.z - r.z);
  }
  // Scrolling moves the origin the opposite way: with the view at y 50, inner.y 0 and a scroll of
  // 100, the origin is -50 and content at y 120 lands at 70.
  push_frame(Vec2(view.x + inner.x - scroll.x, view.y + inner.y - scroll.y), view);
  return scroll;
}

void Gui::end_scroll_view() {
  // The root frame has to stay, since place and add read frames_.back(); an end without a begin
  // therefore changes nothing.
  if (frames_.size() > 1) frames_.pop_back();
}

void Gui::begin_area(GuiRect r) {
  const GuiRect placed = place(r);
  push_frame(Vec2(placed.x, placed.y), placed);
  // The layout cursor starts at zero because the frame just pushed already carries the area's
  // position.
  groups_.push_back({Vec2(0.0f), r.z});
}

void Gui::end_area() {
  if (frames_.size() > 1) frames_.pop_back();
  if (!groups_.empty()) groups_.pop_back();
}

GuiRect Gui::next_layout_rect(Vec2 size, float width) {
  // Outside any area or window, labels stack from the top left across the full screen width.
  if (groups_.empty()) groups_.push_back({Vec2(0.0f), screen_.x});
  Group& g = groups_.back();
  // An explicit width comes first, then the group's, and the text's own width when the group has
  // none.
  const float w = width > 0.0f ? width : (g.width <= 0.0f ? size.x : g.width);
  const GuiRect r(g.cursor.x, g.cursor.y, w, size.y);
  g.cursor.y += size.y;
  return r;
}

void Gui::layout_label(std::string_view text, std::string_view style, float width) {
  label(next_layout_rect(calc_size(text, style), width), text, style);
}

}  // namespace engine
