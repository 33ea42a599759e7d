#pragma once
// The immediate-mode GUI: calls made during the GUI pass at explicit rectangles, in a skin's named
// styles. Every call is recorded (kind, screen rectangle, text or texture, style), so that tests
// and the dump can read what was drawn and the player can draw it over the frame. Texts are recorded as
// shown, in the visitor's language (engine/settings/texts.hpp).
#include "engine/core/math.hpp"
#include "engine/scene/service.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texts;

// x, y of the top-left corner and width, height, in GUI pixels with the origin at the top left.
using GuiRect = Vec4;

struct GuiStyle {
  float font_size = 14.0f;
  float padding = 4.0f;
  Vec4 text_color{1.0f};
  Vec4 background{0.0f};  // alpha 0: no background
};

struct GuiStyleSet {
  std::string name;
  std::map<std::string, GuiStyle, std::less<>> styles;
};

// A skin file: {"styles": {"Box": {"font_size": 14, "padding": 4, "text_color": [1, 1, 1, 1],
// "background": [0, 0, 0, 0.5]}, ...}}. An empty optional when it was read, else the reason.
std::optional<std::string> parse_skin(GuiStyleSet& out, std::string_view text);

enum class GuiKind { box, label, button, toggle, slider, selection_grid, window, scroll_view };

struct GuiCall {
  GuiKind kind = GuiKind::box;
  GuiRect rect{0.0f};  // on the screen, after the enclosing windows, areas and scroll views
  GuiRect clip{0.0f};  // the part of the screen the enclosing containers let it draw on
  std::string text;
  std::string texture;  // an image asset name; labels drawn from a texture keep its aspect ratio
  std::string style;
  int id = 0;              // windows: their id
  float value = 0.0f;      // toggles: 0 or 1; sliders: the value; selection grids: 1 on the selected cell
  Vec2 range{0.0f, 1.0f};  // sliders and scroll bars: the values at their two ends
  GuiStyle look;           // the style as the skin gave it when the call was made
};

class Gui : public Service {
 public:
  explicit Gui(World& world) : world_(world) {}
  // The pass starts with an empty record and the frame's mouse; between passes nothing is recorded.
  void gui_begin(World& world) override;
  void gui_end(World& world) override;
  std::span<const GuiCall> record() const { return {record_.data(), used_}; }
  const GuiCall* find_text(std::string_view text) const;
  // Whether a point (the input's, from the bottom left) lies on a window or a control of the last
  // pass, so that a click there is the GUI's and not the scene's.
  bool covers(Vec2 bottom_left_point) const;

  // The named skin asset, read once; nullptr (logged once) when it cannot be read.
  const GuiStyleSet* skin(const std::string& name);
  void set_skin(const GuiStyleSet* skin) { skin_ = skin; }
  // A style of the current skin; a missing one logs once per skin and style and draws in a plain default.
  const GuiStyle& style(std::string_view name);
  // The size of a text drawn in a style: a fixed advance per character, so that it is the same headless and drawn.
  Vec2 calc_size(std::string_view text, std::string_view style);

  void box(GuiRect r, std::string_view text, std::string_view style = "box");
  void label(GuiRect r, std::string_view text, std::string_view style = "label");
  void label_texture(GuiRect r, const std::string& texture, std::string_view style = "label");
  bool button(GuiRect r, std::string_view text, std::string_view style = "button");
  bool toggle(GuiRect r, bool value, std::string_view text, std::string_view style = "toggle");
  float horizontal_slider(GuiRect r, float value, float low, float high, std::string_view style = "horizontalslider");
  int selection_grid(GuiRect r, int selected, const std::vector<std::string>& texts, int columns,
                     std::string_view style = "button");
  void window(int id, GuiRect r, std::string_view caption, const std::function<void()>& content,
              std::string_view style = "window");
  // Calls inside are placed relative to the inner area, moved by the scroll position and clipped
  // to the view; the scroll position comes back, moved by a drag on a bar when bars are drawn.
  Vec2 begin_scroll_view(GuiRect r, Vec2 scroll, GuiRect inner, std::string_view horizontal_bar = "horizontalscrollbar",
                         std::string_view vertical_bar = "verticalscrollbar");
  void end_scroll_view();

  // Layout: labels without a rectangle stack down an area (or the current window) with a given width.
  void begin_area(GuiRect r);
  void end_area();
  void layout_label(std::string_view text, std::string_view style = "label", float width = 0.0f);

  // Scripted clicks by text: the next pass's button, toggle or grid cell of that text is clicked.
  void click_text(std::string text) { scripted_clicks_.push_back(std::move(text)); }

 private:
  struct Frame {
    Vec2 origin{0.0f};
    GuiRect clip{0.0f};
  };
  struct Group {
    Vec2 cursor{0.0f};
    float width = 0.0f;
  };
  GuiRect place(GuiRect r) const;
  GuiCall& add(GuiKind kind, GuiRect r, std::string_view text, std::string_view style);
  GuiCall& next_call();
  void add_bar(GuiRect clip, const GuiStyle& look, GuiRect bar, std::string_view style, float value, float most);
  bool clicked(const GuiCall& c, std::string_view source);
  GuiRect next_layout_rect(Vec2 size, float width);
  void push_frame(Vec2 origin, GuiRect clip);

  // Calls of earlier passes stay allocated and are overwritten in place, so that a steady GUI
  // allocates nothing per frame.
  std::vector<GuiCall> record_;
  std::size_t used_ = 0;
  std::vector<Frame> frames_;
  std::vector<Group> groups_;
  std::vector<std::string> scripted_clicks_, clicks_now_;
  World& world_;
  const GuiStyleSet* skin_ = nullptr;
  const Texts* texts_ = nullptr;  // the world's, found on first use
  std::map<std::string, std::unique_ptr<GuiStyleSet>, std::less<>> skins_;
  std::set<std::string> warned_;
  Vec2 mouse_{0.0f};
  bool mouse_down_ = false, mouse_held_ = false;
  Vec2 screen_{0.0f};
};

}  // namespace engine
