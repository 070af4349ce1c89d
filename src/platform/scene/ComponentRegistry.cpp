/*
 * Keeps component types by name and by C++ type. The name map owns the entries and the type map
 * points into it, which holds because std::map never moves its nodes and nothing here erases them.
 */
#include "platform/scene/ComponentRegistry.h"

#include <map>
#include <unordered_map>

namespace platform {

namespace {
struct Registry {
    std::map<std::string, ComponentType, std::less<>> byName;
    std::unordered_map<std::type_index, const ComponentType*> byType;
};
Registry& TheRegistry() {
    // Created on first use, so it is there for registrars in other source files whatever order
    // their statics start in.
    static Registry registry;
    return registry;
}
}  // namespace

void ComponentRegistry::Register(std::string name, std::type_index type,
                                 std::unique_ptr<Component> (*create)(), bool hasUpdate,
                                 bool hasFixedUpdate) {
    Registry& r = TheRegistry();
    auto [it, inserted] =
        r.byName.try_emplace(name, ComponentType{name, type, create, hasUpdate, hasFixedUpdate});
    // The first registration of a name wins; a later one changes neither map.
    if (inserted) r.byType[type] = &it->second;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    Registry& r = TheRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    Registry& r = TheRegistry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted.
    for (const auto& [name, type] : TheRegistry().byName)
        names.push_back(name);
    return names;
}

}  // namespace platform
