/*
 * Lets the player break an obstacle once, provided the required item is equipped in the backpack.
 * A press without it shows the localised error message and changes nothing. A successful press
 * sets the flag that blocks further presses, starts a sound, hides the object and schedules its
 * destruction. The sound routine returns its own duration, and that sets how long the hidden
 * object stays alive.
 */
#include "world/Barricada.h"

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

void Barricada::Reflect(Reflector& r) {
    r.field("idRequerido", idRequerido);
    r.field("claveMensajeError", claveMensajeError);
    r.field("sonidosRomper", sonidosRomper);
    r.field("volumenRomper", volumenRomper);
    r.field("pitchRomper", pitchRomper);
    r.state("source3D", source3D);
    r.state("yaDestruida", yaDestruida);
    r.operation("Interactuar", &Barricada::Interactuar);
}

void Barricada::Start() {
    source3D = GetComponent<AudioSource>();
    if (source3D) {
        source3D->spatialBlend = 1;
        source3D->playOnAwake = false;
    }
}

void Barricada::Interactuar() {
    if (yaDestruida) return;
    MenuMochila* mochila = MenuMochila::Instancia.Get();
    if (!mochila || !mochila->ItemEstaEquipado(idRequerido)) {
        if (TextoMensaje::Instancia) TextoMensaje::Instancia->MostrarMensajeLocalizado(claveMensajeError);
        return;
    }
    // The axe stays in the hand for the next boards.
    yaDestruida = true;
    // The flag is already set here, so presses during the delay before destruction can't start a
    // second break.
    const float duracion = ReproducirSonidoAleatorio();
    VolverFantasma();
    // The delay keeps the audio source alive until the clip ends; destroying the object at once
    // would cut the sound off.
    Destroy(gameObject(), duracion);
}

// One of the breaking sounds, and how long it lasts at the pitch it got. An empty entry is a silent
// tenth of a second.
float Barricada::ReproducirSonidoAleatorio() {
    if (sonidosRomper.empty() || !source3D) return kEsperaSinSonido;
    const AudioClipRef& clip =
        sonidosRomper[static_cast<std::size_t>(Random::Range(0, static_cast<int>(sonidosRomper.size())))];
    if (!clip) return kEsperaSinSonido;
    source3D->pitch = pitchRomper * Random::Range(0.95f, 1.05f);
    source3D->PlayOneShot(clip, volumenRomper);
    // Playback time shrinks as pitch rises: a 2.1 s clip at pitch 1.05 lasts 2 s. A zero or
    // negative pitch falls back to the plain length, which avoids dividing by zero.
    return source3D->pitch > 0 ? clip->length / source3D->pitch : clip->length;
}

void Barricada::VolverFantasma() {
    // Renderers, outlines and colliders are switched off one by one because deactivating the whole
    // object would also silence its audio source.
    for (MeshRenderer* malla : gameObject().GetComponentsInChildren<MeshRenderer>())
        malla->SetEnabled(false);
    for (Outline* borde : gameObject().GetComponentsInChildren<Outline>())
        borde->SetEnabled(false);
    for (Collider* colisionador : gameObject().GetComponentsInChildren<Collider>())
        colisionador->SetEnabled(false);
}

DESVELO_COMPONENT(Barricada);

}  // namespace desvelo
