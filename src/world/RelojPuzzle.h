#pragma once

#include <string>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"
#include "platform/scene/Sequence.h"

namespace desvelo {

class PatrullaMonstruo;
class Puerta;

// The clock: the gear from the hand sets it going, its door bursts open with a crash the monster hears
// from far off, and it ticks for the rest of the run.
class RelojPuzzle final : public platform::Component {
  public:
    std::string idRequerido = "EngranajeReloj";
    std::string claveMensajeError = "MSG_FALTA_PIEZA_RELOJ";
    platform::Ref<platform::GameObject> engranajeVisual;
    platform::Ref<Puerta> puertaReloj;
    platform::Ref<PatrullaMonstruo> monstruo;
    platform::AudioClipRef sonidoEngranaje;
    platform::AudioClipRef sonidoFuerteLargo;
    platform::AudioClipRef sonidoTicTac;
    float volumenTotal = 1;
    platform::Ref<platform::AudioSource> fuenteNormalRange;
    platform::Ref<platform::AudioSource> fuenteLargeRange;
    // How loud the crash is to the monster's ears: 1 is an ordinary noise, the house's clock sets it so
    // the crash reaches the monster anywhere on its patrol.
    float intensidadEstruendo = 1;
    bool puzleResuelto = false;

    void Interactuar();

    void Reflect(platform::Reflector& r) override;
    void Start() override;

  private:
    platform::Sequence SecuenciaReloj();
};

}  // namespace desvelo
