#include "engine/scene/names.hpp"

#include <deque>
#include <unordered_map>

namespace engine {
namespace {

// Names live for the whole process: they are the vocabulary of component types, not scene data.
struct NameTable {
  std::deque<std::string> names;
  std::unordered_map<std::string_view, NameId> ids;
};

NameTable& table() {
  static NameTable t;
  return t;
}

}  // namespace

NameId intern(std::string_view name) {
  NameTable& t = table();
  if (auto it = t.ids.find(name); it != t.ids.end()) return it->second;
  const auto id = static_cast<NameId>(t.names.size());
  const std::string& stored = t.names.emplace_back(name);
  t.ids.emplace(stored, id);
  return id;
}

NameId find_name(std::string_view name) {
  const NameTable& t = table();
  auto it = t.ids.find(name);
  return it == t.ids.end() ? no_name : it->second;
}

const std::string& name_of(NameId id) {
  static const std::string unknown = "<unknown>";
  const NameTable& t = table();
  return id < t.names.size() ? t.names[id] : unknown;
}

}  // namespace engine
