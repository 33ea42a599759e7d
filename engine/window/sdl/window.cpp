/*
 * Opens the SDL window with its GL context, falling back to an offscreen one, and installs a
 * service that keeps both for the life of the world. At the start of a frame the service empties
 * SDL's event queue into the GUI, the gamepad service and the input, then brings pointer capture
 * and full screen in line with what the input and settings ask for. The renderer, once attached,
 * calls back to draw the HUD over its picture, and presenting swaps the buffers. The screen's size
 * is shared state: it is set on opening, updated by size events and read to turn pointer and touch
 * points into the input's coordinates.
 */
#include "engine/window/window.hpp"

#include "engine/core/screen.hpp"
#include "engine/input/input.hpp"
#include "engine/render/osg/renderer.hpp"
#include "engine/scene/world.hpp"
#include "engine/settings/settings.hpp"
#include "engine/window/sdl/gamepad.hpp"
#include "engine/window/sdl/hud_pass.hpp"

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace engine {
namespace {

// The place of each `Key`, in the enum's order.
constexpr std::array<SDL_Scancode, key_count> places = {
    SDL_SCANCODE_A,      SDL_SCANCODE_B,         SDL_SCANCODE_C,        SDL_SCANCODE_D,         SDL_SCANCODE_E,
    SDL_SCANCODE_F,      SDL_SCANCODE_G,         SDL_SCANCODE_H,        SDL_SCANCODE_I,         SDL_SCANCODE_J,
    SDL_SCANCODE_K,      SDL_SCANCODE_L,         SDL_SCANCODE_M,        SDL_SCANCODE_N,         SDL_SCANCODE_O,
    SDL_SCANCODE_P,      SDL_SCANCODE_Q,         SDL_SCANCODE_R,        SDL_SCANCODE_S,         SDL_SCANCODE_T,
    SDL_SCANCODE_U,      SDL_SCANCODE_V,         SDL_SCANCODE_W,        SDL_SCANCODE_X,         SDL_SCANCODE_Y,
    SDL_SCANCODE_Z,      SDL_SCANCODE_0,         SDL_SCANCODE_1,        SDL_SCANCODE_2,         SDL_SCANCODE_3,
    SDL_SCANCODE_4,      SDL_SCANCODE_5,         SDL_SCANCODE_6,        SDL_SCANCODE_7,         SDL_SCANCODE_8,
    SDL_SCANCODE_9,      SDL_SCANCODE_SPACE,     SDL_SCANCODE_RETURN,   SDL_SCANCODE_ESCAPE,    SDL_SCANCODE_TAB,
    SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT,   SDL_SCANCODE_LCTRL,     SDL_SCANCODE_RCTRL,
    SDL_SCANCODE_LALT,   SDL_SCANCODE_RALT,      SDL_SCANCODE_UP,       SDL_SCANCODE_DOWN,      SDL_SCANCODE_LEFT,
    SDL_SCANCODE_RIGHT,  SDL_SCANCODE_KP_PLUS,   SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_KP_ENTER,  SDL_SCANCODE_F1,
    SDL_SCANCODE_F2,     SDL_SCANCODE_F3,        SDL_SCANCODE_F4,       SDL_SCANCODE_F5,        SDL_SCANCODE_F6,
    SDL_SCANCODE_F7,     SDL_SCANCODE_F8,        SDL_SCANCODE_F9,       SDL_SCANCODE_F10,       SDL_SCANCODE_F11,
    SDL_SCANCODE_F12};

// Finds the physical key by its index in the table, which is why the table must follow the enum's
// order. Scancodes outside the table give nothing.
std::optional<Key> place_of(SDL_Scancode s) {
  for (int i = 0; i < key_count; ++i) {
    if (places[i] == s) return static_cast<Key>(i);
  }
  return std::nullopt;
}

// Finds the key by what the visitor's layout prints on it, unlike `place_of`: the key in the place
// of W on a French keyboard is `Key::w` there and `Key::z` here. The ranges rely on letters,
// digits and function keys being consecutive in `Key`: SDLK_c is 2 past SDLK_a, so it becomes the
// key 2 past `Key::a`.
std::optional<Key> key_of(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::a) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::f1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_SPACE: return Key::space;
    case SDLK_RETURN: return Key::enter;
    case SDLK_ESCAPE: return Key::escape;
    case SDLK_TAB: return Key::tab;
    case SDLK_BACKSPACE: return Key::backspace;
    case SDLK_LSHIFT: return Key::left_shift;
    case SDLK_RSHIFT: return Key::right_shift;
    case SDLK_LCTRL: return Key::left_ctrl;
    case SDLK_RCTRL: return Key::right_ctrl;
    case SDLK_LALT: return Key::left_alt;
    case SDLK_RALT: return Key::right_alt;
    case SDLK_UP: return Key::up;
    case SDLK_DOWN: return Key::down;
    case SDLK_LEFT: return Key::left;
    case SDLK_RIGHT: return Key::right;
    case SDLK_KP_PLUS: return Key::keypad_plus;
    case SDLK_KP_MINUS: return Key::keypad_minus;
    case SDLK_KP_ENTER: return Key::keypad_enter;
    default: return std::nullopt;
  }
}

