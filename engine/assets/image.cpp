/*
 * Turns PNG and JPEG data into RGBA images with the bottom row first, and writes such pixels out
 * as PNG. Decoding from a path reads the whole file and passes its bytes on to the decoding from
 * memory, which picks the decoder by the leading bytes and not by the file's name. Both decoders
 * read the header and check the dimensions against max_side before they allocate any pixels. They
 * touch the image only after everything has succeeded, so a failure leaves it as it was and gives
 * the reason in error.
 */
#include "engine/assets/image.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/files.hpp"

#include <fmt/format.h>
#include <png.h>
#include <stb_image_write.h>
#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

namespace engine {
namespace {

// Swaps rows in place from the outside in, at four bytes a pixel. With 5 rows, 0 and 4 change
// places, then 1 and 3; the middle row stays.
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
    // The length is tested first, so data shorter than a signature is not read past its end.
    return size >= std::size(sig) && std::equal(std::begin(sig), std::end(sig), data);
  };
  return starts_with(png) ? Format::png : starts_with(jpeg) ? Format::jpeg : Format::none;
}

// Decoding goes to libpng and libjpeg-turbo rather than stb: Debian 12's stb writes past its
// Huffman table on a malformed nine-byte JPEG, and grows a PNG's data buffer to whatever a chunk
// length claims.
class JpegDecoder {
 public:
  JpegDecoder() : handle_(tjInitDecompress()) {}
  ~JpegDecoder() {
    if (handle_) tjDestroy(handle_);
  }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // Must be called before decode: the test for a missing handle is made here alone, and w and h
  // tell the caller how large decode's output has to be.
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
    // A pitch of 0 means rows packed without gaps, so out must hold w * h * 4 bytes. Stopping on
    // warnings turns damaged data, which the library would otherwise patch over, into an error.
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

// Returns the reason for a refusal, or nothing when both sides lie between 1 and max_side.
std::optional<std::string> check_size(int w, int h, int max_side) {
  if (w <= 0 || h <= 0) return std::string("the image has no pixels");
  if (w > max_side || h > max_side) {
    return fmt::format("{} x {} pixels, larger than the limit of {} x {}", w, h, max_side, max_side);
  }
  return {};
}

bool decode_png(Image& out, const std::uint8_t* data, std::size_t size, std::string& error, int max_side) {
  // libpng's simplified interface requires the struct to be zeroed and its version set before the
  // first call.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  std::optional<std::string> refused;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    refused = png.message;
  } else {
    // PNG sizes are unsigned, so they are capped at INT_MAX before the cast; a huge width would
    // otherwise turn negative.
    refused = check_size(static_cast<int>(std::min<png_uint_32>(png.width, INT_MAX)),
                         static_cast<int>(std::min<png_uint_32>(png.height, INT_MAX)), max_side);
  }
  std::vector<std::uint8_t> pixels;
  if (!refused) {
    // Set between reading the header and reading the pixels, this has libpng convert whatever the
    // file holds to four 8-bit channels. The size and stride macros depend on it too.
    png.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(png));
    // A negative stride puts the bottom row first, as the engine keeps them.
    const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), stride, nullptr)) refused = png.message;
  }
  // Reached on success and failure alike, so libpng's state is released either way. The error text
  // has been copied into refused by then.
  png_image_free(&png);
  if (refused) {
    error = *refused;
    return false;
  }
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.rgba = std::move(pixels);
  out.placeholder = false;
  // Goes up once for each successful decode into this image, so a change of pixels can be told
  // from the number.
  ++out.version;
  return true;
}

bool decode_jpeg(Image& out, const std::uint8_t* data, std::size_t size, std::string& error, int max_side) {
  JpegDecoder jpeg;
  int w = 0, h = 0;
  std::optional<std::string> refused = jpeg.header(data, size, w, h);
  if (!refused) refused = check_size(w, h, max_side);
  std::vector<std::uint8_t> pixels;
  if (!refused) {
    // The cast comes first so that the product is not computed in int: 30000 x 30000 x 4 is 3.6
    // billion, beyond what an int holds.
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
  // Keeps the later cast to unsigned long from cutting the size short on platforms where that type
  // has 32 bits.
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
  return decode_png(out, data, size, error, max_side);
}

// Four opaque magenta pixels, marked as a placeholder; a later successful decode into the same
// image clears the mark.
Image magenta_image(std::string name) {
  Image img;
  img.name = std::move(name);
  img.width = img.height = 2;
  img.rgba = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255};
  img.placeholder = true;
  return img;
}

// Takes pixels bottom row first and works on a copy, as the caller's are const and the rows have
// to be flipped. Returns false for an empty size or when the file cannot be written.
bool write_png(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba_bottom_up) {
  if (width <= 0 || height <= 0) return false;
  // PNG stores the top row first.
  std::vector<std::uint8_t> rows(rgba_bottom_up, rgba_bottom_up + static_cast<std::size_t>(width) * height * 4);
  flip_rows(rows.data(), width, height);
  return stbi_write_png(file.c_str(), width, height, 4, rows.data(), width * 4) != 0;
}

}  // namespace engine
