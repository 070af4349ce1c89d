#pragma once

#include "platform/audio/Audio.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace desvelo {

// A drawer, or any part of furniture that slides: the hand button moves it in a straight line between
// closed and open. Opening it shows what the placement hid in it.
class Cajon final : public platform::Component {
  public:
    // The direction of opening, in the drawer's parent space.
    enum class Eje { Adelante = 0, Atras = 1, Derecha = 2, Izquierda = 3, Arriba = 4, Abajo = 5 };
    static platform::Vec3 Vector(Eje eje);

    float distanciaApertura = 0.5f;
    float velocidad = 2;
    Eje direccion = Eje::Derecha;
    platform::Ref<platform::AudioSource> source;
    platform::AudioClipRef sonidoAbrir;
    float volumenAbrir = 1;
    float pitchAbrir = 1;
    platform::AudioClipRef sonidoCerrar;
    float volumenCerrar = 1;
    float pitchCerrar = 1;

    // The hand button: opens or closes, reversing a slide on the way.
    void Interactuar();

    bool EstaAbierto() const { return estaAbierto; }
    bool EnMovimiento() const { return enMovimiento; }
    platform::Vec3 PosicionCerrada() const { return posicionCerrada; }
    platform::Vec3 PosicionAbierta() const { return posicionAbierta; }

    void Reflect(platform::Reflector& r) override;
    void Start() override;
    void Update() override;

  private:
    void PlayCajonSound(const platform::AudioClipRef& clip, float volumen, float pitchBase);
    void MostrarLoGuardado();

    bool estaAbierto = false;
    bool enMovimiento = false;
    platform::Vec3 posicionCerrada;
    platform::Vec3 posicionAbierta;
    platform::Vec3 posicionDestino;
};

}  // namespace desvelo

namespace platform {

template <>
struct EnumNames<desvelo::Cajon::Eje> {
    static const EnumInfo info;
};

}  // namespace platform
