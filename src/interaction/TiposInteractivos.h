#pragma once

#include <array>

#include "hiding/EsconditeCama.h"
#include "interaction/Interactuable.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "world/Barricada.h"
#include "world/CajaFusibles.h"
#include "world/Cajon.h"
#include "world/Candado.h"
#include "world/InteraccionMicroondas.h"
#include "world/LectorTarjeta.h"
#include "world/Puerta.h"
#include "world/PuzleLibro.h"
#include "world/RelojPuzzle.h"
#include "world/TuboPiscina.h"

namespace desvelo {

// One kind of thing the hand button acts on: a component class with its own Interactuar().
struct TipoInteractivo {
    const char* campo;  // the detector's reference to it, as the dump shows it
    // Both empty while the class is still to come: the kind keeps its place and is never found.
    platform::Component* (*buscar)(const platform::GameObject&) = nullptr;
    void (*interactuar)(platform::Component&) = nullptr;
};

template <class T>
constexpr TipoInteractivo Tipo(const char* campo) {
    return {
        campo,
        [](const platform::GameObject& objeto) -> platform::Component* { return objeto.GetComponent<T>(); },
        [](platform::Component& componente) { static_cast<T&>(componente).Interactuar(); }};
}

constexpr TipoInteractivo PorVenir(const char* campo) {
    return {campo};
}

// What a press reaches when an object carries several kinds: the first in this list, and only it.
// A class joins by turning its PorVenir line into Tipo<Clase> (and including its header above).
inline constexpr std::array<TipoInteractivo, 12> kTiposInteractivos = {{
    Tipo<Interactuable>("itemActual"),
    Tipo<Puerta>("puertaActual"),
    Tipo<Cajon>("cajonActual"),
    Tipo<Barricada>("barricadaActual"),
    Tipo<TuboPiscina>("tuboActual"),
    Tipo<CajaFusibles>("cajaFusiblesActual"),
    Tipo<PuzleLibro>("puzleLibroActual"),
    Tipo<InteraccionMicroondas>("microondasActual"),
    Tipo<RelojPuzzle>("relojActual"),
    Tipo<LectorTarjeta>("lectorActual"),
    Tipo<Candado>("candadoActual"),
    Tipo<EsconditeCama>("camaActual"),
}};

}  // namespace desvelo
