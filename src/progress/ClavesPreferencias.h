#pragma once

#include <string_view>

namespace desvelo {

// Every value the game keeps between launches, with the value a reader gets when it is absent.
// The classes that own a key re-export it under their own name (ControladorMenu::KEY_DIFICULTAD...).
struct ClavesPreferencias {
    static constexpr std::string_view KEY_DIFICULTAD = "dificultadJuego";  // 0 easy .. 3 extreme
    static constexpr int DIFICULTAD_POR_DEFECTO = 1;

    static constexpr std::string_view KEY_IDIOMA = "idiomaJuego";  // index into each term's texts
    static constexpr int IDIOMA_POR_DEFECTO = 0;

    static constexpr std::string_view KEY_SENSIBILIDAD = "sensibilidadCamara";  // float
    static constexpr float SENSIBILIDAD_POR_DEFECTO = 150.0f;

    static constexpr std::string_view KEY_MUTE = "musicaMute";  // 1 = music muted
    static constexpr int MUTE_POR_DEFECTO = 0;

    static constexpr std::string_view KEY_EFECTOS = "efectosReducidos";  // 1 = no pixelation
    static constexpr int EFECTOS_POR_DEFECTO = 0;

    // Beyond the pause panel's first three: a lift of the dark tones for dim screens (0 = none,
    // 1 = the most), and captions for the monster's sounds.
    static constexpr std::string_view KEY_BRILLO = "brilloPantalla";  // float 0..1
    static constexpr float BRILLO_POR_DEFECTO = 0.0f;

    static constexpr std::string_view KEY_SUBTITULOS = "subtitulos";  // 1 = captions shown
    static constexpr int SUBTITULOS_POR_DEFECTO = 0;

    static constexpr std::string_view KEY_COLOR_ACTIVO = "ColorActivo";  // 0 normal, 1 purple, 2 red
    static constexpr int COLOR_ACTIVO_POR_DEFECTO = 0;

    static constexpr std::string_view KEY_TOTAL_MUERTES = "TotalMuertesJugador";
    static constexpr int TOTAL_MUERTES_POR_DEFECTO = 0;

    // Achievements: unlocked only when the value is exactly 1.
    static constexpr std::string_view LOGRO_CUALQUIERA = "Logro_Cualquiera";
    static constexpr std::string_view LOGRO_DIFICIL = "Logro_Dificil";
    static constexpr std::string_view LOGRO_EXTREMO = "Logro_Extremo";
    static constexpr std::string_view LOGRO_SPEEDRUN = "Logro_Speedrun";
    static constexpr std::string_view LOGRO_SIN_MORIR = "Logro_SinMorir";
    static constexpr std::string_view LOGRO_MUERTES_25 = "Logro_Muertes25";
    static constexpr std::string_view LOGRO_MUERTES_50 = "Logro_Muertes50";
    static constexpr std::string_view LOGRO_MUERTES_100 = "Logro_Muertes100";
    static constexpr int LOGRO_DESBLOQUEADO = 1;
};

}  // namespace desvelo
