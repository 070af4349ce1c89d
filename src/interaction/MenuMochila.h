#pragma once

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"
#include "platform/ui/Ui.h"

namespace desvelo {

using namespace platform;

class Interactuable;

// The player's backpack: the picked-up items in the order they came, a fixed number of places, at most
// one of them in the hand. It owns the panel of slot rows, the button that opens it and the drop button.
class MenuMochila final : public Component {
  public:
    static inline Ref<MenuMochila> Instancia;

    Ref<GameObject> panelInventario;
    Ref<GameObject> botonMochila;
    Ref<Transform> contenedorSlots;
    Ref<GameObject> prefabSlot;  // a template row carrying a SlotInventario
    Ref<UiButton> botonSoltarGlobal;
    Ref<Transform> camaraJugador;
    Ref<Transform> posicionMano;
    Ref<AudioSource> sourceUI;
    AudioClipRef sonidoAbrirMochila;
    float volumenAbrir = 1;
    float pitchAbrir = 1;
    AudioClipRef sonidoCerrarMochila;
    float volumenCerrar = 1;
    float pitchCerrar = 1;
    int capacidad = 10;  // the difficulty's number of places replaces it at start

    // False when the backpack is full; otherwise the item is listed and put in the hand.
    bool AgregarObjeto(Interactuable& item);
    void SeleccionarItem(Interactuable* item);
    void TirarItemSeleccionado();
    void AbrirInventario();
    void CerrarInventario();
    // Anywhere in the backpack.
    bool TieneItem(const std::string& idBuscado) const;
    // Only the item in the hand counts.
    bool ItemEstaEquipado(const std::string& idBuscado) const;
    void ConsumirItemSeleccionado();
    void DesequiparItemActual();

    const std::vector<Ref<Interactuable>>& Inventario() const { return inventario; }
    Interactuable* ItemSeleccionado() const { return itemSeleccionado.Get(); }

    void Reflect(Reflector& r) override;
    void Awake() override;
    void Start() override;

  private:
    void ActualizarPantalla();
    void PlayMochilaSound(const AudioClipRef& clip, float volumen, float pitchBase);
    void MostrarBotonSoltar(bool mostrar);
    void QuitarDeLaLista(const Interactuable* item);

    std::vector<Ref<Interactuable>> inventario;
    Ref<Interactuable> itemSeleccionado;
};

}  // namespace desvelo
