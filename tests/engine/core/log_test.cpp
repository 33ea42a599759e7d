// The log's terminal: a line that keeps coming shows once, then its count at most once a minute, while the
// file and the memory keep every line. Times are scripted through the log's clock.
#include "engine/core/log.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Timed {
  double at;
  std::string text;
};

// `text` every `step` seconds from `from` to `to`, both included.
std::vector<Timed> every(const std::string& text, double from, double to, double step) {
  std::vector<Timed> out;
  for (double t = from; t <= to + 1e-9; t += step) out.push_back({t, text});
  return out;
}

std::vector<Timed> joined(std::vector<std::vector<Timed>> parts) {
  std::vector<Timed> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  std::stable_sort(out.begin(), out.end(), [](const Timed& a, const Timed& b) { return a.at < b.at; });
  return out;
}

struct RepeatCase {
  const char* name;
  std::vector<Timed> lines;
  std::vector<std::string> terminal;
};
void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> read_back(std::FILE* f) {
  std::rewind(f);
  std::vector<std::string> out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, f)) {
    std::string l = buffer;
    if (!l.empty() && l.back() == '\n') l.pop_back();
    out.push_back(l);
  }
  return out;
}

class LogRepeats : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(LogRepeats, TheTerminalShowsARepeatOnceThenItsCount) {
  const RepeatCase& c = GetParam();
  // Each case runs in a process of its own, side by side with the others.
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / fmt::format("log_repeats_{}_{}.txt", c.name, getpid());
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> terminal(std::tmpfile(), &std::fclose);
  ASSERT_TRUE(terminal);
  double now = 0.0;
  {
    engine::Log log;
    log.set_clock([&now] { return now; });
    log.set_terminal(terminal.get());
    log.set_capture(true);
    ASSERT_TRUE(log.open_file(file.string()));
    for (const Timed& l : c.lines) {
      now = l.at;
      log.line(l.text);
    }
    EXPECT_EQ(log.captured().size(), c.lines.size());
  }
  EXPECT_EQ(read_back(terminal.get()), c.terminal);
  std::ifstream in(file);
  std::size_t kept = 0;
  for (std::string l; std::getline(in, l);) ++kept;
  EXPECT_EQ(kept, c.lines.size()) << "the file keeps every line";
}

const std::string counted = "timed update (×60 in the last minute)";

const RepeatCase repeat_cases[] = {
    {"OnceASecondForAMinute", every("timed update", 0, 60, 1), {"timed update", counted}},
    {"OnceASecondForTwoAndAHalfMinutes", every("timed update", 0, 150, 1), {"timed update", counted, counted}},
    {"JustShortOfAMinuteShowsNoCount", every("timed update", 0, 59.5, 0.5), {"timed update"}},
    {"SlowerThanARepeatShowsEveryLine", every("tick", 0, 24, 6), {"tick", "tick", "tick", "tick", "tick"}},
    {"AfterAPauseTheLineShowsAgain",
     joined({every("timed update", 0, 3, 1), every("timed update", 20, 21, 1)}),
     {"timed update", "timed update"}},
    {"OtherLinesBetweenRepeatsShowAsUsual",
     joined({every("timed update", 0, 60, 1), {{10.5, "door opened"}, {30.5, "door closed"}}}),
     {"timed update", "door opened", "door closed", counted}},
    {"TwoRepeatedLinesCountEachOnItsOwn",
     joined({every("a", 0, 60, 1), every("b", 0.5, 60.5, 1)}),
     {"a", "b", "a (×60 in the last minute)", "b (×60 in the last minute)"}},
    {"AClockGoingBackShowsTheLineAgain", {{10, "zone loaded"}, {0, "zone loaded"}}, {"zone loaded", "zone loaded"}},
};
INSTANTIATE_TEST_SUITE_P(Log, LogRepeats, ::testing::ValuesIn(repeat_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines that differ every time (a frame number in them) are each shown and followed no further than the bound.
TEST(LogRepeats, DistinctLinesAreAllShown) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> terminal(std::tmpfile(), &std::fclose);
  ASSERT_TRUE(terminal);
  engine::Log log;
  log.set_clock([] { return 0.0; });
  log.set_terminal(terminal.get());
  const std::size_t n = engine::log_followed_lines * 2;
  for (std::size_t i = 0; i < n; ++i) log.linef("frame {}", i);
  EXPECT_EQ(read_back(terminal.get()).size(), n);
}

}  // namespace
