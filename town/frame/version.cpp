/*
 * Turns dotted dates of the form day.month.year.hour.minute into whole minutes counted from
 * ZeroDay, so that two versions compare as plain integers. Parsing checks the shape of the string
 * and not the calendar, and the date arithmetic carries excess months and days over. The about
 * text is written from the same build date.
 */
#include "town/frame/version.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <chrono>
#include <optional>

namespace town {
namespace {

std::optional<std::array<int, 5>> parse_version(const std::string& s) {
  std::array<int, 5> parts{};
  std::size_t start = 0;
  for (int i = 0; i < 5; ++i) {
    const std::size_t dot = s.find('.', start);
    const bool last = i == 4;
    // The first four parts must end at a dot and the fifth must not: 1.2.3 stops at the third
    // part, 1.2.3.4.5.6 at the fifth.
    if (last != (dot == std::string::npos)) return std::nullopt;
    const std::size_t end = last ? s.size() : dot;
    const char* first = s.data() + start;
    const char* stop = s.data() + end;
    // from_chars refuses a leading plus, so it is stepped over here.
    if (first != stop && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, stop, parts[static_cast<std::size_t>(i)]);
    if (ec != std::errc() || ptr != stop || first == stop) return std::nullopt;
    start = end + 1;
  }
  return parts;
}

// Days since 1970-01-01; months past December roll into the following years instead of failing.
std::int64_t days_of(int day, int month, int year) {
  using namespace std::chrono;
  const int m0 = month - 1;
  // Division rounded down, also for negatives: month 13 gives carry 1 and January, month 0 gives
  // carry -1 and December of the year before.
  const int carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  const year_month_day first{std::chrono::year(year + carry),
                             std::chrono::month(static_cast<unsigned>(m0 - carry * 12 + 1)), std::chrono::day(1)};
  return sys_days(first).time_since_epoch().count() + (day - 1);
}

std::int64_t minutes_of(const std::array<int, 5>& p) { return (days_of(p[0], p[1], p[2]) * 24 + p[3]) * 60 + p[4]; }

}  // namespace

const std::string BuildDate::BUILD_DATE = "18.10.2025.14.57";
const std::string VERSION::ZeroDay = "1.1.2020.00.00";
std::string VERSION::verStr;
std::int64_t VERSION::verVal = -1;

void VERSION::on_created() {
  verStr = BuildDate::BUILD_DATE;
  verVal = value_of(verStr);
}

bool VERSION::IsValidData(const std::string& s) { return parse_version(s).has_value(); }

std::string VERSION::GetVersion(bool origin) { return origin ? ZeroDay : verStr; }

bool VERSION::IsOlder(const std::string& v1, const std::string& v2) { return value_of(v1) < value_of(v2); }

std::int64_t VERSION::value_of(const std::string& s) {
  const auto p = parse_version(s);
  const auto zero = parse_version(ZeroDay);
  // Thus IsOlder ranks an unreadable version before any dated ZeroDay or later.
  if (!p) return -1;
  // For example, 2.1.2020.01.30 gives 1440 + 90 = 1530.
  return minutes_of(*p) - minutes_of(*zero);
}

void AppDescTextSetter::describe(engine::TypeBuilder<AppDescTextSetter>& t) {
  t.field("author_line", &AppDescTextSetter::author_line).field("contact", &AppDescTextSetter::contact);
}

void AppDescTextSetter::on_start() {
  auto* text = game_object().get_component<engine::HudText>();
  if (!text) {
    world().log.linef("AppDescTextSetter on \"{}\": no HudText to write the about text into", game_object().path());
    return;
  }
  text->text = fmt::format("Version {}\n{}\n{}", BuildDate::BUILD_DATE, author_line, contact);
}

}  // namespace town
