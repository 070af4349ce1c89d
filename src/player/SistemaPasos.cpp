#include "player/SistemaPasos.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "player/JugadorMovimiento.h"

using namespace platform;

namespace desvelo {

namespace {
// Motion is judged by its speed over the ground, so the count of steps per metre is the same at any
// frame rate. Slower than a creep is standing still; faster than any run is a jump of the body (a
// teleport), never walked.
constexpr float kVelocidadMinima = 0.6f;
constexpr float kVelocidadMaxima = 12.0f;
// A scene's stride of nothing would play a step every frame.
constexpr float kPasoMinimo = 0.2f;
constexpr int kCuerposPropiosAtravesables = 4;
constexpr float kMargenSonda = 1e-3f;
}  // namespace

void DatosSuperficie::Reflect(Reflector& r) {
    r.field("etiquetaTag", etiquetaTag);
    r.field("clips", clips);
    r.field("volumenIndividual", volumenIndividual);
    r.field("multiplicadorPitch", multiplicadorPitch);
    r.field("distanciaDePaso", distanciaDePaso);
    r.field("ultimoIndice", ultimoIndice);
}

void SistemaPasos::Reflect(Reflector& r) {
    r.field("audioSourcePasos", audioSourcePasos);
    r.field("capaSuelo", capaSuelo);
    r.field("distanciaRaycast", distanciaRaycast);
    r.field("alturaRaycast", alturaRaycast);
    r.field("distanciaBase", distanciaBase);
    r.field("volumenMaster", volumenMaster);
    r.field("superficies", superficies);
    r.field("pasosPorDefecto", pasosPorDefecto);
    r.state("_t", _t);
    r.state("ultimaPosicion", ultimaPosicion);
    r.state("distanciaRecorrida", distanciaRecorrida);
    r.state("distanciaObjetivoActual", distanciaObjetivoActual);
    r.state("ultimoIndiceDefecto", ultimoIndiceDefecto);
    r.state("pasosDados", pasosDados);
    r.state("ultimoClip", ultimoClip);
}

void SistemaPasos::Awake() {
    // 1.
    _t = transform();
    distanciaObjetivoActual = distanciaBase;
    // 2. The first row of a tag wins; later rows with the same tag are ignored.
    for (std::size_t i = 0; i < superficies.size(); ++i)
        if (!superficies[i].etiquetaTag.empty()) biblioteca.emplace(superficies[i].etiquetaTag, i);
    // 3.
    if (!audioSourcePasos) audioSourcePasos = GetComponent<AudioSource>();
    movimiento = GetComponent<JugadorMovimiento>();
}

void SistemaPasos::OnEnable() {
    Olvidar();
}

void SistemaPasos::Start() {
    Olvidar();
}

// Where the body is now becomes the start of the next stride, walked from nothing.
void SistemaPasos::Olvidar() {
    ultimaPosicion = transform().Position();
    distanciaRecorrida = 0;
}

void SistemaPasos::Update() {
    const float dt = Time::DeltaTime();
    if (dt <= 0) return;  // paused: nothing moves, nothing is forgotten

    // The body is not walking while its movement is off (in bed, under a bed, at the keypad, caught):
    // whatever moves it then, the move to the bed included, is no stride.
    if (movimiento && !movimiento->Enabled()) {
        Olvidar();
        return;
    }

    const Vec3 ahora = transform().Position();
    Vec3 paso = ahora - ultimaPosicion;
    paso.y = 0;
    const float recorrido = paso.Magnitude();
    const float velocidad = recorrido / dt;
    ultimaPosicion = ahora;

    // 1. In the air, standing still or jumped: the stride starts again.
    if (!SueloBajoLosPies(nullptr) || velocidad <= kVelocidadMinima || velocidad > kVelocidadMaxima) {
        distanciaRecorrida = 0;
        return;
    }
    // 2. What was walked past the stride carries over, as it would at any other frame rate.
    distanciaRecorrida += recorrido;
    const float objetivo = std::max(distanciaObjetivoActual, kPasoMinimo);
    if (distanciaRecorrida < objetivo) return;
    DetectarYReproducir();
    distanciaRecorrida -= objetivo;
    if (distanciaRecorrida >= std::max(distanciaObjetivoActual, kPasoMinimo)) distanciaRecorrida = 0;
}

// Straight down from just above the origin; the body's own colliders are looked through.
bool SistemaPasos::SueloBajoLosPies(std::string* tag) const {
    Vec3 desde = transform().Position() + Vec3(0, alturaRaycast, 0);
    float queda = distanciaRaycast;
    for (int i = 0; i < kCuerposPropiosAtravesables && queda > 0; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(desde, Vec3::Down(), hit, queda, capaSuelo)) return false;
        if (!hit.collider->transform().IsChildOf(transform())) {
            if (tag) *tag = hit.collider->gameObject().Tag();
            return true;
        }
        desde = hit.point + Vec3::Down() * kMargenSonda;
        queda -= hit.distance + kMargenSonda;
    }
    return false;
}

void SistemaPasos::DetectarYReproducir() {
    // 1-2. The default set, unless the floor's tag names a row.
    const std::vector<AudioClipRef>* clips = &pasosPorDefecto;
    float volumen = volumenMaster;
    float pitch = 1;
    float zancada = distanciaBase;
    int* ultimo = &ultimoIndiceDefecto;
    std::string tag;
    if (SueloBajoLosPies(&tag)) {
        auto fila = biblioteca.find(tag);
        if (fila != biblioteca.end() && fila->second < superficies.size()) {
            DatosSuperficie& s = superficies[fila->second];
            clips = &s.clips;
            volumen = volumenMaster * s.volumenIndividual;
            pitch = s.multiplicadorPitch;
            zancada = s.distanciaDePaso;
            ultimo = &s.ultimoIndice;
        }
    }
    // 3. This floor's stride governs the next step.
    distanciaObjetivoActual = zancada;
    ++pasosDados;

    // 4-5. A clip other than the last one played from this list.
    if (clips->empty()) return;
    const int n = static_cast<int>(clips->size());
    int indice = 0;
    if (n > 1) {
        indice = Random::Range(0, n - 1);
        if (indice >= *ultimo) ++indice;
    }
    *ultimo = indice;
    const AudioClipRef& clip = (*clips)[static_cast<std::size_t>(indice)];

    // 6.
    if (!audioSourcePasos || !clip) return;
    audioSourcePasos->pitch = pitch * Random::Range(0.95f, 1.05f);
    audioSourcePasos->PlayOneShot(clip, volumen * Random::Range(0.85f, 1.0f));
    ultimoClip = clip;
}

DESVELO_COMPONENT(SistemaPasos);

}  // namespace desvelo
