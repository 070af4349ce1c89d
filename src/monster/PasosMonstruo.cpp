#include "monster/PasosMonstruo.h"
#include "localisation/ManejadorSubtitulos.h"

#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kVelocidadMinimaPasos = 0.1f;
constexpr float kVelocidadCorriendo = 2.0f;  // walking tops 1.62 m/s, running starts at 2.45 m/s
constexpr float kDistanciaMinimaFuente = 2.0f;
constexpr float kDistanciaMaximaFuente = 15.0f;
constexpr float kPitchMinimo = 0.92f;
constexpr float kPitchMaximo = 1.04f;
constexpr int kCuerposPropiosAtravesables = 4;
constexpr float kMargenSonda = 1e-3f;
}  // namespace

void PasosMonstruo::SuperficieMonstruo::Reflect(Reflector& r) {
    r.field("nombreDescriptivo", nombreDescriptivo);
    r.field("etiquetaTag", etiquetaTag);
    r.field("clips", clips);
    r.field("volumenIndividual", volumenIndividual);
    r.field("multiplicadorPitch", multiplicadorPitch);
}

void PasosMonstruo::Reflect(Reflector& r) {
    r.state("agente", agente);
    r.field("fuentePasos", fuentePasos);
    r.field("capaSuelo", capaSuelo);
    r.field("alturaRaycast", alturaRaycast);
    r.field("distanciaRaycast", distanciaRaycast);
    r.field("superficies", superficies);
    r.field("pasosPorDefecto", pasosPorDefecto);
    r.field("tiempoEntrePasosCaminando", tiempoEntrePasosCaminando);
    r.field("tiempoEntrePasosCorriendo", tiempoEntrePasosCorriendo);
    r.state("temporizadorPaso", temporizadorPaso);
}

void PasosMonstruo::Start() {
    agente = GetComponent<NavMeshAgent>();
    if (fuentePasos) {
        fuentePasos->spatialBlend = 1;
        fuentePasos->minDistance = kDistanciaMinimaFuente;
        fuentePasos->maxDistance = kDistanciaMaximaFuente;
    }
    // The first record with a tag wins; later ones with the same tag are ignored.
    for (const Ref<SuperficieMonstruo>& superficie : superficies)
        if (superficie && !superficie->etiquetaTag.empty())
            biblioteca.emplace(superficie->etiquetaTag, superficie);
}

// By the speed the agent is set to go, not the one it has reached: a chase sounds like running from
// its first step.
bool PasosMonstruo::Corriendo() const {
    return agente && agente->speed > kVelocidadCorriendo;
}

void PasosMonstruo::Update() {
    if (!fuentePasos) return;
    const float v = agente ? agente->velocity.Magnitude() : 0.0f;
    if (v <= kVelocidadMinimaPasos) {
        temporizadorPaso = 0;  // the first step after setting off sounds at once
        return;
    }
    temporizadorPaso -= Time::DeltaTime();
    if (temporizadorPaso > 0) return;
    ReproducirPaso();
    temporizadorPaso = Corriendo() ? tiempoEntrePasosCorriendo : tiempoEntrePasosCaminando;
}

// Straight down from above the feet. The monster's own body may stand on a floor layer: the probe
// goes on through it.
PasosMonstruo::SuperficieMonstruo* PasosMonstruo::SueloBajoLosPies() const {
    Vec3 desde = transform().Position() + Vec3(0, alturaRaycast, 0);
    float queda = distanciaRaycast;
    for (int i = 0; i < kCuerposPropiosAtravesables && queda > 0; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(desde, Vec3::Down(), hit, queda, capaSuelo)) return nullptr;
        if (!hit.collider->transform().IsChildOf(transform())) {
            auto it = biblioteca.find(hit.collider->gameObject().Tag());
            return it == biblioteca.end() ? nullptr : it->second.Get();
        }
        desde = hit.point + Vec3::Down() * kMargenSonda;
        queda -= hit.distance + kMargenSonda;
    }
    return nullptr;
}

void PasosMonstruo::ReproducirPaso() {
    SuperficieMonstruo* suelo = SueloBajoLosPies();
    if (!suelo) suelo = pasosPorDefecto.Get();
    if (!suelo || suelo->clips.empty()) return;
    const AudioClipRef& clip =
        suelo->clips[static_cast<std::size_t>(Random::Range(0, static_cast<int>(suelo->clips.size())))];
    fuentePasos->pitch = suelo->multiplicadorPitch * Random::Range(kPitchMinimo, kPitchMaximo);
    const float escala = Corriendo() ? 1.0f : suelo->volumenIndividual;
    fuentePasos->PlayOneShot(clip, escala);
    ManejadorSubtitulos::Avisar(Corriendo() ? ManejadorSubtitulos::TipoSonido::PasosCorriendo
                                            : ManejadorSubtitulos::TipoSonido::Pasos,
                                *fuentePasos, escala);
}

DESVELO_COMPONENT(PasosMonstruo);
using SuperficieMonstruo = PasosMonstruo::SuperficieMonstruo;
DESVELO_COMPONENT(SuperficieMonstruo);

}  // namespace desvelo
