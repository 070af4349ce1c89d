#include "player/JugadorMovimiento.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr float kUmbralJoystick = 0.1f;
constexpr float kVelocidadPegadoAlSuelo = -2.0f;
constexpr float kFactorBobAgachado = 0.6f;
}  // namespace

void JugadorMovimiento::Reflect(Reflector& r) {
    r.field("controller", controller);
    r.field("velocidadCaminar", velocidadCaminar);
    r.field("velocidadAgachado", velocidadAgachado);
    r.field("suavizadoMovimiento", suavizadoMovimiento);
    r.state("velocidadActual", velocidadActual);
    r.field("sourceJugador3D", sourceJugador3D);
    r.field("sonidoAgacharse", sonidoAgacharse);
    r.field("volumenAgacharse", volumenAgacharse);
    r.field("pitchAgacharse", pitchAgacharse);
    r.field("sonidoLevantarse", sonidoLevantarse);
    r.field("volumenLevantarse", volumenLevantarse);
    r.field("pitchLevantarse", pitchLevantarse);
    r.field("gravedad", gravedad);
    r.field("checkSuelo", checkSuelo);
    r.field("distanciaSuelo", distanciaSuelo);
    r.field("mascaraSuelo", mascaraSuelo);
    r.state("velocidadCaida", velocidadCaida);
    r.state("tocaSuelo", tocaSuelo);
    r.field("camaraJugador", camaraJugador);
    r.field("alturaNormal", alturaNormal);
    r.field("alturaAgachado", alturaAgachado);
    r.field("suavizadoAltura", suavizadoAltura);
    r.state("estaAgachado", estaAgachado);
    r.state("esperandoParaLevantarse", esperandoParaLevantarse);
    r.field("iconoBotonCrouch", iconoBotonCrouch);
    r.field("imagenParaAgacharse", imagenParaAgacharse);
    r.field("imagenParaLevantarse", imagenParaLevantarse);
    r.field("frecuenciaBob", frecuenciaBob);
    r.field("amplitudBob", amplitudBob);
    r.state("contadorBob", contadorBob);
    r.state("posOriginalCamaraY", posOriginalCamaraY);
    r.field("joystick", joystick);
    r.field("enEscalera", enEscalera);
    r.state("inputSuave", inputSuave);
    r.state("movimientoDeseado", movimientoDeseado);
    r.operation("ToggleCrouch", &JugadorMovimiento::ToggleCrouch);
    r.operation("ReiniciarJugadorParaNuevoDia", &JugadorMovimiento::ReiniciarJugadorParaNuevoDia);
}

// The standing height is taken at creation, not at start: the start sequence switches this component
// off before its first frame, and a new day's reset must still put the eyes back at that height.
void JugadorMovimiento::Awake() {
    if (camaraJugador) posOriginalCamaraY = camaraJugador->transform().LocalPosition().y;
}

void JugadorMovimiento::Start() {
    velocidadActual = velocidadCaminar;
    MostrarIconoCrouch();
}

void JugadorMovimiento::Update() {
    const float dt = Time::DeltaTime();

    // 1-2. Ground test; a landing snaps the fall speed so the capsule stays pressed to the floor.
    tocaSuelo = checkSuelo && Physics::CheckSphere(checkSuelo->Position(), distanciaSuelo, mascaraSuelo);
    if (tocaSuelo && velocidadCaida.y < 0) velocidadCaida.y = kVelocidadPegadoAlSuelo;

    // A stand-up that waited for headroom happens as soon as the standing capsule fits.
    if (esperandoParaLevantarse && CabeDePie()) Levantarse();

    // 3. Capsule height and centre settle towards the crouched or standing shape.
    const float k = Mathf::Clamp01(dt * suavizadoAltura);
    if (controller) {
        const float objetivo = estaAgachado ? alturaAgachado : alturaNormal;
        controller->height += (objetivo - controller->height) * k;
        controller->center += (Vec3::Zero() - controller->center) * k;
    }

    // 4-5. Raw input: the joystick wins once either of its values passes the threshold.
    float h = Input::GetAxis("Horizontal");
    float v = Input::GetAxis("Vertical");
    if (joystick && (std::fabs(joystick->Horizontal()) > kUmbralJoystick ||
                     std::fabs(joystick->Vertical()) > kUmbralJoystick)) {
        h = joystick->Horizontal();
        v = joystick->Vertical();
    }
    if (enEscalera && !tocaSuelo) h = v = 0;

    // 6-8. Smoothed input along the body's axes, at walking or crouching speed.
    const float m = Mathf::Clamp01(dt * suavizadoMovimiento);
    inputSuave += (Vec3(h, 0, v) - inputSuave) * m;
    movimientoDeseado = transform().Right() * inputSuave.x + transform().Forward() * inputSuave.z;
    velocidadActual = estaAgachado ? velocidadAgachado : velocidadCaminar;
    if (controller) controller->Move(movimientoDeseado * velocidadActual * dt);

    // 9. Head bob.
    BalanceoDeCabeza(dt);

    // 10. Gravity; the ladder holds the fall.
    if (enEscalera)
        velocidadCaida.y = 0;
    else
        velocidadCaida.y += gravedad * dt;
    if (controller) controller->Move(velocidadCaida * dt);
}

