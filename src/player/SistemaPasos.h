#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Transform.h"

namespace desvelo {

class JugadorMovimiento;

// One row of the footsteps' surface table: the floors carrying this tag.
struct DatosSuperficie {
    std::string etiquetaTag;
    std::vector<platform::AudioClipRef> clips;
    float volumenIndividual = 1;
    float multiplicadorPitch = 1;
    float distanciaDePaso = 1.4f;
    int ultimoIndice = -1;

    void Reflect(platform::Reflector& r);
};

// The player's footsteps: a step each time a stride has been walked on the ground, its sound, volume,
// pitch and the next stride chosen by the tag of the floor under the feet.
class SistemaPasos final : public platform::Component {
  public:
    platform::Ref<platform::AudioSource> audioSourcePasos;
    platform::LayerMask capaSuelo;
    float distanciaRaycast = 1.5f;
    float alturaRaycast = 0.1f;
    float distanciaBase = 1.4f;
    float volumenMaster = 0.5f;
    std::vector<DatosSuperficie> superficies;
    std::vector<platform::AudioClipRef> pasosPorDefecto;

    int PasosDados() const { return pasosDados; }
    float DistanciaRecorrida() const { return distanciaRecorrida; }

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

  private:
    bool SueloBajoLosPies(std::string* tag) const;
    void DetectarYReproducir();
    void Olvidar();

    std::map<std::string, std::size_t, std::less<>> biblioteca;  // tag -> row of `superficies`
    platform::Ref<platform::Transform> _t;
    platform::Ref<JugadorMovimiento> movimiento;
    platform::Vec3 ultimaPosicion;
    float distanciaRecorrida = 0;
    float distanciaObjetivoActual = 1.4f;
    int ultimoIndiceDefecto = -1;
    int pasosDados = 0;
    platform::AudioClipRef ultimoClip;  // the last step heard, for whoever checks a run
};

}  // namespace desvelo
