#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "progress/ClavesPreferencias.h"

namespace desvelo {

// Captions for the monster's sounds, for players who cannot hear them: a short line naming the sound
// and the side it comes from ("[Pasos pesados, a la izquierda]"), in a strip near the bottom of the
// screen. Only while the "subtitulos" preference is 1, read at each sound and each frame lines show, so
// the pause panel's switch takes effect at once; only for sounds the player could hear from where the
// ears are.
class ManejadorSubtitulos final : public platform::Component {
  public:
    static inline platform::Ref<ManejadorSubtitulos> Instancia;
    static constexpr std::string_view KEY_SUBTITULOS = ClavesPreferencias::KEY_SUBTITULOS;

    enum class TipoSonido { Pasos, PasosCorriendo, Respiracion, Grito, Puerta, Vidrio };
    enum class Lado { Izquierda, Derecha, Delante, Detras };

    platform::Ref<platform::UiText> textoSubtitulos;  // the strip's text; its own object's when unset
    platform::Ref<platform::UiImage> fondo;           // a dark band behind the lines, shown with them
    float duracion = 2.5f;                            // seconds a caption stays after its sound
    int lineasMaximas = 3;                            // a new sound beyond these pushes the oldest out
    float volumenAudible = 0.02f;  // quieter than this where the ears are, and it goes uncaptioned
    float alturaLinea = 48;        // the band grows by this per line (reference pixels)
    float margenFondo = 24;        // the band's height beyond its lines

    // Called where a monster's sound is played, with the source it plays on and the one-shot's volume
    // scale. Does nothing without a strip in the scene.
    static void Avisar(TipoSonido tipo, const platform::AudioSource& fuente, float escalaVolumen = 1);

    void Subtitular(TipoSonido tipo, const platform::AudioSource& fuente, float escalaVolumen);
    // Where `posicion` lies for ears at `oyente`: ahead and behind take the quarter either way of the
    // way the player faces; height, and the tilt of the head, do not count.
    static Lado LadoDesde(const platform::Transform& oyente, platform::Vec3 posicion);
    // The lines now on screen, oldest first, as shown.
    const std::vector<std::string>& Lineas() const { return textos; }

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
    void Update() override;

  private:
    struct Linea {
        TipoSonido tipo;
        Lado lado;
        float restante;  // seconds
    };
    static bool Activados();  // the preference, read from the store each time
    static bool MismoSonido(TipoSonido a, TipoSonido b);
    static std::string_view ClaveSonido(TipoSonido tipo);
    static std::string_view ClaveLado(Lado lado);
    bool Audible(const platform::AudioSource& fuente, float escalaVolumen, platform::Vec3 oidos) const;
    void Mostrar();

    std::vector<Linea> lineas;
    std::vector<std::string> textos;
    int idiomaMostrado = -1;  // the language the lines on screen were written in
};

}  // namespace desvelo
