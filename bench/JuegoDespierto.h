// The game scene as a run spends most of its time: the player up and in control, the monster on its
// patrol and minding only that, so that no start sequence, capture or end of run (which loads the bare
// menu) sits among the frames measured.
#pragma once

#include "monster/PatrullaMonstruo.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "run/GameManager.h"

namespace bench {

// False when the scene has no run manager, or the player never gets up.
inline bool CargarJuegoDespierto(platform::World& world) {
    world.SetSceneDirectory(DESVELO_SCENES_DIR);
    world.LoadSceneNow("Juego");
    desvelo::GameManager* partida = desvelo::GameManager::Instancia.Get();
    if (!partida) return false;
    partida->sonidoIntroMisterio = {};
    partida->tiempoMirandoTecho = partida->tiempoTambaleo = partida->duracionLevantarse = 0;
    if (platform::GameObject* monstruo = world.Find("Monstruo"))
        if (auto* patrulla = monstruo->GetComponent<desvelo::PatrullaMonstruo>()) patrulla->ignorarJugador = true;
    for (int frame = 0; frame < 60 * 30 && !partida->CronometroActivo(); ++frame)
        world.Step(1.0 / 60.0);
    return partida->CronometroActivo();
}

}  // namespace bench
