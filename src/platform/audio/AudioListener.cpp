/*
 * Keeps the two pause flags as plain globals, outside any world, so they stay set across scene
 * changes until something clears them. Each component enters its world's audio system on enable
 * and leaves it on disable, with the system created on Awake at the latest.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {
bool gListenerPaused = false;
bool gMenuPaused = false;
}  // namespace

void AudioListener::SetPause(bool paused) {
    gListenerPaused = paused;
}
bool AudioListener::Paused() {
    return gListenerPaused;
}
void AudioListener::SetMenuPause(bool paused) {
    gMenuPaused = paused;
}
bool AudioListener::MenuPaused() {
    return gMenuPaused;
}

void AudioListener::Reflect(Reflector& r) {
    r.property<bool>(
        "pause", [] { return Paused(); }, [](bool paused) { SetPause(paused); });
    r.property<bool>(
        "menuPause", [] { return MenuPaused(); }, [](bool paused) { SetMenuPause(paused); });
}

void AudioListener::Awake() {
    gameObject().world().System<AudioSystem>();
}

void AudioListener::OnEnable() {
    gameObject().world().System<AudioSystem>().Add(*this);
}

void AudioListener::OnDisable() {
    if (auto* system = gameObject().world().FindSystem<AudioSystem>()) system->Remove(*this);
}

AudioListener::~AudioListener() {
    // Removing a listener that OnDisable already took out does nothing, so the two may follow each
    // other.
    if (auto* system = gameObject().world().FindSystem<AudioSystem>()) system->Remove(*this);
}

DESVELO_COMPONENT(AudioListener);

}  // namespace platform
