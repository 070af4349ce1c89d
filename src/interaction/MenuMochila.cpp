/*
 * Keeps the list of carried items and the one selected, and draws the slot rows from them. Items
 * enter through AgregarObjeto, which also selects the newcomer; dropping and consuming take the
 * selected item out of the list, while unequipping only clears the selection. These changes end in
 * ActualizarPantalla, which builds rows whose buttons lead back to SeleccionarItem through
 * Instancia.
 */
#include "interaction/MenuMochila.h"

#include <algorithm>
#include <vector>

#include "interaction/Interactuable.h"
#include "interaction/SlotInventario.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

using namespace platform;

namespace desvelo {

void MenuMochila::Reflect(Reflector& r) {
    r.field("panelInventario", panelInventario);
    r.field("botonMochila", botonMochila);
    r.field("contenedorSlots", contenedorSlots);
    r.field("prefabSlot", prefabSlot);
    r.field("botonSoltarGlobal", botonSoltarGlobal);
    r.field("camaraJugador", camaraJugador);
    r.field("posicionMano", posicionMano);
    r.field("sourceUI", sourceUI);
    r.field("sonidoAbrirMochila", sonidoAbrirMochila);
    r.field("volumenAbrir", volumenAbrir);
    r.field("pitchAbrir", pitchAbrir);
    r.field("sonidoCerrarMochila", sonidoCerrarMochila);
    r.field("volumenCerrar", volumenCerrar);
    r.field("pitchCerrar", pitchCerrar);
    r.field("capacidad", capacidad);
    r.state("inventario", inventario);
    r.state("itemSeleccionado", itemSeleccionado);
    r.operation("TirarItemSeleccionado", &MenuMochila::TirarItemSeleccionado);
    r.operation("AbrirInventario", &MenuMochila::AbrirInventario);
    r.operation("CerrarInventario", &MenuMochila::CerrarInventario);
    r.operation("ConsumirItemSeleccionado", &MenuMochila::ConsumirItemSeleccionado);
    r.operation("DesequiparItemActual", &MenuMochila::DesequiparItemActual);
}

// A second backpack neither takes the place nor goes away; it is simply never used.
void MenuMochila::Awake() {
    if (!Instancia) Instancia = this;
}

void MenuMochila::Start() {
    // Copied once here, in place of the scene's value; without a GameManager the scene's value
    // stands.
    if (GameManager::Instancia) capacidad = GameManager::Instancia->espaciosInventario;
    if (botonSoltarGlobal) {
        // The listener captures a Ref and tests it before the call, so it does not lean on a bare
        // this pointer.
        Ref<MenuMochila> self(this);
        botonSoltarGlobal->AddListener([self] {
            if (self) self->TirarItemSeleccionado();
        });
        MostrarBotonSoltar(false);
    }
}

bool MenuMochila::AgregarObjeto(Interactuable& item) {
    // Tested before inserting: with a capacity of 10, the tenth item enters at size 9 and the
    // eleventh is refused at size 10. The cast keeps the comparison signed, so a negative capacity
    // refuses too.
    if (static_cast<int>(inventario.size()) >= capacidad) return false;
    inventario.emplace_back(item);
    SeleccionarItem(&item);
    return true;
}

void MenuMochila::SeleccionarItem(Interactuable* item) {
    // The item held before is switched off, so two are not shown in the hand at once. Picking the
    // same item again skips this and leaves it active.
    if (itemSeleccionado && itemSeleccionado.Get() != item) itemSeleccionado->gameObject().SetActive(false);
    itemSeleccionado = item;
    if (item && posicionMano) item->EquiparEnMano(*posicionMano);
    MostrarBotonSoltar(true);
    ActualizarPantalla();
}

// The raw pointer is taken first because the selection is cleared before the redraw, which would
// otherwise still see the old choice. With nothing selected the call changes nothing.
void MenuMochila::TirarItemSeleccionado() {
    Interactuable* item = itemSeleccionado.Get();
    if (!item) return;
    if (camaraJugador) item->AlSoltar(*camaraJugador);
    QuitarDeLaLista(item);
    itemSeleccionado.Reset();
    MostrarBotonSoltar(false);
    ActualizarPantalla();
}

void MenuMochila::ConsumirItemSeleccionado() {
    Interactuable* item = itemSeleccionado.Get();
    if (!item) return;
    // Taken off the list before its object is destroyed, so the redraw below builds no row for it.
    QuitarDeLaLista(item);
    Destroy(item->gameObject());
    itemSeleccionado.Reset();
    MostrarBotonSoltar(false);
    ActualizarPantalla();
}

// The item stays in the list with only its object switched off, so its row remains and a click
// there selects it again.
void MenuMochila::DesequiparItemActual() {
    Interactuable* item = itemSeleccionado.Get();
    if (!item) return;
    item->gameObject().SetActive(false);
    itemSeleccionado.Reset();
    MostrarBotonSoltar(false);
    ActualizarPantalla();
}

bool MenuMochila::TieneItem(const std::string& idBuscado) const {
    return std::any_of(inventario.begin(), inventario.end(), [&](const Ref<Interactuable>& item) {
        // An empty Ref is passed over before its id is read.
        return item && item->idDelObjeto == idBuscado;
    });
}

bool MenuMochila::ItemEstaEquipado(const std::string& idBuscado) const {
    return itemSeleccionado && itemSeleccionado->idDelObjeto == idBuscado;
}

void MenuMochila::AbrirInventario() {
    if (panelInventario) panelInventario->SetActive(true);
    if (botonMochila) botonMochila->SetActive(false);
    ActualizarPantalla();
    PlayMochilaSound(sonidoAbrirMochila, volumenAbrir, pitchAbrir);
}

void MenuMochila::CerrarInventario() {
    if (panelInventario) panelInventario->SetActive(false);
    if (botonMochila) botonMochila->SetActive(true);
    PlayMochilaSound(sonidoCerrarMochila, volumenCerrar, pitchCerrar);
}

void MenuMochila::PlayMochilaSound(const AudioClipRef& clip, float volumen, float pitchBase) {
    if (!sourceUI || !clip) return;
    // The random factor varies repeated sounds by up to five percent either way: a base pitch of
    // 1.2 plays between 1.14 and 1.26. It multiplies the base afresh each time, so the variation
    // does not build up on the source.
    sourceUI->pitch = Random::Range(0.95f, 1.05f) * pitchBase;
    sourceUI->PlayOneShot(clip, volumen);
}

void MenuMochila::MostrarBotonSoltar(bool mostrar) {
    if (botonSoltarGlobal) botonSoltarGlobal->gameObject().SetActive(mostrar);
}

// Matches the object itself, not its idDelObjeto, so of two items sharing an id only the given one
// goes. An item that is not listed leaves the list as it was.
void MenuMochila::QuitarDeLaLista(const Interactuable* item) {
    auto it = std::find_if(inventario.begin(), inventario.end(),
                           [item](const Ref<Interactuable>& r) { return r.Get() == item; });
    if (it != inventario.end()) inventario.erase(it);
}

// Rebuilt after every change, shown or not, so the panel is right the moment it opens.
void MenuMochila::ActualizarPantalla() {
    if (!contenedorSlots) return;
    // The old rows go at the end of the frame; a row may be the one whose press brought us here.
    for (Transform* fila : contenedorSlots->Children())
        Destroy(fila->gameObject());
    // Tested after the old rows are destroyed, so without a template the container ends up empty.
    if (!prefabSlot) return;
    for (const Ref<Interactuable>& item : inventario) {
        if (!item) continue;
        GameObject& fila = Instantiate(*prefabSlot, contenedorSlots.Get(), false);
        if (auto* slot = fila.GetComponent<SlotInventario>()) {
            slot->Configurar(*item);
            slot->MarcarSeleccionado(item == itemSeleccionado);
        }
    }
}

DESVELO_COMPONENT(MenuMochila);

}  // namespace desvelo
