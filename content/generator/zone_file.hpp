#pragma once
// A zone file as the generator edits it: read once, its generated parts put in by name, written once.
//
// Each part the generator puts carries, after its name, "generated": "town_content_gen <fingerprint>", the
// fingerprint being that of the part as it was written (the scene loader skips the key, docs/SCENE_FORMAT.md).
// A part about to be replaced that has no marker was written by hand, and one whose fingerprint no longer matches
// was edited by hand: the file is then not written, unless the run is forced.
#include "output.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace content_gen {

class ZoneFile {
 public:
  // Keys keep the order they are put in: the generator's sorted parts stay sorted and the map's holders keep
  // the order they are built in.
  using Json = nlohmann::ordered_json;

  // `file` is relative to the output's folder; a file that cannot be read is told in one line.
  ZoneFile(const Output& out, std::filesystem::path file);
  bool loaded() const { return loaded_; }
  // As the lines name it: the output's folder and the file.
  const std::filesystem::path& path() const { return shown_; }

  // In place of the top-level object of the part's name, else before the zoning triggers' list, else last.
  void put(Json part);
  // In place of the child of the part's name under the object at `parent` ("/observer/cam"), else last.
  void put_child(const std::string& parent, Json part);
  // Sets a field that the generator keeps in a hand-written object (`where` names it); another value found
  // there is a hand edit.
  void keep(Json& owner, const std::string& key, const Json& value, const std::string& where);

  // The object at a path such as "/observer/cam", or null.
  Json* find(std::string_view path);
  const Json& document() const { return document_; }

  // One line for each hand edit that writing would lose; true when there is none or `force` drops them.
  bool may_write(bool force) const;
  void save(Output& out);

 private:
  void check_replaced(const Json& old, const std::string& path);
  Json* parent_list(const std::string& parent, const std::string& part);

  std::filesystem::path file_, shown_;
  Json document_;
  bool loaded_ = false;
  std::vector<std::string> hand_edits_;
};

}  // namespace content_gen
