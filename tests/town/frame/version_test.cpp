/*
 * Pins down how dotted day.month.year.hour.minute texts are turned into minute counts, compared
 * and checked for shape, and what a created component reports. The build date's count is written
 * out in two tests, so a new build date changes both.
 */
#include "town/frame/version.hpp"

#include <gtest/gtest.h>

using town::VERSION;

namespace {

// The build date's count is 2117 days of 1440 minutes plus 897 for 14:57, which makes 3049377.
// IsOlder is strict: a date is not older than itself.
TEST(Version, ValuesCountMinutesFromTheZeroDay) {
  EXPECT_EQ(VERSION::value_of(VERSION::ZeroDay), 0);
  EXPECT_EQ(VERSION::value_of("1.1.2020.00.01"), 1);
  EXPECT_TRUE(VERSION::IsOlder(VERSION::ZeroDay, "1.1.2020.00.01"));
  EXPECT_EQ(VERSION::value_of(town::BuildDate::BUILD_DATE), 3049377);
  EXPECT_FALSE(VERSION::IsOlder(town::BuildDate::BUILD_DATE, town::BuildDate::BUILD_DATE));
  EXPECT_EQ(VERSION::value_of("18.10.2025.14.57") - VERSION::value_of("17.10.2025.14.57"), 1440);
  EXPECT_TRUE(VERSION::IsOlder("17.10.2025.14.57", town::BuildDate::BUILD_DATE));
}

TEST(Version, ValidityChecksShapeButNotRanges) {
  const std::pair<const char*, bool> cases[] = {{"18.10.2025.14.57", true},  {"18.10.2025.14", false},
                                                {"18.10.2025.14.5x", false}, {"1.13.2025.00.00", true},
                                                {"1..2025.00.00", false},    {"1.1.2020.00.00.", false}};
  for (auto [s, valid] : cases) EXPECT_EQ(VERSION::IsValidData(s), valid) << s;
  // A month past December rolls into the next year rather than failing.
  EXPECT_EQ(VERSION::value_of("1.13.2020.00.00"), VERSION::value_of("1.1.2021.00.00"));
}

TEST(Version, CreatedComponentTakesTheBuildDate) {
  VERSION v;
  v.on_created();
  EXPECT_EQ(VERSION::GetVersion(false), town::BuildDate::BUILD_DATE);
  EXPECT_EQ(VERSION::GetVersion(true), "1.1.2020.00.00");
  EXPECT_EQ(VERSION::verVal, 3049377);
}

}  // namespace
