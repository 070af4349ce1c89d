#pragma once

#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "progress/ClavesPreferencias.h"

namespace desvelo {

// The eight local achievements: grants them (a 1 under their key in the preferences store, saved at
// once) and counts the lost runs towards the last three. Lives across scene loads on a root object of
// its own; a later one destroys its object.
class ManejadorDeLogros final : public platform::Component {
  public:
    static inline platform::Ref<ManejadorDeLogros> Instancia;

    static constexpr std::string_view LOGRO_CUALQUIERA = ClavesPreferencias::LOGRO_CUALQUIERA;
    static constexpr std::string_view LOGRO_DIFICIL = ClavesPreferencias::LOGRO_DIFICIL;
    static constexpr std::string_view LOGRO_EXTREMO = ClavesPreferencias::LOGRO_EXTREMO;
    static constexpr std::string_view LOGRO_SPEEDRUN = ClavesPreferencias::LOGRO_SPEEDRUN;
    static constexpr std::string_view LOGRO_SIN_MORIR = ClavesPreferencias::LOGRO_SIN_MORIR;
    static constexpr std::string_view LOGRO_MUERTES_25 = ClavesPreferencias::LOGRO_MUERTES_25;
    static constexpr std::string_view LOGRO_MUERTES_50 = ClavesPreferencias::LOGRO_MUERTES_50;
    static constexpr std::string_view LOGRO_MUERTES_100 = ClavesPreferencias::LOGRO_MUERTES_100;

    // Writes 1 under the key and saves, whether or not it was unlocked already.
    void DesbloquearLogro(const std::string& idLogro);
    // The saved value is exactly 1; absent or anything else is locked.
    static bool TieneLogro(std::string_view idLogro);
    // One more lost run; the lost-run achievements its count reaches or has passed.
    void RegistrarMuerte();

    // Cheats: each grants its achievement. Nothing in the game calls them; scene controls may.
    void TrucoCualquiera();
    void TrucoDificil();
    void TrucoExtremo();
    void TrucoSpeedrun();
    void TrucoSinMorir();
    void TrucoMuertes25();
    void TrucoMuertes50();
    void TrucoMuertes100();
    // Deletes the eight achievements and the lost-run count, then saves once; nothing else.
    void TrucoBorrarTodo();

    void Reflect(platform::Reflector& r) override;
    void Awake() override;

  private:
    static void Escribir(std::string_view clave);
};

}  // namespace desvelo
