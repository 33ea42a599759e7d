/*
 * Gives each field type a codec of three static functions: read sets the value from JSON or
 * returns why it could not, write makes JSON from it, and copy carries it over to a clone. The
 * compiler picks the codec by the field's type. Lists, optionals and records call the codecs of
 * what they hold, so kinds nest freely, and each level adds its place to an error, as in "item 2:
 * title: expected a string". The CloneMap travels down through copy the same way, so that a
 * reference deep inside a record is still mapped.
 */
#pragma once
// How each kind of author field is read from a scene file, written to the state dump and cloned.
#include "engine/assets/curve.hpp"
#include "engine/core/json.hpp"
#include "engine/scene/type_info.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// A library error as one line of our own: without the library's "[json.exception...]" prefix.
std::string library_message(const std::exception& e);

Json value_to_json(const Value& v);
FieldError value_from_json(Value& out, const Json& j, const FieldReader& r);
std::string object_path_or_null(ObjectRef r);
FieldError read_object_path(ObjectRef& out, const Json& j, const FieldReader& r);
Json write_floats(const float* v, int n);
FieldError read_component_ref(ComponentHandle& out, const TypeInfo* wanted, const Json& j, const FieldReader& r);
Json write_component_ref(ComponentHandle h);
FieldError read_rotation(Quat& out, const Json& j);

// Copying for types that hold no object or component reference: plain assignment, with the clone
// map ignored.
template <class T>
struct PlainCopy {
  static void copy(T& d, const T& s, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<bool> : PlainCopy<bool> {
  static FieldError read(bool& v, const Json& j, const FieldReader&) {
    if (!j.is_boolean()) return "expected true or false";
    v = j.get<bool>();
    return {};
  }
  static Json write(bool v) { return v; }
};

// A JSON integer that fits T, or why it is not one.
template <class T>
FieldError read_integer(T& v, const Json& j) {
  if (!j.is_number_integer()) return "expected an integer";
  // The library keeps non-negative integers unsigned, up to the 64-bit limit, so each sign is
  // fetched in its own type and in_range compares without wrapping. For an 8-bit unsigned T, 300
  // and -1 are both refused instead of becoming 44 and 255.
  const bool fits =
      j.is_number_unsigned() ? std::in_range<T>(j.get<std::uint64_t>()) : std::in_range<T>(j.get<std::int64_t>());
  if (!fits) return "integer out of range";
  v = j.get<T>();
  return {};
}

// bool counts as an integral type but has its own codec, which takes true or false and no numbers.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : PlainCopy<T> {
  static FieldError read(T& v, const Json& j, const FieldReader&) { return read_integer(v, j); }
  static Json write(T v) { return v; }
};

// An enumeration a scene may write by name declares, next to it and found by argument lookup,
// `constexpr std::array<std::string_view, N> enum_names(E)`: its enumerators' names in value order from 0.
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T e) {
  enum_names(e);
};

// Builds the message from the names themselves: for "box" and "ball" it reads: expected "box",
// "ball", or its number.
template <class T>
std::string expected_enum() {
  std::string out = "expected ";
  if constexpr (NamedEnum<T>) {
    for (std::string_view n : enum_names(T{})) out.append(1, '"').append(n).append("\", ");
    out += "or its number";
  } else {
    out += "an integer";
  }
  return out;
}

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> : PlainCopy<T> {
  static FieldError read(T& v, const Json& j, const FieldReader&) {
    std::int64_t n = 0;
    if constexpr (NamedEnum<T>) {
      // The argument only selects the overload; the names must be a compile-time constant.
      constexpr auto names = enum_names(T{});
      if (j.is_string()) {
        const auto it = std::find(names.begin(), names.end(), j.get_ref<const std::string&>());
        if (it == names.end()) return expected_enum<T>();
        // The position in the list is the enumerator's value, so the names must follow the values
        // from 0 without gaps: the third name gives 2.
        return v = static_cast<T>(it - names.begin()), FieldError{};
      }
      // With names, only 0 up to the number of names less one is accepted. The sign is tested
      // before the cast, which would turn -1 into a huge index.
      if (read_integer(n, j) || n < 0 || static_cast<std::size_t>(n) >= names.size()) return expected_enum<T>();
    } else if (read_integer(n, j) || !std::in_range<std::underlying_type_t<T>>(n)) {
      return expected_enum<T>();
    }
    v = static_cast<T>(n);
    return {};
  }
  // Written as the number even when the type has names; read accepts both forms.
  static Json write(T v) { return static_cast<std::underlying_type_t<T>>(v); }
};