void JugadorMovimiento::BalanceoDeCabeza(float dt) {
    if (!camaraJugador) return;
    if (tocaSuelo && movimientoDeseado.Magnitude() > 0.1f) {
        contadorBob += dt * frecuenciaBob * (estaAgachado ? kFactorBobAgachado : 1.0f);
        FijarAlturaCamara(posOriginalCamaraY + amplitudBob * std::sin(contadorBob));
    } else {
        contadorBob = 0;
        const float y = camaraJugador->transform().LocalPosition().y;
        FijarAlturaCamara(y + (posOriginalCamaraY - y) * Mathf::Clamp01(dt * suavizadoAltura));
    }
}

void JugadorMovimiento::FijarAlturaCamara(float y) {
    Transform& camara = camaraJugador->transform();
    Vec3 p = camara.LocalPosition();
    camara.SetLocalPosition({p.x, y, p.z});
}

void JugadorMovimiento::ToggleCrouch() {
    if (!estaAgachado) {
        estaAgachado = true;
        PlayMovimientoSound(sonidoAgacharse, volumenAgacharse, pitchAgacharse);
        MostrarIconoCrouch();
        return;
    }
    // Growing the capsule under something low would push it through the floor: the player stays down
    // and stands once there is room. A second press while waiting takes the wish back.
    if (esperandoParaLevantarse)
        esperandoParaLevantarse = false;
    else if (CabeDePie())
        Levantarse();
    else
        esperandoParaLevantarse = true;
}

void JugadorMovimiento::Levantarse() {
    estaAgachado = false;
    esperandoParaLevantarse = false;
    PlayMovimientoSound(sonidoLevantarse, volumenLevantarse, pitchLevantarse);
    MostrarIconoCrouch();
}

// Whether the capsule, grown to its standing height with its feet where they are, stays clear of
// everything but the player's own colliders: the capsule swept up by what it would grow.
bool JugadorMovimiento::CabeDePie() const {
    if (!controller || !controller->Enabled() || !controller->detectCollisions) return true;
    PhysicsWorld* fisica = gameObject().world().FindSystem<PhysicsWorld>();
    if (!fisica) return true;
    const Transform& cuerpo = controller->transform();
    const Vec3 escala = cuerpo.LossyScale();
    const float radio = controller->radius * std::max(std::fabs(escala.x), std::fabs(escala.z));
    const float vertical = std::fabs(escala.y);
    const float ahora = std::max(controller->height * vertical, 2 * radio);
    const float dePie = std::max(alturaNormal * vertical, 2 * radio);
    if (dePie <= ahora) return true;
    fisica->SyncTransforms();
    PhysicsWorld::CapsuleHit golpe;
    const Vec3 subida(0, dePie - ahora + controller->skinWidth, 0);
    return !fisica->SweepCapsule(cuerpo.TransformPoint(controller->center), radio, ahora / 2 - radio, subida,
                                 cuerpo, golpe);
}

void JugadorMovimiento::ReiniciarJugadorParaNuevoDia() {
    estaAgachado = false;
    esperandoParaLevantarse = false;
    if (controller) {
        controller->height = alturaNormal;
        controller->center = Vec3::Zero();
        controller->Move(Vec3::Zero());
    }
    contadorBob = 0;
    if (camaraJugador) FijarAlturaCamara(posOriginalCamaraY);
    inputSuave = Vec3::Zero();
    movimientoDeseado = Vec3::Zero();
    velocidadCaida = Vec3::Zero();
    MostrarIconoCrouch();
}

void JugadorMovimiento::MostrarIconoCrouch() {
    if (iconoBotonCrouch)
        iconoBotonCrouch->picture = estaAgachado ? imagenParaLevantarse : imagenParaAgacharse;
}

void JugadorMovimiento::PlayMovimientoSound(const AudioClipRef& clip, float volumen, float pitchBase) {
    if (!sourceJugador3D || !clip) return;
    sourceJugador3D->pitch = Random::Range(0.9f, 1.1f) * pitchBase;
    sourceJugador3D->PlayOneShot(clip, volumen);
}

DESVELO_COMPONENT(JugadorMovimiento);

}  // namespace desvelo
