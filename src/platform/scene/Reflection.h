#pragma once

// One list per component of what the scene may set, what the game keeps at run time and what can be
// called by name. The scene loader, the state dump, the input script, button bindings and delayed
// calls all walk that same list through a Reflector.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Object.h"

namespace platform {

class Component;
class GameObject;
class Reflector;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Quat,
    Color,
    Enum,
    ObjectRef,
    ComponentRef,
    List,
    Named,
    Binding,
    Record
};

struct EnumInfo {
    std::vector<std::pair<std::string, int>> values;  // name, value
    const char* NameOf(int value) const;
    bool ValueOf(std::string_view name, int& value) const;
};

// What the reflection walkers need to know about one C++ field type, without templates.
struct FieldType {
    FieldKind kind;
    const char* name;
    void (*copy)(void* dst, const void* src) = nullptr;
    // ObjectRef / ComponentRef: read and write the target; find the component on an object
    // (`typeName` narrows a generic reference; `name`, when given, picks the component of that name,
    // otherwise `index` picks among several of the type).
    Object* (*getRef)(const void*) = nullptr;
    bool (*setRef)(void*, Object*) = nullptr;  // false when the object is of the wrong type
    Component* (*findComponent)(GameObject&, std::string_view typeName, std::string_view name,
                                int index) = nullptr;
    // List: every accessor is given (a list is read through constAt, written through at)
    const FieldType* element = nullptr;
    std::size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, std::size_t) = nullptr;
    void* (*at)(void*, std::size_t) = nullptr;
    const void* (*constAt)(const void*, std::size_t) = nullptr;
    // Enum
    const EnumInfo* enumInfo = nullptr;
    int (*getEnum)(const void*) = nullptr;
    void (*setEnum)(void*, int) = nullptr;
    // Named: a value known by a name (an asset, say)
    std::string (*toName)(const void*) = nullptr;
    bool (*fromName)(void*, std::string_view, std::string& error) = nullptr;
    // Record: walks the record's own fields (see ReflectedRecord)
    void (*reflectRecord)(void*, Reflector&) = nullptr;
};

template <class T>
struct FieldTraits;  // specialised below for every supported field type

template <class T>
const FieldType& FieldTypeOf() {
    return FieldTraits<T>::type;
}

// Enumerations are reflected by name once their names are listed with this trait.
template <class E>
struct EnumNames;  // static const EnumInfo info;

namespace detail {
template <class T>
void CopyValue(void* dst, const void* src) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}
template <class T>
constexpr FieldType Scalar(FieldKind kind, const char* name) {
    FieldType t{kind, name};
    t.copy = &CopyValue<T>;
    return t;
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static inline const FieldType type = detail::Scalar<bool>(FieldKind::Bool, "bool");
};
template <>
struct FieldTraits<int> {
    static inline const FieldType type = detail::Scalar<int>(FieldKind::Int, "int");
};
template <>
struct FieldTraits<float> {
    static inline const FieldType type = detail::Scalar<float>(FieldKind::Float, "float");
};
template <>
struct FieldTraits<std::string> {
    static inline const FieldType type = detail::Scalar<std::string>(FieldKind::String, "text");
};
template <>
struct FieldTraits<Vec2> {
    static inline const FieldType type = detail::Scalar<Vec2>(FieldKind::Vec2, "2-vector");
};
template <>
struct FieldTraits<Vec3> {
    static inline const FieldType type = detail::Scalar<Vec3>(FieldKind::Vec3, "3-vector");
};
template <>
struct FieldTraits<Quat> {
    static inline const FieldType type = detail::Scalar<Quat>(FieldKind::Quat, "rotation");
};
template <>
struct FieldTraits<Color> {
    static inline const FieldType type = detail::Scalar<Color>(FieldKind::Color, "colour");
};

template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
    static FieldType Make() {
        FieldType t = detail::Scalar<E>(FieldKind::Enum, "enumeration");
        t.enumInfo = &EnumNames<E>::info;
        t.getEnum = [](const void* v) { return static_cast<int>(*static_cast<const E*>(v)); };
        t.setEnum = [](void* v, int value) { *static_cast<E*>(v) = static_cast<E>(value); };
        return t;
    }
    static inline const FieldType type = Make();
};

