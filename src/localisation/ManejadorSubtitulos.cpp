#include "localisation/ManejadorSubtitulos.h"

#include <algorithm>
#include <cmath>

#include "localisation/ManejadorIdiomas.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Preferences.h"
#include "platform/core/Text.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiRect.h"

using namespace platform;

namespace desvelo {

namespace {
// The quarter of the view either way of straight ahead (and of straight behind).
constexpr float kMitadSectorFrontal = 45.0f;
}  // namespace

void ManejadorSubtitulos::Reflect(Reflector& r) {
    r.field("textoSubtitulos", textoSubtitulos);
    r.field("fondo", fondo);
    r.field("duracion", duracion);
    r.field("lineasMaximas", lineasMaximas);
    r.field("volumenAudible", volumenAudible);
    r.field("alturaLinea", alturaLinea);
    r.field("margenFondo", margenFondo);
    r.state("lineas", textos);
}

void ManejadorSubtitulos::Awake() {
    if (!Instancia) Instancia = this;
    if (!textoSubtitulos) textoSubtitulos = GetComponent<UiText>();
    Mostrar();
}

void ManejadorSubtitulos::Avisar(TipoSonido tipo, const AudioSource& fuente, float escalaVolumen) {
    if (Instancia) Instancia->Subtitular(tipo, fuente, escalaVolumen);
}

void ManejadorSubtitulos::Subtitular(TipoSonido tipo, const AudioSource& fuente, float escalaVolumen) {
    // 1. Only for players who asked for them, as the store says now.
    if (!Activados()) return;
    // 2. Only what the ears could catch.
    const AudioSystem* sistema = gameObject().world().FindSystem<AudioSystem>();
    const AudioListener* oyente = sistema ? sistema->Listener() : nullptr;
    if (!oyente || !Audible(fuente, escalaVolumen, oyente->transform().Position())) return;
    const Lado lado = LadoDesde(oyente->transform(), fuente.transform().Position());
    // 3. The same sound again refreshes its line (and its side) where it stands.
    auto mismo = std::find_if(lineas.begin(), lineas.end(),
                              [tipo](const Linea& l) { return MismoSonido(l.tipo, tipo); });
    if (mismo != lineas.end()) {
        *mismo = {tipo, lado, duracion};
    } else {
        // 4. A new one goes below; past the limit the oldest gives way.
        lineas.push_back({tipo, lado, duracion});
        const auto limite = static_cast<std::size_t>(std::max(lineasMaximas, 1));
        if (lineas.size() > limite)
            lineas.erase(lineas.begin(), lineas.end() - static_cast<std::ptrdiff_t>(limite));
    }
    Mostrar();
}

void ManejadorSubtitulos::Update() {
    if (lineas.empty()) return;
    // Switched off in the pause panel: the lines on screen go at once, not when their time is up.
    if (!Activados()) {
        lineas.clear();
        Mostrar();
        return;
    }
    const float dt = Time::DeltaTime();
    for (Linea& l : lineas)
        l.restante -= dt;
    const auto antes = lineas.size();
    std::erase_if(lineas, [](const Linea& l) { return l.restante <= 0; });
    // A language picked while lines show rewrites them at once, as it does every other text.
    const ManejadorIdiomas* idiomas = ManejadorIdiomas::Instancia.Get();
    const bool otroIdioma = idiomas && idiomas->idiomaActual != idiomaMostrado;
    if (lineas.size() != antes || otroIdioma) Mostrar();
}

// On the floor's plane, by the way the player faces: looking at the floor or the ceiling, the top of
// the view points where the player faces.
ManejadorSubtitulos::Lado ManejadorSubtitulos::LadoDesde(const Transform& oyente, Vec3 posicion) {
    Vec3 delante = oyente.Forward();
    delante.y = 0;
    if (delante.SqrMagnitude() < 1e-6f) {
        delante = oyente.Up() * (oyente.Forward().y < 0 ? 1.0f : -1.0f);
        delante.y = 0;
    }
    if (delante.SqrMagnitude() < 1e-12f) return Lado::Delante;
    delante = delante.Normalized();
    const Vec3 derecha = Vec3::Cross(Vec3::Up(), delante);
    Vec3 hacia = posicion - oyente.Position();
    hacia.y = 0;
    if (hacia.SqrMagnitude() < 1e-8f) return Lado::Delante;  // right above or below the ears
    const float angulo = std::atan2(Vec3::Dot(hacia, derecha), Vec3::Dot(hacia, delante)) * kRad2Deg;
    if (std::fabs(angulo) <= kMitadSectorFrontal) return Lado::Delante;
    if (std::fabs(angulo) >= 180.0f - kMitadSectorFrontal) return Lado::Detras;
    return angulo > 0 ? Lado::Derecha : Lado::Izquierda;
}

// The source's own volume, mute and roll-off where the ears are, times the one-shot's scale.
bool ManejadorSubtitulos::Audible(const AudioSource& fuente, float escalaVolumen, Vec3 oidos) const {
    if (!fuente.IsActiveAndEnabled()) return false;
    if (fuente.spatialBlend >= 0.5f &&
        Vec3::Distance(fuente.transform().Position(), oidos) >= fuente.maxDistance)
        return false;
    return fuente.AudibleVolume() * escalaVolumen >= volumenAudible;
}

bool ManejadorSubtitulos::Activados() {
    return Preferences::Global().GetInt(KEY_SUBTITULOS, ClavesPreferencias::SUBTITULOS_POR_DEFECTO) == 1;
}

// Walking and running steps are one sound: a chase turns the line over rather than adding one.
bool ManejadorSubtitulos::MismoSonido(TipoSonido a, TipoSonido b) {
    auto ranura = [](TipoSonido t) { return t == TipoSonido::PasosCorriendo ? TipoSonido::Pasos : t; };
    return ranura(a) == ranura(b);
}

std::string_view ManejadorSubtitulos::ClaveSonido(TipoSonido tipo) {
    switch (tipo) {
        case TipoSonido::Pasos:
            return "SUB_PASOS";
        case TipoSonido::PasosCorriendo:
            return "SUB_PASOS_CORRIENDO";
        case TipoSonido::Respiracion:
            return "SUB_RESPIRACION";
        case TipoSonido::Grito:
            return "SUB_GRITO";
        case TipoSonido::Puerta:
            return "SUB_PUERTA";
        case TipoSonido::Vidrio:
            return "SUB_VIDRIO";
    }
    return "SUB_PASOS";
}

std::string_view ManejadorSubtitulos::ClaveLado(Lado lado) {
    switch (lado) {
        case Lado::Izquierda:
            return "SUB_IZQUIERDA";
        case Lado::Derecha:
            return "SUB_DERECHA";
        case Lado::Delante:
            return "SUB_DELANTE";
        case Lado::Detras:
            return "SUB_DETRAS";
    }
    return "SUB_DELANTE";
}

// Rewrites the strip: one line per caption, oldest on top, and the band behind them sized to fit.
void ManejadorSubtitulos::Mostrar() {
    textos.clear();
    if (const ManejadorIdiomas* idiomas = ManejadorIdiomas::Instancia.Get()) {
        idiomaMostrado = idiomas->idiomaActual;
        const std::string formato = idiomas->ObtenerTexto("SUB_FORMATO");
        for (const Linea& l : lineas)
            textos.push_back(Text::Format(formato, {idiomas->ObtenerTexto(ClaveSonido(l.tipo)),
                                                    idiomas->ObtenerTexto(ClaveLado(l.lado))}));
    }
    std::string todo;
    for (const std::string& t : textos)
        todo += (todo.empty() ? "" : "\n") + t;
    if (textoSubtitulos) textoSubtitulos->text = todo;
    if (fondo) {
        fondo->SetEnabled(!textos.empty());
        if (UiRect* rect = fondo->gameObject().GetComponent<UiRect>())
            rect->sizeDelta.y = static_cast<float>(textos.size()) * alturaLinea + margenFondo;
    }
}

DESVELO_COMPONENT(ManejadorSubtitulos);

}  // namespace desvelo
