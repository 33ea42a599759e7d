#pragma once
// Every file the generator writes goes through one Output, so that each is written the same way: its folder made
// when missing, JSON in one indentation, and a failure told in one line naming the file and remembered, so that the
// run ends with a non-zero status.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace content_gen {

// One space: the zone files, by far the largest of the JSON files and the ones read by hand, have always had it.
inline constexpr int json_indent = 1;

// One line on the standard error, after the program's name.
void say(std::string_view line);

class Output {
 public:
  explicit Output(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The content folder; every `file` below is relative to it.
  const std::filesystem::path& folder() const { return folder_; }

  void text(const std::filesystem::path& file, std::string_view text);
  void bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
  // nlohmann::json or nlohmann::ordered_json alike.
  template <class Json>
  void json(const std::filesystem::path& file, const Json& document) {
    text(file, document.dump(json_indent) + '\n');
  }

  // Tells why `file` could not be written; the run fails.
  void fail(const std::filesystem::path& file, std::string_view why);
  bool failed() const { return failures_ > 0; }

 private:
  void write(const std::filesystem::path& file, const void* data, std::size_t size);

  std::filesystem::path folder_;
  int failures_ = 0;
};

}  // namespace content_gen
