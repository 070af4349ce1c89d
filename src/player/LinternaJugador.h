#pragma once

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Ui.h"

namespace desvelo {

// The player's flashlight: a button switches it, its battery drains while it is lit and a five-step
// gauge on the screen shows what is left. Batteries reach it through `Instancia`.
class LinternaJugador final : public platform::Component {
  public:
    static inline platform::Ref<LinternaJugador> Instancia;

    platform::Ref<platform::GameObject> luzLinterna;
    float bateriaMax = 100;
    float velocidadDescarga = 1;
    platform::Ref<platform::AudioSource> source;
    platform::AudioClipRef sonidoPrender;
    float volumenPrender = 1;
    float pitchPrender = 1;
    platform::AudioClipRef sonidoApagar;
    float volumenApagar = 1;
    float pitchApagar = 1;
    platform::Ref<platform::UiImage> displayBateria;
    std::vector<std::string> spritesBateria;  // picture names, 0 = full .. 4 = empty

    void AlternarLinterna();
    void EncendidoForzosoInicial();
    void RecargarBateria(float cantidad);

    float BateriaActual() const { return bateriaActual; }
    bool EstaPrendida() const { return estaPrendida; }

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void ActualizarUI();
    void ApagarPorFaltaDeEnergia();
    void FijarCarga(float carga);
    void MostrarLuz(bool prendida);
    void ReproducirSonido(const platform::AudioClipRef& clip, float volumen, float pitchBase);

    float bateriaActual = 100;
    bool estaPrendida = false;
    int ultimoIndiceSprite = -1;
};

}  // namespace desvelo
