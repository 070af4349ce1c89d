#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace desvelo {

// A place where the start of a run may put an item: an empty marker in the scene, open or inside a
// box or drawer, with the largest size class of object that fits.
class PuntoAparicion final : public platform::Component {
  public:
    enum class TipoPunto { Normal = 0, DentroDeCaja = 1 };
    // Sizes compare by these values: a point takes every class up to its own.
    enum class CategoriaTamano { Pequeno = 0, Mediano = 1, Grande = 2 };

    TipoPunto tipo = TipoPunto::Normal;
    CategoriaTamano tamanoMaximoSoportado = CategoriaTamano::Grande;
    bool estaOcupado = false;  // set in the scene, the point is never used
    // On fixed furniture: what lands here stays a free object instead of hanging under the point.
    bool mantenerEstatico = false;

    bool Admite(CategoriaTamano tamano) const { return tamanoMaximoSoportado >= tamano; }

    void Reflect(platform::Reflector& r) override;
};

}  // namespace desvelo

namespace platform {

template <>
struct EnumNames<desvelo::PuntoAparicion::TipoPunto> {
    static const EnumInfo info;
};
template <>
struct EnumNames<desvelo::PuntoAparicion::CategoriaTamano> {
    static const EnumInfo info;
};

}  // namespace platform
