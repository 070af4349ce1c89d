#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"

namespace desvelo {

// The monster's footsteps: while its agent moves, a step from a 3D source at a walking or running
// cadence, the sound chosen by the floor under it.
class PasosMonstruo final : public platform::Component {
  public:
    // One kind of floor. It sits on an object of its own (a child of the monster, say) so that the
    // scene can list it; the game reads only its settings.
    class SuperficieMonstruo final : public platform::Component {
      public:
        std::string nombreDescriptivo;  // for whoever sets up the scene
        std::string etiquetaTag;
        std::vector<platform::AudioClipRef> clips;
        float volumenIndividual = 1;
        float multiplicadorPitch = 1;
        void Reflect(platform::Reflector& r) override;
    };

    platform::Ref<platform::AudioSource> fuentePasos;
    platform::LayerMask capaSuelo;
    float alturaRaycast = 0.5f;
    float distanciaRaycast = 1.5f;
    std::vector<platform::Ref<SuperficieMonstruo>> superficies;
    // The floor of a probe that finds nothing known; without it such steps are silent.
    platform::Ref<SuperficieMonstruo> pasosPorDefecto;
    float tiempoEntrePasosCaminando = 0.7f;
    float tiempoEntrePasosCorriendo = 0.35f;

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void Update() override;

  private:
    void ReproducirPaso();
    bool Corriendo() const;
    SuperficieMonstruo* SueloBajoLosPies() const;

    platform::Ref<platform::NavMeshAgent> agente;
    std::map<std::string, platform::Ref<SuperficieMonstruo>, std::less<>> biblioteca;
    float temporizadorPaso = 0;
};

}  // namespace desvelo
