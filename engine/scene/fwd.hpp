#pragma once
// The scene's types by name only. A component's header holds them by reference or pointer and declares
// its description, and with this it pulls neither the world nor JSON with the field codecs: those come
// to the sources that use them. Handles are in engine/core/handles.hpp, the message value in
// engine/core/value.hpp.

namespace engine {

class World;
class SceneObject;
class Component;
class Task;
struct TypeInfo;
struct FieldReader;
struct CloneMap;
struct Action;

template <class T>
class TypeBuilder;
template <class S>
class RecordFields;

}  // namespace engine
