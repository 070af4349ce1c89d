#pragma once

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Outline.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"
#include "platform/scene/OperationBinding.h"
#include "platform/scene/Sequence.h"

namespace desvelo {

class PatrullaMonstruo;

// A loose object the hand button acts on: an item that goes into the backpack and the hand, or a thing
// used where it lies. It falls with physics when dropped, makes a noise the monster hears when it hits
// something, and a key object that falls out of the map comes back to where it started.
class Interactuable final : public platform::Component {
  public:
    std::string idDelObjeto = "Item_Generico";
    bool necesitaItemEspecial = false;
    std::string idItemNecesario = "Llave_Maestra";
    std::string claveMensajeError = "MSG_NECESITA_LLAVE";
    bool seGuardaEnMochila = true;
    std::vector<platform::OperationBinding> accionEspecial;
    std::string nombreItem = "CLAVE_DEL_ITEM";
    std::string iconoItem;  // a picture name; empty = no icon
    platform::AudioClipRef sonidoRecoger;
    float volumenRecoger = 1;
    float pitchRecoger = 1;
    platform::AudioClipRef sonidoCaida;
    float volumenCaidaMaximo = 1;
    float umbralFuerzaCaida = 1.5f;
    platform::LayerMask capasObstaculos{~(1u << 2)};  // all but "Ignore Raycast"
    platform::Vec3 posicionEnMano;
    platform::Vec3 rotacionEnMano;
    bool mostrarMensajeAlRecoger = false;
    std::string claveMensajeRecoger = "CLAVE_MENSAJE";
    bool esObjetoClave = false;
    float alturaMinimaMapa = -10;

    // The hand button.
    void Interactuar();
    // Hangs the object under the hand anchor in its hand pose.
    void EquiparEnMano(platform::Transform& posicionMano);
    // Lets the object fall just in front of `posicionLanzamiento` (the player's camera).
    void AlSoltar(platform::Transform& posicionLanzamiento);

    bool YaSeEscucho() const { return yaSeEscucho; }
    bool FisicaActiva() const { return fisicaActiva; }
    bool LanzadoPorJugador() const { return lanzadoPorJugador; }
    platform::Vec3 PosicionSeguraInicial() const { return posicionSeguraInicial; }

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const platform::Collision& choque) override;

  private:
    void ReproducirSonido();
    void RescatarObjetoCaido();
    platform::Sequence EnfriarFisicas();

    platform::Vec3 posicionSeguraInicial;
    bool mensajeYaMostrado = false;
    platform::Ref<platform::Rigidbody> rb;
    platform::Ref<platform::Outline> borde;
    platform::Ref<platform::AudioSource> fuenteFisica;
    platform::Ref<PatrullaMonstruo> monstruo;
    bool yaSeEscucho = false;
    float timerGraciaFisica = 1;
    bool fisicaActiva = false;
    bool lanzadoPorJugador = false;
};

}  // namespace desvelo
