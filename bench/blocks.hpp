#pragma once
// Frames drawn in short alternating blocks of two sides (a feature on and off, two worlds), so that the other
// work of a shared machine weighs on both alike. Medians of the blocks' ratios resist the bursts of that work;
// the processor time of the process (the rendering threads included) is the steadier measure.
#include <chrono>
#include <vector>

namespace bench_blocks {

// Processor time of the whole process: the renderer's worker threads included, other processes not.
double process_cpu_seconds();
// Processor time of the calling thread alone: the main thread, which bins and vertex-shades for the rasteriser.
double thread_cpu_seconds();
double median(std::vector<double> v);
// The part of an "on over off" figure that the switched feature costs, in per cent.
double share(double on_over_off);

struct Block {
  double wall = 0.0;
  double cpu = 0.0;   // the process's
  double main = 0.0;  // the calling thread's
};

// Times `counted` calls of `frame` after `settle` that are not counted.
template <class Frame>
Block time_block(int settle, int counted, Frame&& frame) {
  for (int i = 0; i < settle; ++i) frame();
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = process_cpu_seconds(), main_start = thread_cpu_seconds();
  for (int i = 0; i < counted; ++i) frame();
  Block b;
  b.main = thread_cpu_seconds() - main_start;
  b.cpu = process_cpu_seconds() - cpu_start;
  b.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return b;
}

// The blocks of both sides summed, and the ratios of side 1 to side 0 block by block.
struct Alternation {
  Block sum[2];
  std::vector<double> wall_ratios, cpu_ratios, main_ratios;

  void add(const Block& side0, const Block& side1);
  bool empty() const { return wall_ratios.empty(); }
};

}  // namespace bench_blocks
