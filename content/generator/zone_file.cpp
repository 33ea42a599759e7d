#include "zone_file.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace content_gen {
namespace {

using Json = ZoneFile::Json;

constexpr const char* marker_key = "generated";
// The marker of a part put in this run, until the file is saved and its fingerprint known.
const std::string pending = "town_content_gen";

std::string name_of(const Json& o) {
  if (!o.is_object()) return {};
  const auto name = o.find("name");
  return name != o.end() && name->is_string() ? name->get<std::string>() : std::string();
}

// FNV-1a over the part's compact text with its keys sorted: neither the file's layout nor its order of keys counts,
// and the same part gives the same fingerprint on every machine.
std::string fingerprint(const Json& part) {
  nlohmann::json canonical = part;
  canonical.erase(marker_key);
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : canonical.dump()) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, h >>= 4) hex[i] = "0123456789abcdef"[h & 15];
  return pending + " " + hex;
}

// The marker goes right after the name, where a reader of the file looks first.
Json marked(Json part) {
  Json out = Json::object();
  for (auto& [key, value] : part.items()) {
    if (key == marker_key) continue;
    out[key] = std::move(value);
    if (key == "name") out[marker_key] = pending;
  }
  if (!out.contains(marker_key)) out[marker_key] = pending;
  return out;
}

// Children first, so that a part's fingerprint covers the final markers of the parts inside it.
void fill_markers(Json& objects) {
  if (!objects.is_array()) return;
  for (Json& o : objects) {
    if (!o.is_object()) continue;
    if (o.contains("children")) fill_markers(o["children"]);
    const auto marker = o.find(marker_key);
    if (marker != o.end() && *marker == pending) *marker = fingerprint(o);
  }
}

}  // namespace

ZoneFile::ZoneFile(const Output& out, std::filesystem::path file)
    : file_(std::move(file)), shown_(out.folder() / file_) {
  std::ifstream in(shown_);
  // Read with its keys sorted, as every run has written them: a hand edit's order of keys is not kept, its content is.
  nlohmann::json sorted = nlohmann::json::parse(in, nullptr, false);
  loaded_ = !sorted.is_discarded() && sorted.is_object() && sorted.contains("objects") && sorted["objects"].is_array();
  if (loaded_) {
    document_ = std::move(sorted);
  } else {
    say("cannot read " + shown_.string() + ": not a scene file with an \"objects\" list");
  }
}

void ZoneFile::put(Json part) {
  const std::string name = name_of(part);
  Json& objects = document_["objects"];
  for (Json& o : objects) {
    if (name_of(o) != name) continue;
    check_replaced(o, "/" + name);
    o = marked(std::move(part));
    return;
  }
  const auto zoners =
      std::find_if(objects.begin(), objects.end(), [](const Json& o) { return name_of(o) == "zoners"; });
  objects.insert(zoners, marked(std::move(part)));
}

void ZoneFile::put_child(const std::string& parent, Json part) {
  const std::string name = name_of(part);
  Json* children = parent_list(parent, name);
  if (!children) return;
  for (Json& c : *children) {
    if (name_of(c) != name) continue;
    check_replaced(c, parent + "/" + name);
    c = marked(std::move(part));
    return;
  }
  children->push_back(marked(std::move(part)));
}

Json* ZoneFile::parent_list(const std::string& parent, const std::string& part) {
  Json* p = find(parent);
  if (p && !p->contains("children")) (*p)["children"] = Json::array();
  if (p && (*p)["children"].is_array()) return &(*p)["children"];
  say(shown_.string() + ": no object " + parent + " with a list of children: its generated child \"" + part +
      "\" is left out");
  return nullptr;
}

void ZoneFile::keep(Json& owner, const std::string& key, const Json& value, const std::string& where) {
  if (owner.contains(key) && owner[key] != value) {
    hand_edits_.push_back(where + "." + key + " is " + owner[key].dump() + " by hand where the generator sets " +
                          value.dump());
  }
  owner[key] = value;
}

Json* ZoneFile::find(std::string_view path) {
  Json* list = &document_["objects"];
  Json* found = nullptr;
  while (path.size() > 1 && path.front() == '/' && list) {
    path.remove_prefix(1);
    const std::string_view name = path.substr(0, path.find('/'));
    path.remove_prefix(name.size());
    const auto at = std::find_if(list->begin(), list->end(), [&](const Json& o) { return name_of(o) == name; });
    if (at == list->end()) return nullptr;
    found = &*at;
    list = found->contains("children") && (*found)["children"].is_array() ? &(*found)["children"] : nullptr;
  }
  return path.empty() ? found : nullptr;
}

void ZoneFile::check_replaced(const Json& old, const std::string& path) {
  const auto marker = old.is_object() ? old.find(marker_key) : old.end();
  if (marker == old.end()) {
    hand_edits_.push_back(path + " has no \"generated\" marker: it was written by hand");
  } else if (*marker != pending && *marker != fingerprint(old)) {
    hand_edits_.push_back(path + " was edited by hand since it was generated");
  }
}

bool ZoneFile::may_write(bool force) const {
  for (const std::string& edit : hand_edits_) {
    say(shown_.string() + ": " + edit +
        (force ? ": overwritten (--force)"
               : ": the file is not written; carry the edit into content/generator/, or run again with --force to drop "
                 "it"));
  }
  return force || hand_edits_.empty();
}

void ZoneFile::save(Output& out) {
  fill_markers(document_["objects"]);
  out.json(file_, document_);
}

}  // namespace content_gen
