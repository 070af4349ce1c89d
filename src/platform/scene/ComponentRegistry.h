#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace platform {

class Component;

// The factory of component types by name, filled by DESVELO_COMPONENT in each component's source file.
struct ComponentType {
    std::string name;
    std::type_index type;
    std::unique_ptr<Component> (*create)();
    // Whether the type has frame or physics-rate calls: the loop visits only those that do.
    bool hasUpdate = true;
    bool hasFixedUpdate = true;
};

class ComponentRegistry {
  public:
    static void Register(std::string name, std::type_index type, std::unique_ptr<Component> (*create)(),
                         bool hasUpdate = true, bool hasFixedUpdate = true);
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(std::type_index type);
    static std::vector<std::string> Names();
};

namespace detail {
struct ComponentRegistrar {
    ComponentRegistrar(const char* name, std::type_index type, std::unique_ptr<Component> (*create)(),
                       bool hasUpdate, bool hasFixedUpdate) {
        ComponentRegistry::Register(name, type, create, hasUpdate, hasFixedUpdate);
    }
};
// A type that does not override Update names the base's member, whose type says so.
template <class T>
constexpr bool OverridesUpdate() {
    return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
}
template <class T>
constexpr bool OverridesFixedUpdate() {
    return !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
}
template <class T>
std::unique_ptr<Component> Create() {
    return std::make_unique<T>();
}
template <class T>
ComponentRegistrar Registrar(const char* name) {
    return ComponentRegistrar(name, typeid(T), &Create<T>, OverridesUpdate<T>(), OverridesFixedUpdate<T>());
}
}  // namespace detail

}  // namespace platform

// Registers a component type for the scene loader; put it once in the component's source file.
#define DESVELO_COMPONENT(Type)                                                    \
    static const ::platform::detail::ComponentRegistrar desvelo_registrar_##Type = \
        ::platform::detail::Registrar<Type>(#Type)
