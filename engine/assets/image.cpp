#include "engine/assets/image.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace engine {
namespace {

void flip_rows(std::uint8_t* pixels, int width, int height) {
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = pixels + row * y;
    std::uint8_t* b = pixels + row * (height - 1 - y);
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

bool take(Image& out, stbi_uc* data, int w, int h, std::string& error) {
  if (!data) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  flip_rows(out.rgba.data(), w, h);
  out.placeholder = false;
  ++out.version;
  return true;
}

}  // namespace

bool decode_image(Image& out, const std::filesystem::path& file, std::string& error) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(file.c_str(), &w, &h, &n, 4);
  return take(out, data, w, h, error);
}

bool decode_image(Image& out, const std::uint8_t* data, std::size_t size, std::string& error) {
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
  return take(out, pixels, w, h, error);
}

Image magenta_image(std::string name) {
  Image img;
  img.name = std::move(name);
  img.width = img.height = 2;
  img.rgba = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255};
  img.placeholder = true;
  return img;
}

bool write_png(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba_bottom_up) {
  if (width <= 0 || height <= 0) return false;
  // PNG stores the top row first.
  std::vector<std::uint8_t> rows(rgba_bottom_up, rgba_bottom_up + static_cast<std::size_t>(width) * height * 4);
  flip_rows(rows.data(), width, height);
  return stbi_write_png(file.c_str(), width, height, 4, rows.data(), width * 4) != 0;
}

}  // namespace engine
