#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "localisation/TerminoTraduccion.h"
#include "platform/scene/Component.h"
#include "progress/ClavesPreferencias.h"

namespace desvelo {

// Owns the term table and the current language, lives across scene loads, answers lookups and
// rewrites every localisable label after a language change or a scene load.
class ManejadorIdiomas final : public platform::Component {
  public:
    static inline platform::Ref<ManejadorIdiomas> Instancia;
    static constexpr std::string_view KEY_IDIOMA = ClavesPreferencias::KEY_IDIOMA;
    static constexpr std::string_view TEXTO_FALTANTE = "MISSING_KEY";

    std::vector<TerminoTraduccion> tablaTraducciones;  // scene data; code never changes it
    int idiomaActual = 0;                              // read from the preferences at creation

    // The text of `clave` in the current language, each backslash-n turned into a line break;
    // "MISSING_KEY" when no term with that key has a text for the language.
    std::string ObtenerTexto(std::string_view clave) const;
    void CambiarIdioma(int indiceIdioma);
    void ActualizarTextosEnEscena();
    void AlCargarNuevaEscena(const std::string& escena);

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    int escuchaEscena = 0;  // id of the scene-loaded listener, 0 when not listening
};

}  // namespace desvelo
