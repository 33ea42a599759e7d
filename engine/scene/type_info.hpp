#pragma once
// Each component type describes itself once: its name, its author fields (read from scene files,
// written to the state dump, copied by cloning) and the handlers and tasks it answers by name.
#include "engine/core/json_fwd.hpp"
#include "engine/core/math.hpp"
#include "engine/core/value.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/names.hpp"
#include "engine/scene/tasks.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

// Turns scene-file references into live ones while a scene or a clone is being built.
struct FieldReader {
  World& world;
  std::function<ObjectRef(const std::string& path)> resolve_object;
  ObjectRef owner;  // the object whose component is being read: the default target of its actions
};

// Maps originals to their copies while a hierarchy is cloned, so that references inside it follow.
struct CloneMap {
  std::unordered_map<std::uint32_t, std::uint32_t> objects;
  std::unordered_map<std::uint32_t, std::uint32_t> components;
  ObjectRef map(ObjectRef r) const;
  ComponentHandle map(ComponentHandle h) const;
};

// A call bound in the scene: a named operation of a component of a target object.
struct Action {
  ObjectRef target;
  std::string component;  // empty: every component of the target that has the operation
  std::string operation;
  Value argument;
};
void invoke(const Action& action);

// The codecs, and the JSON library with them, are in engine/scene/field_codecs.hpp: only a source that
// describes fields includes it.
template <class T, class = void>
struct FieldCodec;

struct FieldInfo {
  std::string name;
  std::function<FieldError(Component&, const Json&, const FieldReader&)> read;
  std::function<Json(const Component&)> write;
  std::function<void(Component&, const Component&, const CloneMap&)> copy;
};

namespace detail {

template <class A>
using ArgOf = std::remove_cvref_t<A>;

// Converts a message argument for a handler parameter; false when it cannot be given.
template <class A>
bool convert(const Value& v, A& out) {
  using T = ArgOf<A>;
  if constexpr (std::is_same_v<T, float>) {
    if (auto* f = std::get_if<float>(&v)) return out = *f, true;
    if (auto* i = std::get_if<int>(&v)) return out = static_cast<float>(*i), true;
    return false;
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    if (auto* s = std::get_if<std::string>(&v)) return out = *s, true;
    return false;
  } else if constexpr (std::is_same_v<T, Value>) {
    return out = v, true;
  } else {
    if (auto* x = std::get_if<T>(&v)) return out = *x, true;
    return false;
  }
}

template <class C>
struct MemberTraits;
template <class T, class R>
struct MemberTraits<R (T::*)()> {
  static constexpr int arity = 0;
  using Arg = void;
};
template <class T, class R, class A>
struct MemberTraits<R (T::*)(A)> {
  static constexpr int arity = 1;
  using Arg = ArgOf<A>;
};

template <class T, class F>
bool call_member(F fn, Component& c, const Value& v) {
  using Tr = MemberTraits<F>;
  if constexpr (Tr::arity == 0) {
    (static_cast<T&>(c).*fn)();
    return true;
  } else if constexpr (std::is_same_v<typename Tr::Arg, std::string>) {
    const auto* s = std::get_if<std::string>(&v);
    if (!s) return false;
    (static_cast<T&>(c).*fn)(*s);
    return true;
  } else {
    typename Tr::Arg arg{};
    if (!convert(v, arg)) return false;
    (static_cast<T&>(c).*fn)(arg);
    return true;
  }
}

}  // namespace detail

// A handler is a member function named at compile time (`t.handler<&T::f>("name")`) behind a plain
// function pointer: delivery pays one indirect call, no allocation and no type-erased wrapper.
class HandlerFn {
 public:
  template <class T, auto M>
  static HandlerFn of() {
    HandlerFn h;
    h.thunk_ = [](Component& c, const Value& v) { return detail::call_member<T>(M, c, v); };
    h.takes_argument_ = detail::MemberTraits<decltype(M)>::arity > 0;
    return h;
  }
  bool operator()(Component& c, const Value& v) const { return thunk_(c, v); }
  // Handlers without a parameter can be run by name with nothing to give them.
  bool takes_argument() const { return takes_argument_; }

 private:
  bool (*thunk_)(Component&, const Value&) = nullptr;
  bool takes_argument_ = false;
};
using TaskFn = std::function<Task(Component&, const Value&)>;

// The pass hooks, one line each: the name of the pass and the member it calls. The world keeps a
// list per pass of the components whose type overrides the member; a new pass hook is a line here
// and a `World::run_hook` call where its pass runs.
#define ENGINE_PASS_HOOKS(X)       \
  X(update, on_update)             \
  X(late_update, on_late_update)   \
  X(physics_step, on_physics_step) \
  X(gui, on_gui)                   \
  X(quit, on_quit)                 \
  X(draw_guides, on_draw_guides)

enum class Hook : std::uint8_t {
#define ENGINE_HOOK_NAME(name, member) name,
  ENGINE_PASS_HOOKS(ENGINE_HOOK_NAME)
#undef ENGINE_HOOK_NAME
};

