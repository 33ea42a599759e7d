#pragma once
// Runs the player binary as a user would, and reads back its log and state dump.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

struct PlayerRun {
  int status = -1;     // as std::system returns it
  int exit_code = -1;  // the player's exit status; -1 when it did not exit
  std::vector<std::string> log;
  std::vector<std::string> output;  // stdout and stderr
  nlohmann::json dump;

  std::vector<std::string> lines_with(const std::string& fragment) const {
    std::vector<std::string> out;
    for (const std::string& l : log) {
      if (l.find(fragment) != std::string::npos) out.push_back(l.substr(0, l.find(" at time")));
    }
    return out;
  }
  const nlohmann::json* object(const std::string& path) const {
    for (const auto& o : dump["objects"]) {
      if (o["path"] == path) return &o;
    }
    return nullptr;
  }
  const nlohmann::json* component(const std::string& path, const std::string& type) const {
    const nlohmann::json* o = object(path);
    if (!o) return nullptr;
    for (const auto& c : (*o)["components"]) {
      if (c["type"] == type) return &c;
    }
    return nullptr;
  }
};

inline std::vector<std::string> read_lines(const std::filesystem::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// `with_dump` false leaves --dump to the arguments.
inline PlayerRun run_player(const std::string& args, const std::string& tag, bool with_dump = true) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("player_" + tag);
  fs::create_directories(dir);
  const fs::path log = dir / "log.txt", dump = dir / "dump.json", output = dir / "stderr.txt";
  fs::remove(log);
  fs::remove(dump);
  const std::string dump_arg = with_dump ? " --dump " + dump.string() : "";
  // A run reads no visitor's settings unless it names a file of its own: it is the same on every machine.
  const std::string settings_arg = args.find("--settings") == std::string::npos ? " --no-settings" : "";
  const std::string cmd = std::string(TOWN_PLAYER) + " " + args + settings_arg + " --log " + log.string() + dump_arg +
                          " > " + output.string() + " 2>&1";
  PlayerRun r;
  r.status = std::system(cmd.c_str());
  r.exit_code = WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1;
  r.log = read_lines(log);
  r.output = read_lines(output);
  std::ifstream d(dump);
  if (d) r.dump = nlohmann::json::parse(d, nullptr, false);
  return r;
}

}  // namespace testing_support
