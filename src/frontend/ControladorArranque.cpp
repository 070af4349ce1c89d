#include "frontend/ControladorArranque.h"

#include "platform/core/Math.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

void ControladorArranque::Reflect(Reflector& r) {
    r.field("grupoAdvertencia", grupoAdvertencia);
    r.field("grupoAudifonos", grupoAudifonos);
    r.field("tiempoFade", tiempoFade);
    r.field("tiempoLectura", tiempoLectura);
    r.field("nombreEscenaMenu", nombreEscenaMenu);
}

void ControladorArranque::Start() {
    // Both cards hidden before the first frame is drawn.
    if (grupoAdvertencia) grupoAdvertencia->alpha = 0;
    if (grupoAudifonos) grupoAudifonos->alpha = 0;
    StartSequence(SecuenciaDeArranque());
}

Sequence ControladorArranque::SecuenciaDeArranque() {
    // 1-4. The warning. A card missing from the scene skips only its fades; the pauses stay, so the
    // boot keeps its rhythm and still reaches the menu.
    co_await WaitSeconds(0.5f);
    if (grupoAdvertencia) co_await StartSequence(FadeGrupo(grupoAdvertencia, 0, 1));
    co_await WaitSeconds(tiempoLectura);
    if (grupoAdvertencia) co_await StartSequence(FadeGrupo(grupoAdvertencia, 1, 0));

    // 5-8. The headphones.
    co_await WaitSeconds(0.5f);
    if (grupoAudifonos) co_await StartSequence(FadeGrupo(grupoAudifonos, 0, 1));
    co_await WaitSeconds(tiempoLectura);
    if (grupoAudifonos) co_await StartSequence(FadeGrupo(grupoAudifonos, 1, 0));

    // 9-10.
    co_await WaitSeconds(1.0f);
    Scenes::Load(nombreEscenaMenu);
}

Sequence ControladorArranque::FadeGrupo(Ref<UiGroup> grupo, float alfaInicio, float alfaFin) {
    float transcurrido = 0;
    while (transcurrido < tiempoFade) {
        if (!grupo) co_return;  // its card went with the scene
        transcurrido += Time::DeltaTime();
        grupo->alpha = alfaInicio + Mathf::Clamp01(transcurrido / tiempoFade) * (alfaFin - alfaInicio);
        co_await NextFrame();
    }
    // Exactly the end value, however far the last frame overshot.
    if (grupo) grupo->alpha = alfaFin;
}

DESVELO_COMPONENT(ControladorArranque);

}  // namespace desvelo