// The component of the type with that name, or without a name the index-th of the type (names aside).
Component* FindComponentByTypeName(GameObject& object, std::string_view typeName, std::string_view name,
                                   int index);
// The component with that name for which `matches` holds, or without a name the index-th one (in order).
Component* FindComponentMatching(GameObject& object, std::string_view name, int index,
                                 bool (*matches)(const Component*));

template <class T>
struct FieldTraits<Ref<T>> {
    static FieldType Make() {
        constexpr bool isObject = std::is_same_v<T, GameObject>;
        FieldType t = detail::Scalar<Ref<T>>(isObject ? FieldKind::ObjectRef : FieldKind::ComponentRef,
                                             isObject ? "object reference" : "component reference");
        t.getRef = [](const void* v) -> Object* { return static_cast<const Ref<T>*>(v)->Get(); };
        t.setRef = [](void* v, Object* target) {
            if (!target) {
                *static_cast<Ref<T>*>(v) = Ref<T>();
                return true;
            }
            auto* typed = dynamic_cast<T*>(target);
            if (!typed) return false;
            *static_cast<Ref<T>*>(v) = Ref<T>(typed);
            return true;
        };
        if constexpr (!isObject) {
            t.findComponent = [](GameObject& object, std::string_view typeName, std::string_view name,
                                 int index) -> Component* {
                if (!typeName.empty()) {
                    Component* found = FindComponentByTypeName(object, typeName, name, index);
                    return dynamic_cast<T*>(found) ? found : nullptr;
                }
                if constexpr (std::is_same_v<T, Component>)
                    return nullptr;  // a generic reference names its type
                return FindComponentMatching(object, name, index, [](const Component* c) {
                    return dynamic_cast<const T*>(c) != nullptr;
                });
            };
        }
        return t;
    }
    static inline const FieldType type = Make();
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static FieldType Make() {
        FieldType t = detail::Scalar<std::vector<T>>(FieldKind::List, "list");
        t.element = &FieldTypeOf<T>();
        t.size = [](const void* v) { return static_cast<const std::vector<T>*>(v)->size(); };
        t.resize = [](void* v, std::size_t n) { static_cast<std::vector<T>*>(v)->resize(n); };
        t.at = [](void* v, std::size_t i) -> void* { return &(*static_cast<std::vector<T>*>(v))[i]; };
        t.constAt = [](const void* v, std::size_t i) -> const void* {
            return &(*static_cast<const std::vector<T>*>(v))[i];
        };
        return t;
    }
    static inline const FieldType type = Make();
};

// A reflected value: where it lives and what it is.
struct FieldRef {
    const FieldType* type;
    void* value;
};
// The same, only to be read.
struct ConstFieldRef {
    const FieldType* type;
    const void* value;
    ConstFieldRef(const FieldType* t, const void* v) : type(t), value(v) {}
    ConstFieldRef(FieldRef ref) : type(ref.type), value(ref.value) {}
};

enum class FieldRole {
    Setting,   // set by the scene, copied by cloning, dumped
    State,     // run-time state: dumped, settable by the input script, never loaded or cloned
    Property,  // computed: read and written through accessors (the transform's world pose)
};

// The argument of an operation called by name.
enum class ArgKind { None, Int, Float, Bool, Text };

struct OperationRef {
    ArgKind arg;
    std::function<void(int, float, bool, const std::string&)> invoke;
};

class Reflector {
  public:
    virtual ~Reflector() = default;

    template <class T>
    void field(std::string_view name, T& value) {
        Visit(name, FieldRef{&FieldTypeOf<T>(), &value}, FieldRole::Setting);
    }
    template <class T>
    void state(std::string_view name, T& value) {
        Visit(name, FieldRef{&FieldTypeOf<T>(), &value}, FieldRole::State);
    }
    // A computed value; `set` runs only when the walker wrote a new value.
    template <class T, class Get, class Set>
    void property(std::string_view name, Get&& get, Set&& set) {
        T temp = get();
        if (Visit(name, FieldRef{&FieldTypeOf<T>(), &temp}, FieldRole::Property)) set(temp);
    }

