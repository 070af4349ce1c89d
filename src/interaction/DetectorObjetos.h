#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "interaction/TiposInteractivos.h"
#include "platform/render/Outline.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"

namespace desvelo {

class Interactuable;

// Sits on the player's camera: finds what the player looks at, offers the hand button and lights the
// object's outline while it can be acted on, and passes a press on to that object.
class DetectorObjetos final : public platform::Component {
  public:
    static constexpr std::size_t kMaximoDeTipos = kTiposInteractivos.size();

    platform::LayerMask capaItems;
    platform::LayerMask capaMuebles;
    platform::LayerMask capaDefault;  // blocks the view, even when also in one of the other two
    float distancia = 3;
    platform::Ref<platform::GameObject> botonMano;
    // The kinds looked for, in order of precedence: the game's own unless a test brings others
    // (at most kMaximoDeTipos are used).
    std::span<const TipoInteractivo> tipos = kTiposInteractivos;

    void ClickEnBotonMano();
    void Limpiar();
    void ProcesarDeteccion(platform::GameObject& obj);

    platform::GameObject* UltimoObjetoMirado() const { return ultimoObjetoMirado.Get(); }
    // The looked-at object's component of the kind at `orden` in `tipos`, if it has one.
    platform::Component* Actual(std::size_t orden) const;
    Interactuable* ItemActual() const;

    void Reflect(platform::Reflector& r) override;
    void Update() override;

  private:
    std::size_t CantidadDeTipos() const {
        return tipos.size() < kMaximoDeTipos ? tipos.size() : kMaximoDeTipos;
    }

    platform::Ref<platform::GameObject> ultimoObjetoMirado;
    platform::Ref<platform::Outline> ultimoOutline;
    std::array<platform::Ref<platform::Component>, kMaximoDeTipos> actuales;
};

}  // namespace desvelo
