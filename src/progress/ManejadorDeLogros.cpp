/*
 * Records achievements and the lost-run count straight in the preferences store and keeps no copy
 * in memory, so a reader of the store sees a change at once. Awake settles which object is
 * Instancia, the one other code goes through. Real unlocks, lost-run rewards and cheats all end in
 * Escribir, which writes and saves in one go.
 */
#include "progress/ManejadorDeLogros.h"

#include "platform/core/Preferences.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

namespace {
// Keep these ascending: RegistrarMuerte returns at the first threshold the count falls short of.
constexpr int kMuertes25 = 25;
constexpr int kMuertes50 = 50;
constexpr int kMuertes100 = 100;
}  // namespace

void ManejadorDeLogros::Reflect(Reflector& r) {
    r.operation("DesbloquearLogro", &ManejadorDeLogros::DesbloquearLogro);
    r.operation("RegistrarMuerte", &ManejadorDeLogros::RegistrarMuerte);
    r.operation("TrucoCualquiera", &ManejadorDeLogros::TrucoCualquiera);
    r.operation("TrucoDificil", &ManejadorDeLogros::TrucoDificil);
    r.operation("TrucoExtremo", &ManejadorDeLogros::TrucoExtremo);
    r.operation("TrucoSpeedrun", &ManejadorDeLogros::TrucoSpeedrun);
    r.operation("TrucoSinMorir", &ManejadorDeLogros::TrucoSinMorir);
    r.operation("TrucoMuertes25", &ManejadorDeLogros::TrucoMuertes25);
    r.operation("TrucoMuertes50", &ManejadorDeLogros::TrucoMuertes50);
    r.operation("TrucoMuertes100", &ManejadorDeLogros::TrucoMuertes100);
    r.operation("TrucoBorrarTodo", &ManejadorDeLogros::TrucoBorrarTodo);
}

void ManejadorDeLogros::Awake() {
    // A second manager leaves before touching Instancia, so the first one stays in charge.
    if (Instancia && Instancia.Get() != this) {
        Destroy(gameObject());
        return;
    }
    Instancia = this;
    // Keeping an object alive keeps its whole root: the manager stands on its own first.
    if (transform().Parent()) transform().SetParent(nullptr);
    gameObject().world().DontDestroyOnLoad(gameObject());
}

// The single write path for unlocks; saving here means no caller has to remember to.
void ManejadorDeLogros::Escribir(std::string_view clave) {
    Preferences::Global().SetInt(clave, ClavesPreferencias::LOGRO_DESBLOQUEADO);
    Preferences::Global().Save();
}

void ManejadorDeLogros::DesbloquearLogro(const std::string& idLogro) {
    Escribir(idLogro);
}

bool ManejadorDeLogros::TieneLogro(std::string_view idLogro) {
    return Preferences::Global().GetInt(idLogro, 0) == ClavesPreferencias::LOGRO_DESBLOQUEADO;
}

void ManejadorDeLogros::RegistrarMuerte() {
    Preferences& prefs = Preferences::Global();
    const int total =
        prefs.GetInt(ClavesPreferencias::KEY_TOTAL_MUERTES, ClavesPreferencias::TOTAL_MUERTES_POR_DEFECTO) +
        1;
    prefs.SetInt(ClavesPreferencias::KEY_TOTAL_MUERTES, total);
    // Saved before the thresholds are looked at, because the early returns below would otherwise
    // skip it.
    prefs.Save();
    // Reached or passed: a deleted achievement comes back at the next lost run.
    if (total < kMuertes25) return;
    // With a total of 60 this line and the one for 50 each grant their achievement if it is
    // missing, and 100 stays locked. The TieneLogro check spares a write and a save on every later
    // lost run.
    if (!TieneLogro(LOGRO_MUERTES_25)) Escribir(LOGRO_MUERTES_25);
    if (total < kMuertes50) return;
    if (!TieneLogro(LOGRO_MUERTES_50)) Escribir(LOGRO_MUERTES_50);
    if (total >= kMuertes100 && !TieneLogro(LOGRO_MUERTES_100)) Escribir(LOGRO_MUERTES_100);
}

void ManejadorDeLogros::TrucoCualquiera() {
    Escribir(LOGRO_CUALQUIERA);
}
void ManejadorDeLogros::TrucoDificil() {
    Escribir(LOGRO_DIFICIL);
}
void ManejadorDeLogros::TrucoExtremo() {
    Escribir(LOGRO_EXTREMO);
}
void ManejadorDeLogros::TrucoSpeedrun() {
    Escribir(LOGRO_SPEEDRUN);
}
void ManejadorDeLogros::TrucoSinMorir() {
    Escribir(LOGRO_SIN_MORIR);
}
// Grants the achievement alone; the lost-run count does not move, here or in the two cheats below.
void ManejadorDeLogros::TrucoMuertes25() {
    Escribir(LOGRO_MUERTES_25);
}
void ManejadorDeLogros::TrucoMuertes50() {
    Escribir(LOGRO_MUERTES_50);
}
void ManejadorDeLogros::TrucoMuertes100() {
    Escribir(LOGRO_MUERTES_100);
}

void ManejadorDeLogros::TrucoBorrarTodo() {
    Preferences& prefs = Preferences::Global();
    // The count has to go with the achievements: left at 60, the next RegistrarMuerte would grant
    // the 25 and 50 ones again.
    for (std::string_view clave :
         {LOGRO_CUALQUIERA, LOGRO_DIFICIL, LOGRO_EXTREMO, LOGRO_SPEEDRUN, LOGRO_SIN_MORIR, LOGRO_MUERTES_25,
          LOGRO_MUERTES_50, LOGRO_MUERTES_100, ClavesPreferencias::KEY_TOTAL_MUERTES})
        prefs.DeleteKey(clave);
    prefs.Save();
}

DESVELO_COMPONENT(ManejadorDeLogros);

}  // namespace desvelo