// SDL counts left, middle, right as 1, 2, 3, while the input takes left, right, middle as 0, 1, 2.
// Other buttons give -1, which the caller drops.
int button_of(Uint8 b) {
  if (b == SDL_BUTTON_LEFT) return 0;
  if (b == SDL_BUTTON_RIGHT) return 1;
  if (b == SDL_BUTTON_MIDDLE) return 2;
  return -1;
}

// A variable that is set but empty counts as no display.
bool has_display() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// Owns the window, its GL context, the HUD pass and one use of SDL's video subsystem, all handed
// over by `open_window`.
class WindowService : public Service {
 public:
  // The order matters: the HUD deletes its textures while the GL context is alive, the context
  // goes before its window, and the video subsystem goes last.
  ~WindowService() override {
    hud.shutdown();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Installed before the input service, so that the events become this frame's input.
  void begin_frame(World& world) override {
    Input* input = world.find_service<Input>();
    // Done before the events are read; a change of layout found among them therefore renames the
    // keys at the start of the next frame.
    if (input && !labels_sent_) name_keys(*input);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // The GUI library and the input both see each event; neither takes it from the other.
      hud.process_event(e);
      feed(world, input, e);
    }
    // After the queue is empty, so motion in it was judged by the capture in force since the last
    // frame.
    if (input) hold_pointer(*input);
    follow_full_screen(world);
  }

  // The frame, HUD and GUI included, was drawn by the render stage.
  void present(World&) override { SDL_GL_SwapWindow(window); }

  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Not owned, and null until `attach_renderer`; size events before that only update the screen
  // and the settings.
  OsgRenderer* renderer = nullptr;
  HudPass hud;
  // Turns off pointer capture, full screen and the remembering of the window's size.
  bool offscreen = false;

 private:
  // Relative mode hides the pointer and reports motion past the screen's edges; a window without the
  // focus never keeps the pointer.
  void hold_pointer(Input& input) {
    const bool focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    const bool hold = input.pointer_for_look && focused && !offscreen;
    // Told to the input in every frame, also when nothing changed.
    input.pointer_captured = hold;
    // SDL is called only on a change; otherwise a free pointer would be pulled back to the middle
    // in every frame.
    if (hold == holding_) return;
    holding_ = hold;
    SDL_SetRelativeMouseMode(hold ? SDL_TRUE : SDL_FALSE);
    if (hold) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // A released pointer reappears in the middle of the window, at 640, 360 for one of 1280 by
    // 720.
    SDL_WarpMouseInWindow(window, w / 2, h / 2);
  }

