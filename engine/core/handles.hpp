#pragma once
// References that read as none once their target is gone. The world resolves them; holding one needs
// nothing but this header.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

class World;
class SceneObject;
class Component;

// A reference names a slot and the generation of its occupant. Freeing a slot bumps its generation,
// so every reference to a destroyed target reads as none even after the slot holds a new one.
struct ObjectRef {
  World* world = nullptr;
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  SceneObject* get() const;
  SceneObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const {
    return world == o.world && index == o.index && generation == o.generation;
  }
};

struct ComponentHandle {
  World* world = nullptr;
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  Component* get() const;
  bool operator==(const ComponentHandle& o) const {
    return world == o.world && index == o.index && generation == o.generation;
  }
};

template <class T>
struct ComponentRef {
  ComponentHandle handle;

  T* get() const { return static_cast<T*>(handle.get()); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ComponentRef& o) const { return handle == o.handle; }
};

}  // namespace engine

// Handles key the maps that mirror objects and components (renderers, bodies, tasks).
template <>
struct std::hash<engine::ObjectRef> {
  std::size_t operator()(const engine::ObjectRef& r) const noexcept {
    return (static_cast<std::size_t>(r.generation) << 32) ^ r.index;
  }
};
template <>
struct std::hash<engine::ComponentHandle> {
  std::size_t operator()(const engine::ComponentHandle& h) const noexcept {
    return (static_cast<std::size_t>(h.generation) << 32) ^ h.index;
  }
};
