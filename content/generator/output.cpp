/*
 * Writes each file whole under the content folder, its parent folders made first. Every error path
 * ends in fail, which reports it and counts it towards failed().
 */
#include "output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace content_gen {

void say(std::string_view line) {
  // A string_view need not end in a null, so its length is passed as the precision.
  std::fprintf(stderr, "town_content_gen: %.*s\n", static_cast<int>(line.size()), line.data());
}

void Output::text(const std::filesystem::path& file, std::string_view text) { write(file, text.data(), text.size()); }

void Output::bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  write(file, bytes.data(), bytes.size());
}

void Output::fail(const std::filesystem::path& file, std::string_view why) {
  say("cannot write " + (folder_ / file).string() + ": " + std::string(why));
  ++failures_;
}

void Output::write(const std::filesystem::path& file, const void* data, std::size_t size) {
  const std::filesystem::path path = folder_ / file;
  std::error_code made;
  std::filesystem::create_directories(path.parent_path(), made);
  if (made) return fail(file, made.message());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return fail(file, std::strerror(errno));
  const bool written = std::fwrite(data, 1, size, f) == size;
  // Kept before fclose can overwrite it. fclose may fail as well, since buffered data can reach
  // the disk only then; either way the file counts as one failure.
  const int write_error = errno;
  if (std::fclose(f) != 0) return fail(file, std::strerror(errno));
  if (!written) fail(file, std::strerror(write_error));
}

}  // namespace content_gen