  // The capture last asked of SDL, compared with the wanted one in each frame.
  bool holding_ = false;
  // The mode last asked of SDL; false at first because the window is created without full screen.
  bool full_screen_ = false;

  // Borderless, at the desktop's size: no change of video mode, so switching is quick and safe.
  void follow_full_screen(World& world) {
    const Settings* settings = world.find_service<Settings>();
    if (!settings || offscreen || settings->values().full_screen == full_screen_) return;
    // Set before the switch, so that the size event it causes is judged by the new mode and the
    // full screen's size is not saved.
    full_screen_ = settings->values().full_screen;
    SDL_SetWindowFullscreen(window, full_screen_ ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
  }

  // The window's own size is remembered for the next run, the full screen's is not.
  void remember_size(World& world, int w, int h) const {
    Settings* settings = world.find_service<Settings>();
    if (!settings || offscreen || full_screen_) return;
    // A copy of all the values, so that changing the size leaves the other settings as they are.
    VisitorSettings v = settings->values();
    v.window_width = w;
    v.window_height = h;
    settings->change(world, v);
  }

  // Cleared again when the keyboard layout changes.
  bool labels_sent_ = false;

  // The visitor's layout names each place: the place of W shows "Z" on a French keyboard.
  void name_keys(Input& input) {
    for (int i = 0; i < key_count; ++i) {
      const char* name = SDL_GetKeyName(SDL_GetKeyFromScancode(places[i]));
      // A place without a name in this layout keeps the label it had.
      if (name && *name) input.set_key_label(static_cast<Key>(i), name);
    }
    labels_sent_ = true;
  }

  void feed(World& world, Input* input, const SDL_Event& e) {
    if (e.type == SDL_QUIT) world.request_quit();
    // This event comes for changes made by the program as well as by the visitor, so switching
    // full screen also passes through here.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      resize(world, e.window.data1, e.window.data2);
    }
    if (e.type == SDL_KEYMAPCHANGED) labels_sent_ = false;
    feed_gamepad_event(world, e);
    if (input) feed_input(world, *input, e);
  }