    template <class C>
    void operation(std::string_view name, void (C::*fn)()) {
        if (!WantsOperations()) return;
        C* self = Self<C>();
        VisitOperation(name, OperationRef{ArgKind::None, [self, fn](int, float, bool, const std::string&) {
                                              (self->*fn)();
                                          }});
    }
    template <class C>
    void operation(std::string_view name, void (C::*fn)(int)) {
        if (!WantsOperations()) return;
        C* self = Self<C>();
        VisitOperation(name, OperationRef{ArgKind::Int, [self, fn](int i, float, bool, const std::string&) {
                                              (self->*fn)(i);
                                          }});
    }
    template <class C>
    void operation(std::string_view name, void (C::*fn)(float)) {
        if (!WantsOperations()) return;
        C* self = Self<C>();
        VisitOperation(name, OperationRef{ArgKind::Float, [self, fn](int, float f, bool, const std::string&) {
                                              (self->*fn)(f);
                                          }});
    }
    template <class C>
    void operation(std::string_view name, void (C::*fn)(bool)) {
        if (!WantsOperations()) return;
        C* self = Self<C>();
        VisitOperation(name, OperationRef{ArgKind::Bool, [self, fn](int, float, bool b, const std::string&) {
                                              (self->*fn)(b);
                                          }});
    }
    template <class C>
    void operation(std::string_view name, void (C::*fn)(const std::string&)) {
        if (!WantsOperations()) return;
        C* self = Self<C>();
        VisitOperation(name, OperationRef{ArgKind::Text, [self, fn](int, float, bool, const std::string& s) {
                                              (self->*fn)(s);
                                          }});
    }

    // The component being walked; set by the walker before calling Reflect.
    Component* target = nullptr;

  protected:
    // Returns true when the walker wrote into the value.
    virtual bool Visit(std::string_view name, FieldRef ref, FieldRole role) = 0;
    virtual void VisitOperation(std::string_view, const OperationRef&) {}
    // Walkers that never call operations skip building them.
    virtual bool WantsOperations() const { return false; }

  private:
    template <class C>
    C* Self() {
        return static_cast<C*>(target);
    }
};

// Runs `use` on the field called `name` while the component is being walked (so computed properties
// work too); `use` returns true when it wrote. False when there is no such field.
bool WithField(Component& component, std::string_view name,
               const std::function<bool(FieldRef, FieldRole)>& use);
// Every field in declaration order, for the dump and for copying.
void ForEachField(Component& component,
                  const std::function<bool(std::string_view, FieldRef, FieldRole)>& use);
// The same, to read only: nothing is written, computed properties included.
void ForEachField(const Component& component,
                  const std::function<void(std::string_view, ConstFieldRef, FieldRole)>& read);
bool FindOperation(Component& component, std::string_view name, OperationRef& out);
// Every field of a record value (FieldKind::Record) in declaration order.
void ForEachRecordField(FieldRef record, const std::function<void(std::string_view, FieldRef, FieldRole)>& use);
// Copies one value into another of the same type; references go through `remap` (cloning).
void CopyFieldValue(FieldRef destination, ConstFieldRef source, const std::function<Object*(Object*)>& remap);
std::vector<std::string> OperationNames(Component& component);

// A plain struct (not a component) with its own `void Reflect(Reflector&)` listing its fields is a
// record: one value made of named fields, `{name: value, ...}` in a scene file and an object in the
// dump. A row of a table a component holds as a list, say.
template <class T>
concept ReflectedRecord = std::is_class_v<T> && !std::is_base_of_v<Component, T> &&
                          requires(T& value, Reflector& r) { value.Reflect(r); };

template <ReflectedRecord T>
struct FieldTraits<T> {
    static FieldType Make() {
        FieldType t = detail::Scalar<T>(FieldKind::Record, "record");
        t.reflectRecord = [](void* v, Reflector& r) { static_cast<T*>(v)->Reflect(r); };
        return t;
    }
    static inline const FieldType type = Make();
};

}  // namespace platform
