#pragma once
// Runs the player binary as a user would, and reads back its log and state dump.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

struct PlayerRun {
  int status = -1;
  std::vector<std::string> log;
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

inline PlayerRun run_player(const std::string& args, const std::string& tag) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("player_" + tag);
  fs::create_directories(dir);
  const fs::path log = dir / "log.txt", dump = dir / "dump.json";
  fs::remove(log);
  fs::remove(dump);
  const std::string cmd = std::string(TOWN_PLAYER) + " " + args + " --log " + log.string() + " --dump " +
                          dump.string() + " > " + (dir / "stderr.txt").string() + " 2>&1";
  PlayerRun r;
  r.status = std::system(cmd.c_str());
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) r.log.push_back(line);
  std::ifstream d(dump);
  if (d) r.dump = nlohmann::json::parse(d, nullptr, false);
  return r;
}

}  // namespace testing_support
