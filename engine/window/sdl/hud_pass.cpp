/*
 * Draws one overlay frame with Dear ImGui: first the HUD elements in the order they are listed as
 * shown, then the calls the GUI recorded, so the GUI lies on top. Everything goes into the
 * foreground draw list and reaches the screen in a single render at the end of the frame. Pictures
 * pass through a cache of GL textures that are uploaded again when an asset's version changes.
 * Init needs a current GL context, and shutdown needs that same context to be still alive; when
 * init fails, drawing and event handling do nothing.
 */
#include "engine/window/sdl/hud_pass.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/screen.hpp"
#include "engine/gui/gui.hpp"
#include "engine/hud/hud.hpp"
#include "engine/scene/world.hpp"
#include "engine/settings/texts.hpp"

#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <filesystem>

namespace engine {
namespace {

constexpr const char* font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The font is rasterised at each of these pixel sizes. A glyph shrunk far below its baked size loses thin strokes
// (an "b" reads as an "o" at 11 px from a 32 px atlas), so every text is drawn from the nearest size.
constexpr std::array<float, 14> font_sizes = {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 28, 36, 48};

// The baked font nearest to a size by ratio, so that no text is scaled by more than about 10 %.
ImFont* font_for(float size) {
  // Keeps the divisions below away from zero and negative sizes.
  const float wanted = std::max(size, 1.0f);
  ImFont* best = ImGui::GetFont();
  float best_ratio = FLT_MAX;
  for (ImFont* f : ImGui::GetIO().Fonts->Fonts) {
    // The larger of the two quotients is at least 1 whichever way the text is scaled. For 22 px,
    // the 20 px font gives 1.1 and the 24 px one about 1.09, so 24 is taken.
    const float ratio = std::max(f->FontSize / wanted, wanted / f->FontSize);
    if (ratio < best_ratio) {
      best = f;
      best_ratio = ratio;
    }
  }
  return best;
}

ImU32 to_imgui(Vec4 c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w)); }

// Gives the upper left corner for a block of text in a rectangle whose z and w are width and
// height. A block 40 wide in a rectangle at x 10 and 100 wide starts at 10 + 30 = 40; a block
// wider than the rectangle sticks out equally on both sides.
ImVec2 aligned(const ScreenRect& r, ImVec2 size, TextAlign a) {
  const float cx = r.x + (r.z - size.x) * 0.5f;
  switch (a) {
    case TextAlign::upper_left: return {r.x, r.y};
    case TextAlign::upper_center: return {cx, r.y};
    case TextAlign::middle_center: return {cx, r.y + (r.w - size.y) * 0.5f};
    case TextAlign::lower_center: return {cx, r.y + r.w - size.y};
  }
  return {r.x, r.y};
}

void draw_text(ImDrawList& dl, const HudText& t, Vec2 screen, const std::string& text) {
  const ScreenRect r = on_screen(t.rect, t.anchor, screen);
  const float font_size = t.font_size * hud_scale(screen);
  ImFont* font = font_for(font_size);
  // Measured with the same wrap width as it is drawn with, so that wrapped lines count in the
  // height used for aligning. The block is aligned as a whole; its lines all start at its left
  // edge.
  const ImVec2 size = font->CalcTextSizeA(font_size, FLT_MAX, r.z, text.c_str());
  dl.AddText(font, font_size, aligned(r, size, t.alignment), to_imgui(t.color), text.c_str(), nullptr, r.z);
}

void draw_image(ImDrawList& dl, const HudImage& img, Vec2 screen, unsigned texture) {
  const ScreenRect r = on_screen(img.rect, img.anchor, screen);
  const ImVec2 lo(r.x, r.y), hi(r.x + r.z, r.y + r.w);
  // An image without a texture is a plain rectangle in its colour.
  if (img.texture.empty()) {
    dl.AddRectFilled(lo, hi, to_imgui(img.color));
    return;
  }
  // Images are stored bottom row first.
  const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
  dl.AddImage(id, lo, hi, ImVec2(0, 1), ImVec2(1, 0), to_imgui(img.color));
}

