#pragma once

#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Outline.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Sequence.h"

namespace desvelo {

using namespace platform;

class PatrullaMonstruo;

// A loose object the hand button acts on: an item that goes into the backpack and the hand, or a thing
// used where it lies. It falls with physics when dropped, makes a noise the monster hears when it hits
// something, and a key object that falls out of the map comes back to where it started.
class Interactuable final : public Component {
  public:
    std::string idDelObjeto = "Item_Generico";
    bool necesitaItemEspecial = false;
    std::string idItemNecesario = "Llave_Maestra";
    std::string claveMensajeError = "MSG_NECESITA_LLAVE";
    bool seGuardaEnMochila = true;
    std::vector<OperationBinding> accionEspecial;
    std::string nombreItem = "CLAVE_DEL_ITEM";
    std::string iconoItem;  // a picture name; empty = no icon
    AudioClipRef sonidoRecoger;
    float volumenRecoger = 1;
    float pitchRecoger = 1;
    AudioClipRef sonidoCaida;
    float volumenCaidaMaximo = 1;
    float umbralFuerzaCaida = 1.5f;
    LayerMask capasObstaculos{~(1u << 2)};  // all but "Ignore Raycast"
    Vec3 posicionEnMano;
    Vec3 rotacionEnMano;
    bool mostrarMensajeAlRecoger = false;
    std::string claveMensajeRecoger = "CLAVE_MENSAJE";
    bool esObjetoClave = false;
    float alturaMinimaMapa = -10;

    // The hand button.
    void Interactuar();
    // Hangs the object under the hand anchor in its hand pose.
    void EquiparEnMano(Transform& posicionMano);
    // Lets the object fall just in front of `posicionLanzamiento` (the player's camera).
    void AlSoltar(Transform& posicionLanzamiento);

    bool YaSeEscucho() const { return yaSeEscucho; }
    bool FisicaActiva() const { return fisicaActiva; }
    bool LanzadoPorJugador() const { return lanzadoPorJugador; }
    Vec3 PosicionSeguraInicial() const { return posicionSeguraInicial; }

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& choque) override;

  private:
    void ReproducirSonido();
    void RescatarObjetoCaido();
    Sequence EnfriarFisicas();

    Vec3 posicionSeguraInicial;
    bool mensajeYaMostrado = false;
    Ref<Rigidbody> rb;
    Ref<Outline> borde;
    Ref<AudioSource> fuenteFisica;
    Ref<PatrullaMonstruo> monstruo;
    bool yaSeEscucho = false;
    float timerGraciaFisica = 1;
    bool fisicaActiva = false;
    bool lanzadoPorJugador = false;
};

}  // namespace desvelo
