#include "world/Candado.h"

#include "interaction/MenuMochila.h"
#include "localisation/TextoMensaje.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kEsperaSinSonido = 0.1f;
}  // namespace

void Candado::Reflect(Reflector& r) {
    r.field("idLlaveNecesaria", idLlaveNecesaria);
    r.field("claveMensajeError", claveMensajeError);
    r.field("sonidoAbrir", sonidoAbrir);
    r.field("volumenAbrir", volumenAbrir);
    r.field("pitchAbrir", pitchAbrir);
    r.state("source3D", source3D);
    r.state("yaAbierto", yaAbierto);
    r.operation("Interactuar", &Candado::Interactuar);
}

void Candado::Start() {
    source3D = GetComponent<AudioSource>();
    if (source3D) {
        source3D->spatialBlend = 1;
        source3D->playOnAwake = false;
    }
}

void Candado::Interactuar() {
    if (yaAbierto) return;
    MenuMochila* mochila = MenuMochila::Instancia.Get();
    if (!mochila || !mochila->ItemEstaEquipado(idLlaveNecesaria)) {
        if (TextoMensaje::Instancia) TextoMensaje::Instancia->MostrarMensajeLocalizado(claveMensajeError);
        return;
    }
    // Settled at once, so a second press while the lock still sounds does nothing.
    yaAbierto = true;
    mochila->ConsumirItemSeleccionado();
    const float duracion = ReproducirSonido();
    VolverFantasma();
    // Its door keeps refusing until the object is gone.
    Destroy(gameObject(), duracion);
}

// How long the sound lasts: a lower pitch draws it out, and it must not be cut off.
float Candado::ReproducirSonido() {
    if (!sonidoAbrir || !source3D) return kEsperaSinSonido;
    source3D->pitch = pitchAbrir * Random::Range(0.95f, 1.05f);
    source3D->PlayOneShot(sonidoAbrir, volumenAbrir);
    return source3D->pitch > 0 ? sonidoAbrir->length / source3D->pitch : sonidoAbrir->length;
}

// Gone from sight and from every ray and body, while the object lives on to finish its sound.
void Candado::VolverFantasma() {
    for (MeshRenderer* malla : gameObject().GetComponentsInChildren<MeshRenderer>())
        malla->SetEnabled(false);
    for (Outline* borde : gameObject().GetComponentsInChildren<Outline>())
        borde->SetEnabled(false);
    for (Collider* colisionador : gameObject().GetComponentsInChildren<Collider>())
        colisionador->SetEnabled(false);
}

DESVELO_COMPONENT(Candado);

}  // namespace desvelo
