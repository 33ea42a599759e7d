#pragma once
// The texts shown on the HUD and in the GUI, in the visitor's language. The system writes its texts in
// French; a table keyed by the French original gives the other language, and a text the table lacks is
// shown in French. A key holding "{}" matches a text with anything in their place (numbers, mostly),
// which the translation gets back in the same order. Log lines and scene data are never translated:
// only what is drawn goes through here.
#include "engine/settings/settings.hpp"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class World;

// The English table, an asset under the content folder: {"Quitter": "Quit", ...}.
inline constexpr std::string_view english_texts_asset = "texts/english.json";

class Texts {
 public:
  Language language() const { return language_; }
  // Reads the table on the first change to a language that needs it; a table that cannot be read
  // gives one line and the French texts.
  void set_language(World& world, Language language);
  // Writes the text as shown into `out`; `out` is overwritten in place, so that a steady text costs no
  // allocation.
  void shown(std::string_view french, std::string& out) const {
    if (language_ == Language::french) {
      out = french;
    } else {
      translated(french, out);
    }
  }
  // A table's text in place of the one held; why it could not be read, empty when it was.
  std::optional<std::string> read_table(std::string_view json_text);

 private:
  void translated(std::string_view french, std::string& out) const;
  bool match_pattern(std::string_view french, const std::pair<std::string, std::string>& p, std::string& out) const;

  Language language_ = Language::french;
  bool loaded_ = false;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> exact_;
  std::vector<std::pair<std::string, std::string>> patterns_;
  mutable std::vector<std::string_view> captures_;
};

}  // namespace engine
