/*
 * Carries a loose object through being picked up, held, dropped and heard. Interactuar either
 * stores it in the backpack or runs its bound actions and destroys it; EquiparEnMano suspends its
 * physics for the hand, and AlSoltar restores them. Impacts are ignored until a grace time has run
 * out or the player has dropped the object, and after that a hard enough one plays a sound and
 * reaches the monster. Update also brings a fallen key object back to the position recorded in
 * Start.
 */
#include "interaction/Interactuable.h"

#include <algorithm>
#include <vector>

#include "interaction/MenuMochila.h"
#include "localisation/TextoMensaje.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/OperationBinding.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

namespace {
// Serves twice: as the size of the probe sphere and as the gap kept between the object's position
// and a wall it meets.
constexpr float kRadioDeSoltar = 0.15f;
constexpr float kDistanciaDeSoltar = 0.6f;
constexpr float kRetrasoDestruccion = 0.05f;
constexpr float kEnfriamientoFisico = 2.0f;
// Divides the impact speed for both the volume and the loudness told to the monster: a speed of 4
// gives 0.4.
constexpr float kVelocidadParaVolumenPleno = 10.0f;
constexpr float kVolumenMinimoCaida = 0.1f;
}  // namespace

void Interactuable::Reflect(Reflector& r) {
    r.field("idDelObjeto", idDelObjeto);
    r.field("necesitaItemEspecial", necesitaItemEspecial);
    r.field("idItemNecesario", idItemNecesario);
    r.field("claveMensajeError", claveMensajeError);
    r.field("seGuardaEnMochila", seGuardaEnMochila);
    r.field("accionEspecial", accionEspecial);
    r.field("nombreItem", nombreItem);
    r.field("iconoItem", iconoItem);
    r.field("sonidoRecoger", sonidoRecoger);
    r.field("volumenRecoger", volumenRecoger);
    r.field("pitchRecoger", pitchRecoger);
    r.field("sonidoCaida", sonidoCaida);
    r.field("volumenCaidaMaximo", volumenCaidaMaximo);
    r.field("umbralFuerzaCaida", umbralFuerzaCaida);
    r.field("capasObstaculos", capasObstaculos);
    r.field("posicionEnMano", posicionEnMano);
    r.field("rotacionEnMano", rotacionEnMano);
    r.field("mostrarMensajeAlRecoger", mostrarMensajeAlRecoger);
    r.field("claveMensajeRecoger", claveMensajeRecoger);
    r.field("esObjetoClave", esObjetoClave);
    r.field("alturaMinimaMapa", alturaMinimaMapa);
    r.state("posicionSeguraInicial", posicionSeguraInicial);
    r.state("mensajeYaMostrado", mensajeYaMostrado);
    r.state("rb", rb);
    r.state("borde", borde);
    r.state("fuenteFisica", fuenteFisica);
    r.state("monstruo", monstruo);
    r.state("yaSeEscucho", yaSeEscucho);
    r.state("timerGraciaFisica", timerGraciaFisica);
    r.state("fisicaActiva", fisicaActiva);
    r.state("lanzadoPorJugador", lanzadoPorJugador);
    r.operation("Interactuar", &Interactuable::Interactuar);
}

// An item hidden inactive (in a drawer) starts when it is first revealed, so that is where it is safe.
void Interactuable::Start() {
    rb = GetComponent<Rigidbody>();
    borde = GetComponent<Outline>();
    fuenteFisica = GetComponent<AudioSource>();
    monstruo = gameObject().world().FindObjectOfType<PatrullaMonstruo>();
    if (borde) borde->SetEnabled(false);
    if (fuenteFisica) {
        fuenteFisica->spatialBlend = 1;
        fuenteFisica->playOnAwake = false;
        fuenteFisica->minDistance = 2;
        fuenteFisica->maxDistance = 15;
    }
    // For the first second impacts are silent, so an object settling into place neither sounds nor
    // alerts the monster.
    timerGraciaFisica = 1;
    fisicaActiva = false;
    lanzadoPorJugador = false;
    posicionSeguraInicial = transform().Position();
}

void Interactuable::Update() {
    if (!fisicaActiva) {
        timerGraciaFisica -= Time::DeltaTime();
        if (timerGraciaFisica <= 0) fisicaActiva = true;
    }
    // Checked even during the grace time; other objects are left to fall.
    if (esObjetoClave && transform().Position().y < alturaMinimaMapa) RescatarObjetoCaido();
}

void Interactuable::Interactuar() {
    MenuMochila* mochila = MenuMochila::Instancia.Get();
    if (seGuardaEnMochila) {
        // A full backpack says nothing: the object just stays where it lies.
        if (!mochila || !mochila->AgregarObjeto(*this)) return;
        // AlSoltar clears this flag, so an item picked up again after a drop sounds again, while
        // the message flag stays set and its text is shown once.
        if (!yaSeEscucho) {
            ReproducirSonido();
            yaSeEscucho = true;
        }
        if (mostrarMensajeAlRecoger && !mensajeYaMostrado && TextoMensaje::Instancia) {
            TextoMensaje::Instancia->MostrarMensajeLocalizado(claveMensajeRecoger);
            mensajeYaMostrado = true;
        }
        return;
    }

    // Used on the spot. The needed item only has to be in the backpack, and it is not used up.
    if (necesitaItemEspecial && mochila && !mochila->TieneItem(idItemNecesario)) {
        if (TextoMensaje::Instancia) TextoMensaje::Instancia->MostrarMensajeLocalizado(claveMensajeError);
        return;
    }
    if (!yaSeEscucho) {
        ReproducirSonido();
        yaSeEscucho = true;
    }
    // Copied: an action may change this object's bindings.
    const std::vector<OperationBinding> acciones = accionEspecial;
    for (const OperationBinding& accion : acciones)
        accion.Invoke();
    // Detached with its world pose kept, then destroyed after a short delay rather than in the
    // middle of its own call.
    transform().SetParent(nullptr, true);
    Destroy(gameObject(), kRetrasoDestruccion);
}