// The gamepad's focus draws a thicker, golden border.
void draw_button(ImDrawList& dl, const HudButton& b, Vec2 screen, const std::string& label, bool focused) {
  const ScreenRect r = on_screen(b.rect, b.anchor, screen);
  const float scale = hud_scale(screen);
  const ImVec2 lo(r.x, r.y), hi(r.x + r.z, r.y + r.w);
  const float shade = b.interactable ? 1.0f : 0.5f;
  dl.AddRectFilled(lo, hi, to_imgui({0.1f, 0.1f, 0.1f, 0.6f}), 6.0f * scale);
  const Vec4 border = focused ? Vec4(1.0f, 0.85f, 0.3f, 1.0f) : Vec4(shade, shade, shade, 0.9f);
  dl.AddRect(lo, hi, to_imgui(border), 6.0f * scale, 0, (focused ? 4.0f : 2.0f) * scale);
  // Half the button's height, capped at 22 scaled pixels: at scale 1 a button 30 high gets 15 px
  // text, one 60 high gets 22 px.
  const float size = std::min(r.w * 0.5f, 22.0f * scale);
  ImFont* font = font_for(size);
  const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0.0f, label.c_str());
  dl.AddText(font, size, aligned(r, text, TextAlign::middle_center), to_imgui({shade, shade, shade, 1.0f}),
             label.c_str());
}

ImVec2 lo_of(const GuiRect& r) { return {r.x, r.y}; }
ImVec2 hi_of(const GuiRect& r) { return {r.x + r.z, r.y + r.w}; }

void draw_gui_text(ImDrawList& dl, const GuiCall& c) {
  if (c.text.empty()) return;
  // A window's caption sits in its title row; its padding places the contents.
  const float pad = c.kind == GuiKind::window ? 2.0f : c.look.padding;
  // A control narrower than twice its padding gets a wrap width of 0, which Dear ImGui takes as no
  // wrapping; the caller's clip rectangle then cuts the text.
  dl.AddText(font_for(c.look.font_size), c.look.font_size, ImVec2(c.rect.x + pad, c.rect.y + pad), to_imgui(c.look.text_color),
             c.text.c_str(), nullptr, std::max(0.0f, c.rect.z - 2.0f * pad));
}

}  // namespace

bool HudPass::init(SDL_Window* window, SDL_GLContext context) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Keeps Dear ImGui from writing a settings file into the working directory.
  io.IniFilename = nullptr;
  // The window shows and hides the pointer for looking; the GUI must not set it back.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  // Without the font file the atlas stays empty, and Dear ImGui puts in its built-in font when it
  // builds the atlas.
  if (std::filesystem::exists(font_file)) {
    ImFontConfig config;
    config.PixelSnapH = true;
    for (float size : font_sizes) io.Fonts->AddFontFromFileTTF(font_file, size, &config);
  }
  // The renderer backend is started only if the platform backend was; both must succeed before
  // anything is drawn.
  ready_ = ImGui_ImplSDL2_InitForOpenGL(window, context) && ImGui_ImplOpenGL3_Init("#version 130");
  return ready_;
}

