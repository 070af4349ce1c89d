/*
 * Each frame casts a ray along the view and turns the object it meets into an offer: one slot per
 * interactive kind, the hand button and the outline. ProcesarDeteccion fills that state when the
 * object changes, and Limpiar takes all of it back whenever the view is blocked, empty or covered
 * by the backpack. A press uses the slots filled by the last detection and casts no ray of its
 * own.
 */
#include "interaction/DetectorObjetos.h"

#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace desvelo {

void DetectorObjetos::Reflect(Reflector& r) {
    r.field("capaItems", capaItems);
    r.field("capaMuebles", capaMuebles);
    r.field("capaDefault", capaDefault);
    r.field("distancia", distancia);
    r.field("botonMano", botonMano);
    r.state("ultimoObjetoMirado", ultimoObjetoMirado);
    r.state("ultimoOutline", ultimoOutline);
    for (std::size_t i = 0; i < CantidadDeTipos(); ++i)
        r.state(tipos[i].campo, actuales[i]);
    r.operation("ClickEnBotonMano", &DetectorObjetos::ClickEnBotonMano);
}

void DetectorObjetos::Update() {
    // Nothing is offered while the backpack is open.
    if (MenuMochila* mochila = MenuMochila::Instancia.Get())
        if (mochila->panelInventario && mochila->panelInventario->ActiveSelf()) {
            Limpiar();
            return;
        }
    // The blocking layer is part of the cast so that a wall in front of an item is hit first and
    // hides it.
    const LayerMask todas{capaItems.bits | capaMuebles.bits | capaDefault.bits};
    RaycastHit golpe;
    if (!Physics::Raycast(transform().Position(), transform().Forward(), golpe, distancia, todas)) {
        Limpiar();
        return;
    }
    GameObject& obj = golpe.collider->gameObject();
    if (capaDefault.Contains(obj.Layer())) {
        Limpiar();
        return;
    }
    ProcesarDeteccion(obj);
}

void DetectorObjetos::ProcesarDeteccion(GameObject& obj) {
    // Still the same object: its button and outline stay, and nothing is looked up again.
    if (ultimoObjetoMirado.Get() == &obj) return;
    // The old object's outline must be switched off before its reference is replaced, and slots
    // left from it would otherwise be offered as the new one's.
    Limpiar();
    ultimoObjetoMirado = obj;
    bool algunTipo = false;
    for (std::size_t i = 0; i < CantidadDeTipos(); ++i) {
        // A kind without a search function leaves its slot empty, so slot numbers still match
        // positions in tipos.
        if (!tipos[i].buscar) continue;
        actuales[i] = tipos[i].buscar(obj);
        algunTipo = algunTipo || actuales[i];
    }
    // Plain furniture is remembered too, so the next frames looking at it do nothing.
    if (!algunTipo) return;
    if (botonMano && !botonMano->ActiveSelf()) botonMano->SetActive(true);
    if (Outline* borde = obj.GetComponent<Outline>()) {
        borde->SetEnabled(true);
        ultimoOutline = borde;
    }
}

void DetectorObjetos::Limpiar() {
    if (botonMano && botonMano->ActiveSelf()) botonMano->SetActive(false);
    if (ultimoOutline) {
        ultimoOutline->SetEnabled(false);
        ultimoOutline.Reset();
    }
    for (Ref<Component>& actual : actuales)
        actual.Reset();
    ultimoObjetoMirado.Reset();
}

// Clearing afterwards makes the next frame meet the object anew: a door is offered again at once.
void DetectorObjetos::ClickEnBotonMano() {
    // The first filled slot wins: with slots 1 and 3 filled, only the action of kind 1 runs.
    for (std::size_t i = 0; i < CantidadDeTipos(); ++i)
        if (Component* actual = actuales[i].Get()) {
            tipos[i].interactuar(*actual);
            break;
        }
    Limpiar();
}

Component* DetectorObjetos::Actual(std::size_t orden) const {
    return orden < actuales.size() ? actuales[orden].Get() : nullptr;
}

Interactuable* DetectorObjetos::ItemActual() const {
    // The cast gives null for an empty slot or another kind, so the search simply moves on.
    for (std::size_t i = 0; i < CantidadDeTipos(); ++i)
        if (auto* item = dynamic_cast<Interactuable*>(actuales[i].Get())) return item;
    return nullptr;
}

DESVELO_COMPONENT(DetectorObjetos);

}  // namespace desvelo
