#pragma once

// The small level the monster's tests share: a flat floor with its walkable mesh, and waypoints.

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "monster/PatrullaMonstruo.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/World.h"

namespace monstruofixture {

// A square floor `lado` metres across, its top at y = 0, and the settings the walkable mesh bakes by.
inline void SueloNavegable(platform::World& world, float lado) {
    platform::GameObject& suelo = world.CreateObject("Suelo");
    suelo.transform().SetPosition({0, -0.1f, 0});
    suelo.AddComponent<platform::BoxCollider>().size = {lado, 0.2f, lado};
    world.CreateObject("Navegacion").AddComponent<platform::NavMeshSettings>();
}

// Waypoint objects "Punto0", "Punto1"… at `puntos`, appended to the monster's patrol in order.
inline void PuntosDePatrulla(platform::World& world, desvelo::PatrullaMonstruo& monstruo,
                             std::initializer_list<platform::Vec3> puntos) {
    for (platform::Vec3 punto : puntos) {
        platform::GameObject& w =
            world.CreateObject("Punto" + std::to_string(monstruo.puntosDePatrulla.size()));
        w.transform().SetPosition(punto);
        monstruo.puntosDePatrulla.push_back(w.transform());
    }
}

// Writes the reflected run-time value `name` of `component`, as the input script can: for state the
// class keeps to itself and that the parts still to come (the hiding places) will write. Throws when
// there is no such field or it holds another type.
template <class T>
void FijarEstado(platform::Component& component, std::string_view name, const T& value) {
    bool escrito = false;
    const bool existe =
        platform::WithField(component, name, [&](platform::FieldRef ref, platform::FieldRole) {
            if (ref.type != &platform::FieldTypeOf<T>()) return false;
            *static_cast<T*>(ref.value) = value;
            escrito = true;
            return true;
        });
    if (!existe || !escrito)
        throw std::logic_error(std::string(component.TypeName()) + "." + std::string(name) +
                               ": cannot be set");
}

}  // namespace monstruofixture
