/*
 * Turns a key into text through the language manager, then runs a sequence that writes it to the
 * UiText on the same object, raises its alpha, holds it and lowers it again. The handle of the
 * current sequence is kept so that a new message can stop the one before it. Awake has to come
 * first: it finds the text component and makes it clear.
 */
#include "localisation/TextoMensaje.h"

#include <algorithm>

#include "localisation/ManejadorIdiomas.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

void TextoMensaje::Reflect(Reflector& r) {
    r.state("componenteTexto", componenteTexto);
    r.operation("MostrarMensajeLocalizado", &TextoMensaje::MostrarMensajeLocalizado);
}

void TextoMensaje::Awake() {
    if (!Instancia) Instancia = this;
    componenteTexto = GetComponent<UiText>();
    PonerAlfa(0);
}

void TextoMensaje::MostrarMensajeLocalizado(const std::string& clave) {
    // Without a language manager the call ends here, before the stop below, so a message already
    // on screen runs its course.
    if (!ManejadorIdiomas::Instancia) return;
    std::string texto = ManejadorIdiomas::Instancia->ObtenerTexto(clave);
    // Two cycles running together would both write the alpha each frame, so the old one stops
    // before the new one starts.
    if (corrutinaActual.IsRunning()) StopSequence(corrutinaActual);
    corrutinaActual = StartSequence(CicloMensaje(std::move(texto)));
}

void TextoMensaje::PonerAlfa(float alfa) {
    if (componenteTexto) componenteTexto->color.a = alfa;
}

// The text is taken by value because the cycle lasts many frames, long after the caller's string
// may be gone.
Sequence TextoMensaje::CicloMensaje(std::string texto) {
    if (componenteTexto) componenteTexto->text = texto;
    float transcurrido = 0;
    // Only the alpha moves; red, green and blue stay as the scene set them.
    const Color colorOriginal = componenteTexto ? componenteTexto->color : Color::White();
    auto ponerAlfa = [this, colorOriginal](float alfa) {
        if (componenteTexto)
            componenteTexto->color = Color(colorOriginal.r, colorOriginal.g, colorOriginal.b, alfa);
    };

    // The frame time goes in before the alpha, so the first frame of a fade already shows a little.
    while (transcurrido < kDuracionAparicion) {
        transcurrido += Time::DeltaTime();
        ponerAlfa(std::clamp(transcurrido / kDuracionAparicion, 0.0f, 1.0f));
        co_await NextFrame();
    }
    ponerAlfa(1);
    co_await WaitSeconds(kDuracionVisible);

    transcurrido = 0;
    while (transcurrido < kDuracionDesvanecer) {
        transcurrido += Time::DeltaTime();
        // At 0.125 s into the 0.5 s fade the alpha is 1 - 0.25 = 0.75.
        ponerAlfa(1 - std::clamp(transcurrido / kDuracionDesvanecer, 0.0f, 1.0f));
        co_await NextFrame();
    }
    ponerAlfa(0);
}

DESVELO_COMPONENT(TextoMensaje);

}  // namespace desvelo
