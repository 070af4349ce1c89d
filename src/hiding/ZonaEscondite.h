#pragma once

#include "platform/scene/Component.h"

namespace desvelo {

class PatrullaMonstruo;
class Puerta;

// The inside of a locker, a trigger volume: the player standing in it with the locker's door shut is
// hidden from the monster. Shutting oneself in under the eyes of a chasing monster gets the locker
// hunted instead.
class ZonaEscondite final : public platform::Component {
  public:
    platform::Ref<PatrullaMonstruo> monstruo;
    platform::Ref<Puerta> puertaCasillero;
    platform::Ref<platform::Transform> puntoFrenteCasillero;

    bool EsconditeActivo() const { return esconditeActivo; }

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& otro) override;
    void OnTriggerExit(platform::Collider& otro) override;

  private:
    void ActivarEscondite();
    void DesactivarEscondite();

    bool jugadorAdentroFisicamente = false;
    bool esconditeActivo = false;
};

}  // namespace desvelo
