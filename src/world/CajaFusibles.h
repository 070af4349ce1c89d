#pragma once

#include <string>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"
#include "platform/scene/Sequence.h"

namespace desvelo {

// The fuse box: a fuse from the hand brings the house's electricity back for the rest of the run.
class CajaFusibles final : public platform::Component {
  public:
    std::string idRequerido = "Fusible";
    std::string claveMensajeError = "MSG_FALTA_FUSIBLE";
    platform::Ref<platform::GameObject> fusibleOculto;  // the fuse in its socket, shown once placed
    platform::AudioClipRef sonidoColocar;
    platform::AudioClipRef sonidoEncendido;
    float volumen = 1;
    bool forzarElectricidadPrueba = false;  // for trying things out: the house has power from the start

    void Interactuar();

    bool FusibleColocado() const { return fusibleColocado; }

    void Reflect(platform::Reflector& r) override;
    void Start() override;

  private:
    platform::Sequence SecuenciaColocarFusible();
    void ActivarSistemaElectrico(bool silencioso);

    bool fusibleColocado = false;
    platform::Ref<platform::AudioSource> source3D;
};

}  // namespace desvelo