#define ENGINE_HOOK_ONE(name, member) +1
inline constexpr std::size_t hook_count = 0 ENGINE_PASS_HOOKS(ENGINE_HOOK_ONE);
#undef ENGINE_HOOK_ONE

#define ENGINE_HOOK_MEMBER(name, member) &Component::member,
inline constexpr void (Component::*hook_member[hook_count])() = {ENGINE_PASS_HOOKS(ENGINE_HOOK_MEMBER)};
#undef ENGINE_HOOK_MEMBER

constexpr std::uint32_t hook_bit(Hook h) { return 1u << static_cast<unsigned>(h); }

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::uint32_t hooks = 0;
  bool makes_children = false;  // overrides on_fields_read: read from a scene file before the others

  const HandlerFn* handler(NameId id) const {
    if (id >= handler_slot.size() || handler_slot[id] == 0) return nullptr;
    return &handlers[handler_slot[id] - 1];
  }
  const TaskFn* task(NameId id) const;
  const FieldInfo* field(std::string_view field_name) const;

  std::vector<HandlerFn> handlers;
  std::vector<std::uint16_t> handler_slot;  // by NameId; 0 is none, else handlers index + 1
  std::unordered_map<NameId, TaskFn> tasks;
  // Sees every message the table has no handler for; true when it answered. Observers use it.
  std::function<bool(Component&, NameId, const Value&)> other_messages;
  void add_handler(std::string_view message, HandlerFn fn);
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();
  const TypeInfo* find(std::string_view name) const;
  // A name already taken stops start-up with one line on stderr.
  TypeInfo& add(const std::string& name);
  // The same type registered again is harmless; under another name it stops start-up.
  const TypeInfo& again(const TypeInfo& known, const std::string& name);
  std::vector<const TypeInfo*> all() const;

 private:
  [[noreturn]] static void refuse(const std::string& line);
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> types_;
};

template <class T>
const TypeInfo*& type_of_slot() {
  static const TypeInfo* info = nullptr;
  return info;
}
template <class T>
const TypeInfo& type_of() {
  return *type_of_slot<T>();
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F>
  TypeBuilder& field(const std::string& name, F T::*member) {
    info_.fields.push_back(
        FieldInfo{name,
                  [member](Component& c, const Json& j, const FieldReader& r) {
                    return FieldCodec<F>::read(static_cast<T&>(c).*member, j, r);
                  },
                  [member](const Component& c) { return FieldCodec<F>::write(static_cast<const T&>(c).*member); },
                  [member](Component& d, const Component& s, const CloneMap& m) {
                    FieldCodec<F>::copy(static_cast<T&>(d).*member, static_cast<const T&>(s).*member, m);
                  }});
    return *this;
  }

  // A handler answers a message, an operation bound in the scene, or both: they share one table.
  template <auto M>
  TypeBuilder& handler(std::string_view name) {
    info_.add_handler(name, HandlerFn::of<T, M>());
    return *this;
  }

  template <class F>
  TypeBuilder& other_messages(F fn) {
    info_.other_messages = [fn](Component& c, NameId id, const Value& v) { return (static_cast<T&>(c).*fn)(id, v); };
    return *this;
  }

  template <class R, class... A>
  TypeBuilder& task(std::string_view name, R (T::*fn)(A...)) {
    info_.tasks[intern(name)] = [fn](Component& c, const Value& v) -> Task {
      if constexpr (sizeof...(A) == 0) {
        (void)v;
        return (static_cast<T&>(c).*fn)();
      } else {
        std::tuple<detail::ArgOf<A>...> args{};
        detail::convert(v, std::get<0>(args));
        return std::apply([&](auto&... a) { return (static_cast<T&>(c).*fn)(a...); }, args);
      }
    };
    return *this;
  }

 private:
  TypeInfo& info_;
};

// A type takes part in a pass when it, or a base between it and Component, declares the member.
template <class T>
constexpr std::uint32_t hooks_of() {
  std::uint32_t h = 0;
#define ENGINE_HOOK_DETECT(name, member) \
  if constexpr (!std::is_same_v<decltype(&T::member), void (Component::*)()>) h |= hook_bit(Hook::name);
  ENGINE_PASS_HOOKS(ENGINE_HOOK_DETECT)
#undef ENGINE_HOOK_DETECT
  return h;
}

// Registers T under `name`; T describes its fields and handlers in `static void describe(TypeBuilder<T>&)`.
template <class T>
const TypeInfo& register_type(const std::string& name) {
  if (const TypeInfo* known = type_of_slot<T>()) return TypeRegistry::instance().again(*known, name);
  TypeInfo& info = TypeRegistry::instance().add(name);
  info.create = [] { return std::make_unique<T>(); };
  info.hooks = hooks_of<T>();
  info.makes_children = !std::is_same_v<decltype(&T::on_fields_read), void (Component::*)()>;
  TypeBuilder<T> builder(info);
  T::describe(builder);
  type_of_slot<T>() = &info;
  return info;
}

}  // namespace engine
