#pragma once

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"
#include "platform/ui/Ui.h"

namespace desvelo {

class Interactuable;

// The player's backpack: the picked-up items in the order they came, a fixed number of places, at most
// one of them in the hand. It owns the panel of slot rows, the button that opens it and the drop button.
class MenuMochila final : public platform::Component {
  public:
    static inline platform::Ref<MenuMochila> Instancia;

    platform::Ref<platform::GameObject> panelInventario;
    platform::Ref<platform::GameObject> botonMochila;
    platform::Ref<platform::Transform> contenedorSlots;
    platform::Ref<platform::GameObject> prefabSlot;  // a template row carrying a SlotInventario
    platform::Ref<platform::UiButton> botonSoltarGlobal;
    platform::Ref<platform::Transform> camaraJugador;
    platform::Ref<platform::Transform> posicionMano;
    platform::Ref<platform::AudioSource> sourceUI;
    platform::AudioClipRef sonidoAbrirMochila;
    float volumenAbrir = 1;
    float pitchAbrir = 1;
    platform::AudioClipRef sonidoCerrarMochila;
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

    const std::vector<platform::Ref<Interactuable>>& Inventario() const { return inventario; }
    Interactuable* ItemSeleccionado() const { return itemSeleccionado.Get(); }

    void Reflect(platform::Reflector& r) override;
    void Awake() override;
    void Start() override;

  private:
    void ActualizarPantalla();
    void PlayMochilaSound(const platform::AudioClipRef& clip, float volumen, float pitchBase);
    void MostrarBotonSoltar(bool mostrar);
    void QuitarDeLaLista(const Interactuable* item);

    std::vector<platform::Ref<Interactuable>> inventario;
    platform::Ref<Interactuable> itemSeleccionado;
};

}  // namespace desvelo
