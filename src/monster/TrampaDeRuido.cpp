/*
 * Turns movement inside a trigger area into noise. While an object tagged "Player" stays in the
 * trigger, each physics step compares its position with the previous one, and enough movement
 * after the cooldown makes a noise. That noise is a random clip with a subtitle, plus a report to
 * the monster held by GameManager. The stored position and the time of the last noise link one
 * step to the next.
 */
#include "monster/TrampaDeRuido.h"

#include "localisation/ManejadorSubtitulos.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kMovimientoMinimo = 0.005f;  // creeping slower than this per physics step is silent
}

void TrampaDeRuido::Reflect(Reflector& r) {
    r.field("audioSource", audioSource);
    r.field("sonidosCristales", sonidosCristales);
    r.field("cooldownRuido", cooldownRuido);
    r.field("intensidadDelRuido", intensidadDelRuido);
    r.state("tiempoUltimoRuido", tiempoUltimoRuido);
    r.state("posicionAnteriorJugador", posicionAnteriorJugador);
}

void TrampaDeRuido::OnTriggerEnter(Collider& otro) {
    // Starts the measurement at the entry point, so the first step inside isn't compared with a
    // position left from an earlier visit.
    if (otro.gameObject().CompareTag("Player")) posicionAnteriorJugador = otro.transform().Position();
}

void TrampaDeRuido::OnTriggerStay(Collider& otro) {
    if (!otro.gameObject().CompareTag("Player")) return;
    const Vec3 posicion = otro.transform().Position();
    const float ahora = static_cast<float>(Time::Elapsed());
    if (Vec3::Distance(posicion, posicionAnteriorJugador) > kMovimientoMinimo &&
        ahora >= tiempoUltimoRuido + cooldownRuido) {
        HacerRuido();
        tiempoUltimoRuido = ahora;
    }
    // Updated on silent steps too, so slow creeping never adds up to a noise.
    posicionAnteriorJugador = posicion;
}

void TrampaDeRuido::HacerRuido() {
    if (audioSource && !sonidosCristales.empty()) {
        const int indice = Random::Range(0, static_cast<int>(sonidosCristales.size()));
        audioSource->pitch = Random::Range(0.9f, 1.1f);
        audioSource->PlayOneShot(sonidosCristales[static_cast<std::size_t>(indice)]);
        ManejadorSubtitulos::Avisar(ManejadorSubtitulos::TipoSonido::Vidrio, *audioSource);
    }
    // The monster hears the trap even when there is no source or clip to play, and it gets the
    // trap's position, not the player's.
    if (!GameManager::Instancia || !GameManager::Instancia->monstruo) return;
    if (auto* monstruo = GameManager::Instancia->monstruo->GetComponent<PatrullaMonstruo>())
        monstruo->RecibirSonido(transform().Position(), intensidadDelRuido);
}

DESVELO_COMPONENT(TrampaDeRuido);

}  // namespace desvelo