template <>
struct FieldCodec<float> : PlainCopy<float> {
  static FieldError read(float& v, const Json& j, const FieldReader&) { return read_finite_float(v, j); }
  static Json write(float v) { return v; }
};

template <>
struct FieldCodec<std::string> : PlainCopy<std::string> {
  static FieldError read(std::string& v, const Json& j, const FieldReader&) {
    if (!j.is_string()) return "expected a string";
    v = j.get<std::string>();
    return {};
  }
  static Json write(const std::string& v) { return v; }
};

// Treats a vector as N floats in a row starting at its first component, which is why the one body
// serves every vector size.
template <int N>
struct VecCodec {
  template <class V>
  static FieldError read(V& v, const Json& j, const FieldReader&) {
    return read_floats(&v[0], N, j);
  }
  template <class V>
  static Json write(const V& v) {
    return write_floats(&v[0], N);
  }
  template <class V>
  static void copy(V& d, const V& s, const CloneMap&) {
    d = s;
  }
};
template <>
struct FieldCodec<Vec2> : VecCodec<2> {};
template <>
struct FieldCodec<Vec3> : VecCodec<3> {};
template <>
struct FieldCodec<Vec4> : VecCodec<4> {};

// Rotations are written as Euler degrees, the form a scene author reads and types.
template <>
struct FieldCodec<Quat> : PlainCopy<Quat> {
  static FieldError read(Quat& v, const Json& j, const FieldReader&) { return read_rotation(v, j); }
  static Json write(const Quat& v) {
    const Vec3 e = euler_angles(v);
    return write_floats(&e[0], 3);
  }
};

template <>
struct FieldCodec<ObjectRef> {
  static FieldError read(ObjectRef& v, const Json& j, const FieldReader& r) { return read_object_path(v, j, r); }
  static Json write(ObjectRef v) {
    const std::string p = object_path_or_null(v);
    return p.empty() ? Json(nullptr) : Json(p);
  }
  // Goes through the clone map instead of plain assignment, so that a clone can refer to a
  // different object than its original does.
  static void copy(ObjectRef& d, ObjectRef s, const CloneMap& m) { d = m.map(s); }
};

template <class T>
struct FieldCodec<ComponentRef<T>> {
  static FieldError read(ComponentRef<T>& v, const Json& j, const FieldReader& r) {
    // The slot's type is the component looked for when the file gives only an object path.
    return read_component_ref(v.handle, type_of_slot<T>(), j, r);
  }
  static Json write(const ComponentRef<T>& v) { return write_component_ref(v.handle); }
  static void copy(ComponentRef<T>& d, const ComponentRef<T>& s, const CloneMap& m) { d.handle = m.map(s.handle); }
};

template <>
struct FieldCodec<AudioClipRef> : PlainCopy<AudioClipRef> {
  static FieldError read(AudioClipRef& v, const Json& j, const FieldReader&) {
    // Null and the empty name stand for each other: null clears the name, and write turns an empty
    // name back into null.
    if (j.is_null()) return v.name.clear(), FieldError{};
    if (!j.is_string()) return "expected an audio clip name";
    v.name = j.get<std::string>();
    return {};
  }
  static Json write(const AudioClipRef& v) { return v.name.empty() ? Json(nullptr) : Json(v.name); }
};

template <>
struct FieldCodec<Value> {
  static FieldError read(Value& v, const Json& j, const FieldReader& r) { return value_from_json(v, j, r); }
  static Json write(const Value& v) { return value_to_json(v); }
  static void copy(Value& d, const Value& s, const CloneMap& m) {
    d = s;
    // Only the object alternative needs mapping; for the others get_if gives null and the
    // assignment above is enough.
    if (auto* o = std::get_if<ObjectRef>(&d)) *o = m.map(*o);
  }
};

template <>
struct FieldCodec<Action> {
  static FieldError read(Action& a, const Json& j, const FieldReader& r);
  static Json write(const Action& a);
  static void copy(Action& d, const Action& s, const CloneMap& m) {
    d = s;
    // The assignment above left the original's target here; this replaces it with the mapped one.
    d.target = m.map(s.target);
  }
};

