#pragma once
// What each pass of a frame handed to the GL (draws and triangles), read from the render stages that a viewer's
// cull fills for its draw: the same count for the player's renderer and for any bare OpenSceneGraph program, so
// that two programs said to draw the same frame can be held to it.
#include <benchmark/benchmark.h>
#include <osg/Camera>

#include <array>
#include <functional>

namespace bench_passes {

enum Pass { shadow, mirror, occlusion, main_view, overlay, pass_count };

struct Count {
  double draws = 0.0;
  double triangles = 0.0;
};
using Counts = std::array<Count, pass_count>;

// Screen passes that draw over the main view (edge smoothing, HUD) carry this name on their camera; the colour
// texture that stands in for the screen carries `screen_name`.
inline constexpr const char* overlay_name = "overlay";
inline constexpr const char* screen_name = "screen";

// The frame that `frame` draws with the viewer whose master camera this is. A pass is known by what its camera draws
// into: a depth texture alone is the shadow map, a 2 x 2 colour texture the occlusion camera, another texture the
// mirror, the window (or the texture named `screen_name`) the main view.
Counts count_frame(osg::Camera& master, const std::function<void()>& frame);
// The master camera of the GL context made last: a world's renderer's, right after the world opened its picture.
osg::Camera* newest_master_camera();
// Waits for the GL at the end of each frame that the master camera draws, after every final draw callback set
// before: the frame is then drawn, not only queued, before its buffers are swapped.
void finish_every_frame(osg::Camera& master);
// The current GUI context's last frame, as draws and triangles.
Count gui_last_frame();
// Per pass, "<side>_<pass>_draws" and "<side>_<pass>_tris".
void report(benchmark::State& state, const char* side, const Counts& counts);

}  // namespace bench_passes
