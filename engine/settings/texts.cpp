/*
 * Translates French texts through a table read from a JSON asset. read_table sorts the entries
 * into exact texts and patterns with holes, and set_language loads the table the first time a
 * language other than French is asked for with the content folder known. translated then tries the
 * exact texts, next the patterns in their stored order, and falls back to the French.
 */
#include "engine/settings/texts.hpp"

#include "engine/assets/assets.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"

namespace engine {
namespace {

constexpr std::uintmax_t max_table_bytes = 1u << 20;
constexpr std::string_view hole = "{}";

}  // namespace

std::optional<std::string> Texts::read_table(std::string_view json_text) {
  const Json doc = Json::parse(json_text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "not a JSON object";
  exact_.clear();
  patterns_.clear();
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!it->is_string()) return "\"" + printable(it.key()) + "\" is not given a text";
    const std::string& to = it->get_ref<const std::string&>();
    if (it.key().find(hole) == std::string::npos) {
      exact_.emplace(it.key(), to);
    } else {
      patterns_.emplace_back(it.key(), to);
    }
  }
  return {};
}

void Texts::set_language(World& world, Language language) {
  language_ = language;
  // Before the content folder is known there is nothing to read yet: the next scene loaded asks again.
  if (language == Language::french || loaded_ || world.singleton<Assets>().root().empty()) return;
  // Set before the reading, so a table that fails is tried and logged once, not on every call.
  loaded_ = true;
  const std::string name(english_texts_asset);
  std::filesystem::path file;
  std::string text;
  std::optional<std::string> e = world.singleton<Assets>().locate(name, file);
  if (!e) e = read_whole_file(file, max_table_bytes, text);
  if (!e) e = read_table(text);
  if (e) world.log.linef("the English texts {} cannot be read: {}; the French ones are shown", name, *e);
}

void Texts::translated(std::string_view french, std::string& out) const {
  if (const auto it = exact_.find(french); it != exact_.end()) {
    out = it->second;
    return;
  }
  // The first pattern that matches wins, even if a later one is more specific.
  for (const auto& p : patterns_) {
    if (match_pattern(french, p, out)) return;
  }
  out = french;
}

// The key's literal parts in order, each hole taking what lies between them.
bool Texts::match_pattern(std::string_view french, const std::pair<std::string, std::string>& p,
                          std::string& out) const {
  // The captures are views into french, so french must not point into out, which is cleared before
  // they are copied. With the key "Niveau {} sur {}", the text "Niveau 3 sur 10" gives "3" and
  // "10".
  const std::string_view key = p.first;
  captures_.clear();
  std::size_t at = 0, k = 0;
  while (true) {
    const std::size_t next_hole = key.find(hole, k);
    const std::string_view literal = key.substr(k, next_hole == std::string_view::npos ? next_hole : next_hole - k);
    if (french.compare(at, literal.size(), literal) != 0) return false;
    at += literal.size();
    if (next_hole == std::string_view::npos) break;
    k = next_hole + hole.size();
    const std::size_t follow = key.find(hole, k);
    const std::string_view after = key.substr(k, follow == std::string_view::npos ? follow : follow - k);
    // A hole at the key's end takes the rest of the text. Two holes side by side leave the first
    // one empty, which counts as no match.
    const std::size_t end = after.empty() ? (follow == std::string_view::npos ? french.size() : at)
                                          : french.find(after, at);
    // A hole stops at the first place its following literal occurs and is not widened later: "{}."
    // against "1.5." takes "1", then fails because text remains.
    if (end == std::string_view::npos || end == at) return false;
    captures_.push_back(french.substr(at, end - at));
    at = end;
  }
  if (at != french.size()) return false;
  out.clear();
  std::size_t c = 0;
  const std::string_view to = p.second;
  for (std::size_t i = 0; i < to.size();) {
    // Holes beyond the number of captures are copied as they stand.
    if (to.compare(i, hole.size(), hole) == 0 && c < captures_.size()) {
      out += captures_[c++];
      i += hole.size();
    } else {
      out += to[i++];
    }
  }
  return true;
}

}  // namespace engine
