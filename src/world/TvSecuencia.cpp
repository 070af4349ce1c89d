/*
 * Keeps the television dark from Awake until the book puzzle calls EncenderSusto through the
 * shared Instancia, then shows the static, plays the sound and copies the run's safe code onto the
 * screen.
 */
#include "world/TvSecuencia.h"

#include "platform/scene/GameObject.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

void TvSecuencia::Reflect(Reflector& r) {
    r.field("pantallaEstatica", pantallaEstatica);
    r.field("textoCodigo", textoCodigo);
    r.field("audioEstatica", audioEstatica);
    r.state("encendida", encendida);
    r.operation("EncenderSusto", &TvSecuencia::EncenderSusto);
}

// The latest television is the one the shelf switches on.
void TvSecuencia::Awake() {
    Instancia = this;
    if (pantallaEstatica) pantallaEstatica->SetActive(false);
    if (textoCodigo) textoCodigo->SetEnabled(false);
    if (audioEstatica) {
        audioEstatica->playOnAwake = false;
        audioEstatica->Stop();
    }
}

void TvSecuencia::EncenderSusto() {
    encendida = true;
    if (pantallaEstatica) pantallaEstatica->SetActive(true);
    if (audioEstatica) audioEstatica->Play();
    // Without a run manager there is no code to show, so the text stays hidden while static and
    // sound go on.
    if (textoCodigo && GameManager::Instancia) {
        textoCodigo->text = GameManager::Instancia->codigoCajaFuerte;
        textoCodigo->SetEnabled(true);
    }
}

DESVELO_COMPONENT(TvSecuencia);

}  // namespace desvelo
