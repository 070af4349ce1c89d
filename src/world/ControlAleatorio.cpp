#include "world/ControlAleatorio.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "world/Cajon.h"

using namespace platform;

namespace desvelo {

namespace {

const char* NombreDe(PuntoAparicion::CategoriaTamano tamano) {
    const char* nombre = EnumNames<PuntoAparicion::CategoriaTamano>::info.NameOf(static_cast<int>(tamano));
    return nombre ? nombre : "?";
}

// The one line a level designer needs to find a group that came up short.
void AvisarGrupoCorto(const GrupoAparicion& grupo, int colocadas, const std::string& porque) {
    std::string quien = "'" + grupo.gameObject().Path() + "'";
    if (!grupo.nombreObjeto.empty()) quien += " (" + grupo.nombreObjeto + ")";
    Log::Warning("spawn group " + quien + " placed " + std::to_string(colocadas) + " of " +
                 std::to_string(grupo.cantidadAColocar) + " copies: " + porque);
}

}  // namespace

void ControlAleatorio::Reflect(Reflector& r) {
    r.field("puntosComunesGlobales", puntosComunesGlobales);
    r.field("listaDePuzzles", listaDePuzzles);
    r.operation("GenerarPartida", &ControlAleatorio::GenerarPartida);
}

void ControlAleatorio::Start() {
    GenerarPartida();
}

void ControlAleatorio::GenerarPartida() {
    for (const Ref<GrupoAparicion>& entrada : listaDePuzzles) {
        GrupoAparicion* grupo = entrada.Get();
        if (!grupo || !grupo->IsActiveAndEnabled()) continue;
        if (grupo->cantidadAColocar <= 0) continue;
        GameObject* prefab = grupo->prefabObjeto.Get();
        if (!prefab) {
            AvisarGrupoCorto(*grupo, 0, "it has no template");
            continue;
        }

        // 1. Its own points whenever it lists any, never falling back to the shared pool.
        const std::vector<Ref<PuntoAparicion>>& pool =
            grupo->puntosPosibles.empty() ? puntosComunesGlobales : grupo->puntosPosibles;

        // 2. Free points that are large enough, in pool order; a point listed twice counts once.
        std::vector<PuntoAparicion*> candidatos;
        for (const Ref<PuntoAparicion>& ref : pool) {
            PuntoAparicion* punto = ref.Get();
            if (!punto || punto->estaOcupado || !punto->Admite(grupo->tamanoRequerido)) continue;
            if (std::find(candidatos.begin(), candidatos.end(), punto) != candidatos.end()) continue;
            candidatos.push_back(punto);
        }

        // 3. As many copies as it wants, or as there are points.
        const int cantidad = static_cast<int>(candidatos.size());
        const int n = std::min(grupo->cantidadAColocar, cantidad);
        if (n < grupo->cantidadAColocar)
            AvisarGrupoCorto(*grupo, n,
                             std::to_string(cantidad) + (cantidad == 1 ? " free point" : " free points") +
                                 " of size " + NombreDe(grupo->tamanoRequerido) + " or larger in " +
                                 (grupo->puntosPosibles.empty() ? "the shared pool" : "its own list"));
        if (n <= 0) continue;

        // 4. Shuffle: each place in turn swaps with one drawn from itself to the end.
        for (int i = 0; i < cantidad; ++i) {
            const int j = Random::Range(i, cantidad);
            std::swap(candidatos[static_cast<std::size_t>(i)], candidatos[static_cast<std::size_t>(j)]);
        }

        // 5. The first n shuffled points take a copy each.
        for (int i = 0; i < n; ++i)
            Colocar(*prefab, *candidatos[static_cast<std::size_t>(i)]);
    }
}

void ControlAleatorio::Colocar(GameObject& prefab, PuntoAparicion& punto) {
    const bool dentroDeCaja = punto.tipo == PuntoAparicion::TipoPunto::DentroDeCaja;
    // 1. At the point, turned as the template is, not as the point.
    GameObject& copia = Instantiate(prefab, punto.transform().Position(),
                                   prefab.transform().Rotation());
    // 2. Inside a box nothing falls.
    if (Rigidbody* rb = copia.GetComponent<Rigidbody>(); rb && dentroDeCaja) rb->isKinematic = true;
    // 3. Hung under the point, unless it stays free on fixed furniture. A point in a drawer always
    //    holds its item, or the item would stay behind when the drawer slides and never be revealed.
    const bool enCajon = punto.gameObject().GetComponentInParent<Cajon>() != nullptr;
    if (!punto.mantenerEstatico || enCajon) {
        copia.transform().SetParent(&punto.transform(), true);
        copia.transform().SetLocalPosition({0, 0, 0});
        if (dentroDeCaja) copia.SetActive(false);
    }
    // 4.
    punto.estaOcupado = true;
}

DESVELO_COMPONENT(ControlAleatorio);

}  // namespace desvelo
