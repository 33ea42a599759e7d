#pragma once
// Runs a test inside a fresh folder of its own, for components that write below the working folder.
#include <unistd.h>
#include <filesystem>
#include <string>

namespace testing_support {

class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& name)
      : previous_(std::filesystem::current_path()),
        root_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    std::filesystem::current_path(root_);
  }
  ~WorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(root_, ec);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
};

}  // namespace testing_support
