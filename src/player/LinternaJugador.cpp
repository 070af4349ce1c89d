/*
 * Runs the flashlight's charge, light, clicks and gauge. Charge changes go through FijarCarga,
 * which keeps them between 0 and the maximum, and its callers then refresh the gauge. While lit,
 * Update drains the charge and puts the light out at 0. AlternarLinterna refuses to switch with no
 * charge left, whereas EncendidoForzosoInicial lights the lamp without looking at it.
 */
#include "player/LinternaJugador.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

namespace {
// With fewer pictures than this the gauge is left alone, which keeps the highest index, 4, in
// range.
constexpr int kPasosIndicador = 5;
constexpr float kPitchAgonico = 0.7f;     // the click of a light that dies
constexpr float kVolumenSinCarga = 0.5f;  // the weak click of a press with nothing left
constexpr float kPitchSinCarga = 0.8f;
}  // namespace

void LinternaJugador::Reflect(Reflector& r) {
    r.field("luzLinterna", luzLinterna);
    r.field("bateriaMax", bateriaMax);
    r.field("velocidadDescarga", velocidadDescarga);
    r.field("source", source);
    r.field("sonidoPrender", sonidoPrender);
    r.field("volumenPrender", volumenPrender);
    r.field("pitchPrender", pitchPrender);
    r.field("sonidoApagar", sonidoApagar);
    r.field("volumenApagar", volumenApagar);
    r.field("pitchApagar", pitchApagar);
    r.field("displayBateria", displayBateria);
    r.field("spritesBateria", spritesBateria);
    r.state("bateriaActual", bateriaActual);
    r.state("estaPrendida", estaPrendida);
    r.state("ultimoIndiceSprite", ultimoIndiceSprite);
    r.operation("AlternarLinterna", &LinternaJugador::AlternarLinterna);
    r.operation("EncendidoForzosoInicial", &LinternaJugador::EncendidoForzosoInicial);
    r.operation("RecargarBateria", &LinternaJugador::RecargarBateria);
}

void LinternaJugador::Awake() {
    // A second flashlight destroys its whole game object, not just this component, and the first
    // stays the one that batteries reach.
    if (Instancia && Instancia.Get() != this) {
        Destroy(gameObject());
        return;
    }
    Instancia = this;
}

// The run starts dark with a full battery.
void LinternaJugador::Start() {
    // The member starts at 100 whatever the maximum is, so the configured value has to be applied
    // before the gauge is drawn.
    FijarCarga(bateriaMax);
    estaPrendida = false;
    MostrarLuz(false);
    ActualizarUI();
}

void LinternaJugador::Update() {
    if (!estaPrendida) return;
    // 1-2. The drain, in game time: it stops with the pause.
    if (bateriaActual > 0) {
        // At 1 per second a charge of 100 lasts 100 seconds. The clamp turns an overshoot into
        // exactly 0, so the test below puts the light out in the same frame.
        FijarCarga(bateriaActual - velocidadDescarga * Time::DeltaTime());
        ActualizarUI();
    }
    // 3. Checked every frame, not only as the drain ends: a forced switch-on may have lit it empty.
    if (bateriaActual <= 0) ApagarPorFaltaDeEnergia();
}

void LinternaJugador::ApagarPorFaltaDeEnergia() {
    if (!estaPrendida) return;
    estaPrendida = false;
    MostrarLuz(false);
    ReproducirSonido(sonidoApagar, volumenApagar, pitchApagar * kPitchAgonico);
}

void LinternaJugador::AlternarLinterna() {
    // The press only clicks and leaves the state alone; a lamp forced on while empty is put out by
    // Update instead.
    if (bateriaActual <= 0) {
        ReproducirSonido(sonidoApagar, volumenApagar * kVolumenSinCarga, pitchApagar * kPitchSinCarga);
        return;
    }
    estaPrendida = !estaPrendida;
    MostrarLuz(estaPrendida);
    if (estaPrendida)
        ReproducirSonido(sonidoPrender, volumenPrender, pitchPrender);
    else
        ReproducirSonido(sonidoApagar, volumenApagar, pitchApagar);
}

void LinternaJugador::EncendidoForzosoInicial() {
    estaPrendida = true;
    MostrarLuz(true);
    ActualizarUI();
    ReproducirSonido(sonidoPrender, volumenPrender, pitchPrender);
}

void LinternaJugador::RecargarBateria(float cantidad) {
    // The clamp drops any excess: 90 plus 25 with a maximum of 100 leaves 100. A lamp that ran out
    // stays off until it is switched on again.
    FijarCarga(bateriaActual + cantidad);
    ActualizarUI();
}

void LinternaJugador::FijarCarga(float carga) {
    // A scene's nonsense maximum (0 or less) holds no charge at all.
    bateriaActual = std::clamp(carga, 0.0f, std::max(bateriaMax, 0.0f));
}

void LinternaJugador::MostrarLuz(bool prendida) {
    if (luzLinterna) luzLinterna->SetActive(prendida);
}

void LinternaJugador::ActualizarUI() {
    if (!displayBateria || spritesBateria.size() < kPasosIndicador) return;
    // The limits below are strict: exactly 75 shows picture 1, and 5 or less shows picture 4. A
    // maximum of 0 or less reads as empty instead of dividing by it.
    const float p = bateriaMax > 0 ? bateriaActual / bateriaMax * 100 : 0;
    int indice = 4;
    if (p > 75)
        indice = 0;
    else if (p > 50)
        indice = 1;
    else if (p > 25)
        indice = 2;
    else if (p > 5)
        indice = 3;
    // The drain calls this every frame, but the picture is assigned only when the step changes;
    // the initial -1 matches no step, so the first call gets through.
    if (indice == ultimoIndiceSprite) return;
    displayBateria->picture = spritesBateria[static_cast<std::size_t>(indice)];
    ultimoIndiceSprite = indice;
}

void LinternaJugador::ReproducirSonido(const AudioClipRef& clip, float volumen, float pitchBase) {
    if (!source || !clip) return;
    // Varies each click by up to 5% either way: a dying light's 0.7 lands between 0.665 and 0.735
    // when pitchApagar is 1. The pitch stays on the source, so it is set again before each sound.
    source->pitch = Random::Range(0.95f, 1.05f) * pitchBase;
    source->PlayOneShot(clip, volumen);
}

DESVELO_COMPONENT(LinternaJugador);

}  // namespace desvelo
