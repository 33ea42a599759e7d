/*
 * Reads files into strings under a byte limit. read_whole_file refuses a file that is not regular
 * or is too large and says why; read_text_file takes what comes up to its limit and drops the rest
 * without a word.
 */
#include "engine/core/files.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

std::optional<std::string> read_whole_file(const fs::path& file, std::uintmax_t max_bytes, std::string& out) {
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (st.type() == fs::file_type::not_found) return "no such file";
  if (st.type() == fs::file_type::directory) return "is a folder, not a file";
  if (ec || st.type() != fs::file_type::regular) return "is not a regular file";
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return "cannot be read";
  if (size > max_bytes) return fmt::format("is {} bytes, larger than the limit of {} bytes", size, max_bytes);
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot be opened";
  // A file that grew after its size was taken is read no further than one byte past the limit.
  out.clear();
  out.reserve(static_cast<std::size_t>(size));
  char chunk[16384];
  // The last, partly filled read puts the stream in a failed state but still delivers bytes, so
  // the loop goes by gcount.
  while (out.size() <= max_bytes && in.read(chunk, sizeof chunk).gcount() > 0) {
    out.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (out.size() > max_bytes) return fmt::format("is larger than the limit of {} bytes", max_bytes);
  return {};
}

std::string read_text_file(const fs::path& file, std::size_t max_bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  // The buffer starts at the full limit and is cut to what arrived: a 10-byte file ends as 10
  // characters.
  std::string text(max_bytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(max_bytes));
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return text;
}

}  // namespace engine
