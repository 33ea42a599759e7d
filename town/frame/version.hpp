#pragma once
// The application's version is its build date; versions compare as minutes since a fixed zero day.
#include "engine/hud/hud.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <cstdint>
#include <string>

namespace town {

struct BuildDate {
  static const std::string BUILD_DATE;
};

class VERSION : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<VERSION>&) {}

  static const std::string ZeroDay;
  static std::string verStr;
  static std::int64_t verVal;

  void on_created() override;

  static bool IsValidData(const std::string& s);
  static std::string GetVersion(bool origin);
  static bool IsOlder(const std::string& v1, const std::string& v2);
  // Whole minutes from ZeroDay; -1 for a string that is not a version.
  static std::int64_t value_of(const std::string& s);
};

// Writes the about text, carrying the version, into a HUD text element of its object.
class AppDescTextSetter : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<AppDescTextSetter>& t);

  std::string author_line = "Une visite libre de la ville ancienne";
  std::string contact = "contact@town.example";

  void on_start() override;
};

}  // namespace town
