#pragma once
// The demo's figures as smooth skinned meshes: townsfolk in a few palettes, the guard, the smith and the
// horse, each a glTF model whose bones keep the names their clips address, with a fine mesh and a coarse
// one for far away. The zone files place them through `figure_components`.
#include "output.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace content_gen {

enum class Figure { townsfolk_0, townsfolk_1, townsfolk_2, townsfolk_3, guard, smith, horse };

void write_figures(Output& out);

// The model file of a figure.
std::string figure_model(Figure f);

// The components that make the figure's model under the object at `path` and switch its meshes by the
// camera's distance; the figure's own animation components go after them.
nlohmann::json figure_components(Figure f, const std::string& path);

}  // namespace content_gen