  void feed_input(World& world, Input& input, const SDL_Event& e) const {
    // Read anew for each event, so that a point following a size change in the same queue uses the
    // new height.
    const auto h = static_cast<float>(world.singleton<Screen>().height);
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Only the first press and the release count; the system's auto-repeat would look like
        // further presses.
        if (e.key.repeat) break;
        input.feed_key(place_of(e.key.keysym.scancode), key_of(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (int b = button_of(e.button.button); b >= 0) input.feed_mouse_button(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_MOUSEMOTION:
        // A pointer asked for looking but not held (the window lost the focus) only passes over the window.
        if (holding_ || !input.pointer_for_look) {
          // SDL's y grows downwards and the input's upwards: a move up by 5 arrives as -5 and is
          // passed on as 5.
          input.feed_mouse_motion({static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
        }
        // Measured from the bottom: at height 720, a pointer 20 below the top edge is at 700.
        input.feed_mouse_position({static_cast<float>(e.motion.x), h - static_cast<float>(e.motion.y)});
        break;
      case SDL_MOUSEWHEEL: input.feed_scroll(static_cast<float>(e.wheel.y)); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: feed_touch(world, input, e.tfinger, e.type); break;
      default: break;
    }
  }

  // SDL gives touches as fractions of the window from its upper left corner, so they are scaled to
  // the screen and y is turned over: y 0.25 at height 720 becomes 540. Touch counts as supported
  // from the first finger event on.
  static void feed_touch(World& world, Input& input, const SDL_TouchFingerEvent& f, Uint32 type) {
    const Screen& s = world.singleton<Screen>();
    const TouchPhase phase =
        type == SDL_FINGERDOWN ? TouchPhase::began : (type == SDL_FINGERUP ? TouchPhase::ended : TouchPhase::moved);
    input.set_touch_supported(true);
    input.feed_touch(static_cast<int>(f.fingerId), phase,
                     {f.x * static_cast<float>(s.width), (1.0f - f.y) * static_cast<float>(s.height)});
  }

  void resize(World& world, int w, int h) {
    Screen& s = world.singleton<Screen>();
    s.width = w;
    s.height = h;
    if (renderer) renderer->resize(w, h);
    remember_size(world, w, h);
  }
};

// As returned by `create_context`, either both pointers are set or both are null, so checking the
// context is enough.
struct GlWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

// Single-sampled: the renderer multisamples the screen in a buffer of its own, so that anti-aliasing can change
// while the player runs.
GlWindow create_context(const WindowOptions& o) {
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  const Uint32 flags = SDL_WINDOW_OPENGL | (o.offscreen ? 0u : static_cast<Uint32>(SDL_WINDOW_RESIZABLE));
  GlWindow w;
  w.window =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w.window) return w;
  w.context = SDL_GL_CreateContext(w.window);
  // A window without a context is of no use here and is destroyed at once, leaving the caller
  // nothing to clean up.
  if (!w.context) {
    SDL_DestroyWindow(w.window);
    w.window = nullptr;
  }
  return w;
}

// Tries the real display first and falls back to SDL's offscreen driver, either when no display is
// named or when starting on it fails. The fallback is written into the options, since the window's
// flags, the swap interval and the service depend on it. False means that the offscreen driver
// failed too.
bool init_video(World& world, WindowOptions& o) {
  if (!o.offscreen && !has_display()) {
    world.log.line("no display: rendering offscreen");
    o.offscreen = true;
  }
  if (!o.offscreen && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  if (!o.offscreen) {
    world.log.linef("no display ({}): rendering offscreen", SDL_GetError());
    o.offscreen = true;
  }
  // The driver is chosen when the subsystem starts, so the hint must come before it.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

bool open_window(World& world, const WindowOptions& options) {
  // A copy, because `init_video` may turn it to offscreen.
  WindowOptions o = options;
  if (!init_video(world, o)) {
    world.log.linef("no window: {}", SDL_GetError());
    return false;
  }
  GlWindow gl = create_context(o);
  if (!gl.context) {
    world.log.linef("no GL context: {}", SDL_GetError());
    // No service exists yet whose destructor would do this.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GL_MakeCurrent(gl.window, gl.context);
  // On a display, swaps wait for the vertical sync; offscreen, frames run as fast as they can.
  SDL_GL_SetSwapInterval(o.offscreen ? 0 : 1);
  int w = o.width, h = o.height;
  // The size in pixels, which on a high-density display can be larger than the window size asked
  // for.
  SDL_GL_GetDrawableSize(gl.window, &w, &h);
  Screen& screen = world.singleton<Screen>();
  screen.width = w;
  screen.height = h;

  // From here on the service's destructor releases the window and the context.
  WindowService& window = world.add_service<WindowService>();
  window.window = gl.window;
  window.context = gl.context;
  window.offscreen = o.offscreen;
  // Not fatal: the window stays open and the HUD pass draws nothing.
  if (!window.hud.init(window.window, window.context)) world.log.line("HUD not drawn: the GUI could not start");
  return true;
}

void set_window_title(World& world, const std::string& title) {
  if (WindowService* window = world.find_service<WindowService>()) SDL_SetWindowTitle(window->window, title.c_str());
}

void attach_renderer(World& world, OsgRenderer& renderer) {
  WindowService* window = world.find_service<WindowService>();
  if (!window) return;
  window->renderer = &renderer;
  renderer.set_on_screen(!window->offscreen);
  // The callback keeps a reference to the world and a bare pointer to the service, so the renderer
  // must not draw after either is gone.
  renderer.set_overlay([&world, window] { window->hud.draw(world); });
}

}  // namespace engine
