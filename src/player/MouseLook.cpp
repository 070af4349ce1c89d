/*
 * Turns finger drags into two target rotations, a tilt for the camera and a heading for the body,
 * and eases both transforms toward them a little each frame. Update keeps the targets between
 * frames and never reads the heading back from the body. So code that turns the body by other
 * means must call SincronizarRotacionInicial afterwards, or the next frames swing it back to the
 * old heading.
 */
#include "player/MouseLook.h"

#include "platform/input/Cursor.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiSystem.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kGradosPorPixel = 0.002f;  // times the sensitivity
}

void MouseLook::Reflect(Reflector& r) {
    r.field("sensibilidad", sensibilidad);
    r.field("suavizado", suavizado);
    r.field("cuerpoJugador", cuerpoJugador);
    r.state("rotacionX", rotacionX);
    r.state("rotObjetivoCamara", rotObjetivoCamara);
    r.state("rotObjetivoCuerpo", rotObjetivoCuerpo);
    r.operation("SincronizarRotacionInicial", &MouseLook::SincronizarRotacionInicial);
}

void MouseLook::Start() {
    Cursor::SetLocked(false);
    Cursor::SetVisible(true);
    SincronizarRotacionInicial();
}

void MouseLook::SincronizarRotacionInicial() {
    rotacionX = 0;
    rotObjetivoCamara = Quat::Identity();
    transform().SetLocalRotation(Quat::Identity());
    // Takes the body as it stands now, so the next Update has no leftover turn to finish.
    if (cuerpoJugador) rotObjetivoCuerpo = cuerpoJugador->Rotation();
}

void MouseLook::Update() {
    // Without this return, drags made during a pause would still pile up in the targets.
    if (Time::TimeScale() == 0) return;

    // The last qualifying touch wins: right half of the screen, not over the interface, moving.
    float dx = 0, dy = 0;
    const float mitad = static_cast<float>(static_cast<int>(Input::ScreenWidth()) / 2);
    for (const Touch& toque : Input::Touches()) {
        if (toque.position.x > mitad && !IsPointerOverUi(toque.fingerId) &&
            toque.phase == TouchPhase::Moved) {
            // At the default sensitivity of 150 a pixel is worth 150 * 0.002 = 0.3, so a 100-pixel
            // drag turns 30 degrees.
            dx = toque.deltaPosition.x * sensibilidad * kGradosPorPixel;
            dy = toque.deltaPosition.y * sensibilidad * kGradosPorPixel;
        }
    }

    rotacionX = Mathf::Clamp(rotacionX - dy, -90.f, 90.f);
    rotObjetivoCamara = Quat::Euler(rotacionX, 0, 0);
    rotObjetivoCuerpo = rotObjetivoCuerpo * Quat::Euler(0, dx, 0);

    // With suavizado 0.1 this is 18 * dt, about 0.3 of the remaining turn per frame at 60 frames a
    // second; a higher suavizado gives a slower view.
    const float t = (1 - suavizado) * 20 * Time::DeltaTime();
    transform().SetLocalRotation(Quat::Slerp(transform().LocalRotation(), rotObjetivoCamara, t));
    if (cuerpoJugador)
        cuerpoJugador->SetRotation(Quat::Slerp(cuerpoJugador->Rotation(), rotObjetivoCuerpo, t));
}

DESVELO_COMPONENT(MouseLook);

}  // namespace desvelo
