#include "engine/assets/image.hpp"

#include "engine/assets/assets.hpp"

#include <fmt/format.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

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

enum class Format { none, png, jpeg };

// Only these two formats reach a decoder: every other one stb knows is more code an author's file
// could reach.
Format format_of(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr std::uint8_t jpeg[] = {0xff, 0xd8, 0xff};
  const auto starts_with = [&](const auto& sig) {
    return size >= std::size(sig) && std::equal(std::begin(sig), std::end(sig), data);
  };
  return starts_with(png) ? Format::png : starts_with(jpeg) ? Format::jpeg : Format::none;
}

// JPEG goes to libjpeg-turbo: the stb of Debian 12 writes past its Huffman table on a malformed
// table in a nine-byte file.
class JpegDecoder {
 public:
  JpegDecoder() : handle_(tjInitDecompress()) {}
  ~JpegDecoder() {
    if (handle_) tjDestroy(handle_);
  }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  std::optional<std::string> header(const std::uint8_t* data, std::size_t size, int& w, int& h) {
    int subsampling = 0, colorspace = 0;
    if (!handle_) return std::string("no JPEG decoder");
    if (tjDecompressHeader3(handle_, data, static_cast<unsigned long>(size), &w, &h, &subsampling, &colorspace) != 0) {
      return error();
    }
    return {};
  }
  // Rows come bottom first, as the engine keeps them.
  std::optional<std::string> decode(const std::uint8_t* data, std::size_t size, int w, int h, std::uint8_t* out) {
    if (tjDecompress2(handle_, data, static_cast<unsigned long>(size), out, w, 0, h, TJPF_RGBA,
                      TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING) != 0) {
      return error();
    }
    return {};
  }

 private:
  std::string error() const {
    const char* text = tjGetErrorStr2(handle_);
    return std::string(text && *text ? text : "cannot decode the JPEG image");
  }
  tjhandle handle_;
};

std::optional<std::string> check_size(int w, int h, int max_side) {
  if (w <= 0 || h <= 0) return std::string("the image has no pixels");
  if (w > max_side || h > max_side) {
    return fmt::format("{} x {} pixels, larger than the limit of {} x {}", w, h, max_side, max_side);
  }
  return {};
}

std::optional<std::string> png_header(const std::uint8_t* data, std::size_t size, int& w, int& h) {
  int n = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &n)) {
    return std::string(stbi_failure_reason() ? stbi_failure_reason() : "unreadable header");
  }
  return {};
}

bool decode_jpeg(Image& out, const std::uint8_t* data, std::size_t size, std::string& error, int max_side) {
  JpegDecoder jpeg;
  int w = 0, h = 0;
  std::optional<std::string> refused = jpeg.header(data, size, w, h);
  if (!refused) refused = check_size(w, h, max_side);
  std::vector<std::uint8_t> pixels;
  if (!refused) {
    pixels.resize(static_cast<std::size_t>(w) * h * 4);
    refused = jpeg.decode(data, size, w, h, pixels.data());
  }
  if (refused) {
    error = *refused;
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba = std::move(pixels);
  out.placeholder = false;
  ++out.version;
  return true;
}

bool take(Image& out, stbi_uc* data, int w, int h, std::string& error) {
  if (!data || w <= 0 || h <= 0) {
    stbi_image_free(data);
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

bool decode_image(Image& out, const std::filesystem::path& file, std::string& error, int max_side) {
  std::string bytes;
  if (std::optional<std::string> unread = read_whole_file(file, max_asset_file_bytes, bytes)) {
    error = *unread;
    return false;
  }
  return decode_image(out, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error, max_side);
}

bool decode_image(Image& out, const std::uint8_t* data, std::size_t size, std::string& error, int max_side) {
  if (size > static_cast<std::size_t>(INT_MAX)) {
    error = "the file is too large";
    return false;
  }
  const Format format = format_of(data, size);
  if (format == Format::none) {
    error = "not a PNG or JPEG image";
    return false;
  }
  if (format == Format::jpeg) return decode_jpeg(out, data, size, error, max_side);
  int w = 0, h = 0;
  std::optional<std::string> refused = png_header(data, size, w, h);
  if (!refused) refused = check_size(w, h, max_side);
  if (refused) {
    error = *refused;
    return false;
  }
  int n = 0;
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