// Items go through a temporary so that packed lists (std::vector<bool>) read and copy like any other.
template <class T>
struct FieldCodec<std::vector<T>> {
  static FieldError read(std::vector<T>& v, const Json& j, const FieldReader& r) {
    if (!j.is_array()) return "expected a list";
    // Collected aside, so that one bad item leaves the field's old list whole.
    std::vector<T> out;
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      // Each item starts from its default, so a record in the list that omits a key gets that
      // field's initial value and nothing from the item before it.
      T item{};
      // Items count from 0: an error in the third one starts with "item 2: ".
      if (FieldError e = FieldCodec<T>::read(item, j[i], r)) return "item " + std::to_string(i) + ": " + *e;
      out.push_back(std::move(item));
    }
    v = std::move(out);
    return {};
  }
  static Json write(const std::vector<T>& v) {
    Json out = Json::array();
    for (const T& x : v) out.push_back(FieldCodec<T>::write(x));
    return out;
  }
  static void copy(std::vector<T>& d, const std::vector<T>& s, const CloneMap& m) {
    std::vector<T> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      T item{};
      // Copied item by item through the codec, not as a whole list, because each item may hold
      // references to map.
      FieldCodec<T>::copy(item, s[i], m);
      out.push_back(std::move(item));
    }
    d = std::move(out);
  }
};

// A value that may be absent: null in the file and the dump.
template <class T>
struct FieldCodec<std::optional<T>> {
  static FieldError read(std::optional<T>& v, const Json& j, const FieldReader& r) {
    // Null is taken here and never reaches T's reader. For a T that itself writes null, such as an
    // empty ObjectRef, a present but empty value therefore reads back as absent.
    if (j.is_null()) return v.reset(), FieldError{};
    T item{};
    if (FieldError e = FieldCodec<T>::read(item, j, r)) return e;
    v = std::move(item);
    return {};
  }
  static Json write(const std::optional<T>& v) { return v ? FieldCodec<T>::write(*v) : Json(); }
  static void copy(std::optional<T>& d, const std::optional<T>& s, const CloneMap& m) {
    if (!s) return d.reset();
    T item{};
    FieldCodec<T>::copy(item, *s, m);
    d = std::move(item);
  }
};

// A plain data record inside a component: `static void describe(RecordFields<S>&)` lists its fields.
template <class S>
class RecordFields {
 public:
  // One field with its type erased: the three functions hold the member pointer and call the codec
  // of that member's type, so records of unlike fields can be walked in one loop.
  struct Entry {
    std::string name;
    std::function<FieldError(S&, const Json&, const FieldReader&)> read;
    std::function<Json(const S&)> write;
    std::function<void(S&, const S&, const CloneMap&)> copy;
  };
  // Returns the list itself so that calls can be chained in describe. Fields are read and copied
  // in the order they are added here.
  template <class F>
  RecordFields& field(const std::string& name, F S::*m) {
    entries.push_back({name, [m](S& s, const Json& j, const FieldReader& r) { return FieldCodec<F>::read(s.*m, j, r); },
                       [m](const S& s) { return FieldCodec<F>::write(s.*m); },
                       [m](S& d, const S& s, const CloneMap& c) { FieldCodec<F>::copy(d.*m, s.*m, c); }});
    return *this;
  }
  std::vector<Entry> entries;
};

template <class S>
const RecordFields<S>& record_fields() {
  // The list is built on first use and then shared by every record of type S. The describe
  // function must not call record_fields for its own type, since that would enter this
  // initialisation again.
  static const RecordFields<S> fields = [] {
    RecordFields<S> f;
    S::describe(f);
    return f;
  }();
  return fields;
}

// Chosen when S::describe accepts a RecordFields<S>. A type whose describe takes only something
// else, such as a TypeBuilder, does not match.
template <class S>
struct FieldCodec<S, std::void_t<decltype(S::describe(std::declval<RecordFields<S>&>()))>> {
  static FieldError read(S& v, const Json& j, const FieldReader& r) {
    if (!j.is_object()) return "expected an object";
    for (const auto& e : record_fields<S>().entries) {
      // A key left out keeps the value the record already has, so defaults come from the member
      // initialisers.
      if (!j.contains(e.name)) continue;
      // Fields are set in place: when one fails, those before it have already changed. A caller
      // that needs all or nothing reads into a temporary, as the list codec does.
      if (FieldError err = e.read(v, j.at(e.name), r)) return e.name + ": " + *err;
    }
    return {};
  }
  static Json write(const S& v) {
    Json out = Json::object();
    for (const auto& e : record_fields<S>().entries) out[e.name] = e.write(v);
    return out;
  }
  static void copy(S& d, const S& s, const CloneMap& m) {
    // Every listed field goes through its own codec; a member that describe does not list is not
    // copied.
    for (const auto& e : record_fields<S>().entries) e.copy(d, s, m);
  }
};

// A curve field reads inline JSON or the name of a curve asset ("day_fog" for content/curves/day_fog.json).
template <>
struct FieldCodec<Curve> : PlainCopy<Curve> {
  static FieldError read(Curve& v, const Json& j, const FieldReader& r);
  static Json write(const Curve& v) { return v.to_json(); }
};

}  // namespace engine
