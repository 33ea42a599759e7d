// The checks of a glTF file's JSON made before Assimp reads it, on large files: an array of empty
// objects and a flat list of nodes. The time per object should not grow with their number. The file
// ends with an accessor without a buffer view, so it is refused after every check and before Assimp.
#include "engine/assets/gltf.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path write_model(const std::string& name, const std::string& text) {
  const fs::path folder = fs::temp_directory_path() / ("town_gltf_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

std::string model_text(const std::string& body) {
  return std::string(R"({"asset":{"version":"2.0"},"accessors":[{"count":1,"type":"SCALAR","componentType":5126}],)")
      .append(body)
      .append("}");
}

void refuse_repeatedly(benchmark::State& state, const fs::path& file) {
  std::string error;
  std::vector<std::string> skipped;
  for (auto _ : state) {
    error.clear();
    benchmark::DoNotOptimize(engine::import_gltf(file, error, skipped));
  }
  if (error.find("accessor 0") == std::string::npos) state.SkipWithError(error.c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  fs::remove_all(file.parent_path());
}

void BM_GltfCheckEmptyObjects(benchmark::State& state) {
  std::string objects;
  for (std::int64_t i = 0; i < state.range(0); ++i) objects += i ? ",{}" : "{}";
  refuse_repeatedly(state,
                    write_model("objects.gltf", model_text(std::string(R"("extras":[)").append(objects).append("]"))));
}
BENCHMARK(BM_GltfCheckEmptyObjects)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_GltfCheckFlatNodes(benchmark::State& state) {
  std::string nodes, top;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    nodes.append(i ? "," : "").append(R"({"name":"n)").append(std::to_string(i)).append(R"("})");
    top.append(i ? "," : "").append(std::to_string(i));
  }
  const std::string body = std::string(R"("scenes":[{"nodes":[)").append(top).append(R"(]}],"nodes":[)").append(nodes);
  refuse_repeatedly(state, write_model("nodes.gltf", model_text(body + "]")));
}
BENCHMARK(BM_GltfCheckFlatNodes)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