// On the interface source, so the pick-up is heard the same wherever the object lay.
void Interactuable::ReproducirSonido() {
    MenuMochila* mochila = MenuMochila::Instancia.Get();
    if (!sonidoRecoger || !mochila || !mochila->sourceUI) return;
    mochila->sourceUI->pitch = pitchRecoger * Random::Range(0.95f, 1.05f);
    mochila->sourceUI->PlayOneShot(sonidoRecoger, volumenRecoger);
}

void Interactuable::EquiparEnMano(Transform& posicionMano) {
    gameObject().SetActive(true);
    // Physics must let go of the body, or gravity and collisions would pull it away from the hand.
    if (rb) {
        rb->isKinematic = true;
        rb->useGravity = false;
    }
    transform().SetParent(&posicionMano, true);
    // Set after the parenting, because these values are relative to the hand and replace the world
    // pose that the call above preserved.
    transform().SetLocalPosition(posicionEnMano);
    transform().SetLocalEulerAngles(rotacionEnMano);
}

void Interactuable::AlSoltar(Transform& posicionLanzamiento) {
    gameObject().SetActive(true);
    transform().SetParent(nullptr, true);
    yaSeEscucho = false;
    // Lets an impact count even if the grace time is still running, as when an item is dropped
    // half a second after it started.
    lanzadoPorJugador = true;

    const Vec3 origen = posicionLanzamiento.Position();
    const Vec3 frente = posicionLanzamiento.Forward();
    // The object still hangs in front of the camera: its own colliders must not count as the wall.
    std::vector<Collider*> propios;
    for (Collider* c : gameObject().GetComponentsInChildren<Collider>())
        if (c->Enabled()) {
            // Only colliders that were enabled are noted, so one that was already off stays off
            // when the rest are restored below.
            c->SetEnabled(false);
            propios.push_back(c);
        }
    RaycastHit golpe;
    const bool choca =
        Physics::SphereCast(origen, kRadioDeSoltar, frente, golpe, kDistanciaDeSoltar, capasObstaculos);
    for (Collider* c : propios)
        c->SetEnabled(true);
    // With nothing in the way the object appears 0.6 ahead. Facing a wall 0.3 away, it is set back
    // 0.15 along the wall's normal and so ends 0.15 ahead of the camera, on the near side.
    transform().SetPosition(choca ? golpe.point + golpe.normal * kRadioDeSoltar
                                  : origen + frente * kDistanciaDeSoltar);

    if (rb) {
        // Undoes what EquiparEnMano did to the body; with both velocities at zero the object falls
        // from rest instead of being thrown.
        rb->isKinematic = false;
        rb->useGravity = true;
        rb->velocity = Vec3::Zero();
        rb->angularVelocity = Vec3::Zero();
        // Continuous detection keeps the falling body from passing through thin surfaces between
        // physics steps; EnfriarFisicas returns it to the cheaper mode after two seconds.
        rb->collisionDetection = CollisionDetectionMode::Continuous;
        StartSequence(EnfriarFisicas());
    }
}

Sequence Interactuable::EnfriarFisicas() {
    co_await WaitSeconds(kEnfriamientoFisico);
    // The body is checked again because it may have gone during the wait.
    if (rb) rb->collisionDetection = CollisionDetectionMode::Discrete;
}

void Interactuable::OnCollisionEnter(const Collision& choque) {
    if (!(fisicaActiva || lanzadoPorJugador) || !sonidoCaida || !fuenteFisica) return;
    const float m = choque.relativeVelocity.Magnitude();
    // A speed equal to the threshold is still silent, and the negated form also rejects
    // not-a-number.
    if (!(m > umbralFuerzaCaida)) return;
    fuenteFisica->pitch = Random::Range(0.9f, 1.1f);
    // With the default limits a speed of 4 plays at 0.4 and one of 20 is held at 1. The lower
    // limit of 0.1 matters only where the threshold is set below a speed of 1.
    fuenteFisica->PlayOneShot(
        sonidoCaida, Mathf::Clamp(m / kVelocidadParaVolumenPleno, kVolumenMinimoCaida, volumenCaidaMaximo));
    // How far the monster hears it follows the blow alone, not the sound's volume.
    if (monstruo)
        monstruo->RecibirSonido(transform().Position(), std::min(m / kVelocidadParaVolumenPleno, 1.0f));
}

void Interactuable::RescatarObjetoCaido() {
    if (rb) {
        // Without this the object would arrive at its starting place still carrying the speed of
        // its long fall.
        rb->velocity = Vec3::Zero();
        rb->angularVelocity = Vec3::Zero();
    }
    transform().SetPosition(posicionSeguraInicial);
    Log::Info("¡Salvavidas activado! El objeto " + gameObject().Name() +
              " se cayó del mapa y fue rescatado.");
}

DESVELO_COMPONENT(Interactuable);

}  // namespace desvelo