void HudPass::shutdown() {
  // Covers a pass that was never started and a second call.
  if (!ImGui::GetCurrentContext()) return;
  for (auto& [name, t] : textures_) glDeleteTextures(1, &t.id);
  textures_.clear();
  // The backends keep their state in the Dear ImGui context, so they end before it is destroyed.
  if (ready_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  ImGui::DestroyContext();
  ready_ = false;
}

void HudPass::process_event(const SDL_Event& e) {
  if (ready_) ImGui_ImplSDL2_ProcessEvent(&e);
}

unsigned HudPass::texture(World& world, const std::string& name) {
  const auto img = world.singleton<Assets>().texture(name, world.log);
  // A new name gets an entry with id 0, which means no GL texture has been made yet.
  GlTexture& t = textures_[name];
  if (t.id != 0 && t.version == img->version) return t.id;
  if (t.id == 0) glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  // Only the base level is uploaded. GL's default minifying filter expects mipmaps, and without
  // them the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A changed asset is uploaded into the same GL name, so the new image may have another size
  // without the id changing.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img->rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  t.version = img->version;
  return t.id;
}

void HudPass::draw(World& world) {
  if (!ready_) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // The foreground list can be drawn to without opening any Dear ImGui window.
  ImDrawList& dl = *ImGui::GetForegroundDrawList();
  const Screen& s = world.singleton<Screen>();
  const Vec2 screen(static_cast<float>(s.width), static_cast<float>(s.height));
  // The HUD keeps the system's texts; they are drawn in the visitor's language.
  const Texts& texts = world.singleton<Texts>();
  const Hud* hud = world.find_service<Hud>();
  const HudButton* focused = hud ? hud->focused(world) : nullptr;
  for (const ComponentHandle& h : world.singleton<HudElements>().shown) {
    // A null component fails each cast below and is passed over.
    Component* c = h.get();
    if (auto* img = dynamic_cast<HudImage*>(c)) {
      draw_image(dl, *img, screen, img->texture.empty() ? 0u : texture(world, img->texture));
    } else if (auto* t = dynamic_cast<HudText*>(c)) {
      // The buffer can be overwritten by the next element, because the draw list turns text into
      // glyph quads at once and keeps no pointer to it.
      texts.shown(t->text, shown_text_);
      draw_text(dl, *t, screen, shown_text_);
    } else if (auto* b = dynamic_cast<HudButton*>(c)) {
      texts.shown(b->label, shown_text_);
      draw_button(dl, *b, screen, shown_text_, b == focused);
    }
  }
  draw_gui(world, dl);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine

namespace engine {

// Labels drawn from a texture keep its aspect ratio inside their rectangle, centred.
void HudPass::draw_picture(World& world, ImDrawList& dl, const GuiCall& c) {
  const auto img = world.singleton<Assets>().texture(c.texture, world.log);
  // Guards the divisions below.
  if (img->width <= 0 || img->height <= 0) return;
  // The tighter side decides: a 200 by 100 image in a 100 by 100 rectangle gets min(0.5, 1) = 0.5,
  // so it is drawn 100 by 50 with 25 free above and below.
  const float scale = std::min(c.rect.z / static_cast<float>(img->width), c.rect.w / static_cast<float>(img->height));
  const float w = static_cast<float>(img->width) * scale, h = static_cast<float>(img->height) * scale;
  const ImVec2 lo(c.rect.x + (c.rect.z - w) * 0.5f, c.rect.y + (c.rect.w - h) * 0.5f);
  const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture(world, c.texture)));
  dl.AddImage(id, lo, ImVec2(lo.x + w, lo.y + h), ImVec2(0, 1), ImVec2(1, 0));
}

void HudPass::draw_gui(World& world, ImDrawList& dl) {
  const Gui* gui = world.find_service<Gui>();
  if (!gui) return;
  for (const GuiCall& c : gui->record()) {
    // False makes the call's clip replace the current one instead of being intersected with it.
    dl.PushClipRect(lo_of(c.clip), hi_of(c.clip), false);
    if (c.look.background.w > 0.0f) dl.AddRectFilled(lo_of(c.rect), hi_of(c.rect), to_imgui(c.look.background));
    if (c.kind == GuiKind::slider) {
      const float span = c.range.y - c.range.x;
      // With range 0 to 10, value 2.5 and a rectangle at x 100 and 200 wide, this is 0.25 and the
      // knob is centred at 150. An empty range puts it at the left end.
      const float at = span != 0.0f ? (c.value - c.range.x) / span : 0.0f;
      const float knob = c.rect.x + c.rect.z * std::clamp(at, 0.0f, 1.0f);
      dl.AddRectFilled(ImVec2(knob - 4.0f, c.rect.y), ImVec2(knob + 4.0f, c.rect.y + c.rect.w),
                       to_imgui(c.look.text_color));
    } else if ((c.kind == GuiKind::toggle || c.kind == GuiKind::selection_grid) && c.value > 0.0f) {
      dl.AddRect(lo_of(c.rect), hi_of(c.rect), to_imgui(c.look.text_color), 0.0f, 0, 2.0f);
    }
    if (!c.texture.empty()) draw_picture(world, dl, c);
    draw_gui_text(dl, c);
    dl.PopClipRect();
  }
}

}  // namespace engine
