#include "world/TecladoMicroondas.h"

#include "interaction/MenuMochila.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "run/GameManager.h"
#include "world/Puerta.h"

using namespace platform;

namespace desvelo {

namespace {
constexpr Color kRojo{1, 0, 0, 1};
constexpr Color kVerde{0, 1, 0, 1};
constexpr float kEsperaError = 1.5f;
constexpr float kEsperaCierre = 2.0f;
constexpr int kCapaEscenario = 0;  // ordinary scenery: the hand's ray stops at it and offers nothing
}  // namespace

void TecladoMicroondas::Reflect(Reflector& r) {
    r.field("pantallaTexto", pantallaTexto);
    r.field("maxCaracteres", maxCaracteres);
    r.field("puertaCajaFuerte", puertaCajaFuerte);
    r.field("microondas3D", microondas3D);
    r.field("sonidoBoton", sonidoBoton);
    r.field("sonidoError", sonidoError);
    r.field("sonidoExito", sonidoExito);
    r.field("volumenAudio", volumenAudio);
    r.field("botonMochila", botonMochila);
    r.field("botonAgacharse", botonAgacharse);
    r.field("cursorPantalla", cursorPantalla);
    r.field("botonSoltar", botonSoltar);
    r.field("botonLinterna", botonLinterna);
    r.field("iconoBateria", iconoBateria);
    r.field("manoDelJugador", manoDelJugador);
    r.field("joystickUI", joystickUI);
    r.field("scriptTouchCamara", scriptTouchCamara);
    r.field("jugadorTransform", jugadorTransform);
    r.field("camaraTransform", camaraTransform);
    r.field("scriptMovimiento", scriptMovimiento);
    r.field("scriptCamara", scriptCamara);
    r.field("puntoFijoCamara", puntoFijoCamara);
    r.state("entradaActual", entradaActual);
    r.state("puzleResuelto", puzleResuelto);
    r.state("bloqueadoPorError", bloqueadoPorError);
    r.state("posOriginalJugador", posOriginalJugador);
    r.state("rotOriginalJugador", rotOriginalJugador);
    r.state("rotOriginalCamara", rotOriginalCamara);
    r.state("source2D", source2D);
    r.state("abierto", abierto);
    r.operation("IngresarNumero", &TecladoMicroondas::IngresarNumero);
    r.operation("BorrarUltimo", &TecladoMicroondas::BorrarUltimo);
    r.operation("VerificarCodigo", &TecladoMicroondas::VerificarCodigo);
    r.operation("CerrarTeclado", &TecladoMicroondas::CerrarTeclado);
    // Reached by the delayed call of a wrong code.
    r.operation("LimpiarRestaurar", &TecladoMicroondas::LimpiarRestaurar);
}

void TecladoMicroondas::Awake() {
    source2D = GetComponent<AudioSource>();
    if (source2D) {
        source2D->spatialBlend = 0;
        source2D->playOnAwake = false;
    }
}

// The panel comes up.
void TecladoMicroondas::OnEnable() {
    abierto = true;
    // 1. Where the player stood and looked.
    if (jugadorTransform) {
        posOriginalJugador = jugadorTransform->Position();
        rotOriginalJugador = jugadorTransform->Rotation();
    }
    if (camaraTransform) rotOriginalCamara = camaraTransform->LocalRotation();
    // 2. To the viewing spot, upright: the body takes its heading, the camera its tilt.
    if (puntoFijoCamara && jugadorTransform && camaraTransform) {
        const Vec3 angulos = puntoFijoCamara->EulerAngles();
        jugadorTransform->SetPositionAndRotation(puntoFijoCamara->Position(), Quat::Euler(0, angulos.y, 0));
        camaraTransform->SetLocalRotation(Quat::Euler(angulos.x, 0, 0));
        Physics::SyncTransforms();
    }
    // 3. The normal controls go.
    for (const Ref<GameObject>* objeto : {&botonMochila, &botonAgacharse, &cursorPantalla, &joystickUI,
                                          &botonSoltar, &botonLinterna, &iconoBateria, &manoDelJugador})
        if (*objeto) (*objeto)->SetActive(false);
    // 4. Walking and looking stop.
    for (const Ref<Component>* guion : {&scriptMovimiento, &scriptCamara, &scriptTouchCamara})
        if (*guion) (*guion)->SetEnabled(false);
    // 5. A blank display.
    LimpiarPantalla();
}

// The panel goes, whoever hides it.
void TecladoMicroondas::OnDisable() {
    if (!abierto) return;
    abierto = false;
    // 1. Back where the player was.
    if (jugadorTransform) {
        jugadorTransform->SetPositionAndRotation(posOriginalJugador, rotOriginalJugador);
        Physics::SyncTransforms();
    }
    if (camaraTransform) camaraTransform->SetLocalRotation(rotOriginalCamara);
    // 2. Every control shown again; the drop button only with something in the hand to drop, as the
    // backpack shows it.
    for (const Ref<GameObject>* objeto : {&botonMochila, &botonAgacharse, &cursorPantalla, &joystickUI,
                                          &botonLinterna, &iconoBateria, &manoDelJugador})
        if (*objeto) (*objeto)->SetActive(true);
    if (botonSoltar) {
        const MenuMochila* mochila = MenuMochila::Instancia.Get();
        botonSoltar->SetActive(!mochila || mochila->ItemSeleccionado());
    }
    // 3. Walking and looking again.
    for (const Ref<Component>* guion : {&scriptMovimiento, &scriptCamara, &scriptTouchCamara})
        if (*guion) (*guion)->SetEnabled(true);
}

void TecladoMicroondas::IngresarNumero(const std::string& numero) {
    // 1. Nothing while solved, while the error shows, or once the display is full.
    if (puzleResuelto || bloqueadoPorError || static_cast<int>(entradaActual.size()) >= maxCaracteres) return;
    // 2. The digit.
    SonarBoton();
    entradaActual += numero;
    Mostrar(entradaActual, kRojo);
}

void TecladoMicroondas::BorrarUltimo() {
    if (puzleResuelto || bloqueadoPorError || entradaActual.empty()) return;
    SonarBoton();
    entradaActual.pop_back();
    Mostrar(entradaActual, kRojo);
}

void TecladoMicroondas::VerificarCodigo() {
    // 1. Nothing while solved, while the error shows, or with nothing typed.
    if (puzleResuelto || bloqueadoPorError || entradaActual.empty()) return;
    const bool correcto = GameManager::Instancia && entradaActual == GameManager::Instancia->codigoCajaFuerte;
    if (correcto) {
        // 2. The safe opens, the microwave is done with, and the keypad closes by itself.
        puzleResuelto = true;
        Mostrar("OPEN", kVerde);
        if (sonidoExito && source2D) source2D->PlayOneShot(sonidoExito, volumenAudio);
        if (puertaCajaFuerte) puertaCajaFuerte->AbrirSiCerrada();
        if (microondas3D) microondas3D->SetLayer(kCapaEscenario);
        Invoke("CerrarTeclado", kEsperaCierre);
        return;
    }
    // 3. Anything else is wrong, a short entry too.
    bloqueadoPorError = true;
    Mostrar("ERR", kRojo);
    if (sonidoError && source2D) source2D->PlayOneShot(sonidoError, volumenAudio);
    Invoke("LimpiarRestaurar", kEsperaError);
}

void TecladoMicroondas::LimpiarRestaurar() {
    bloqueadoPorError = false;
    if (pantallaTexto) pantallaTexto->color = kRojo;
    LimpiarPantalla();
}

// A wrong code's pending clear-up is done here and now: left to fire later, it would wipe what is
// typed after the keypad is opened again.
void TecladoMicroondas::CerrarTeclado() {
    CancelInvoke("LimpiarRestaurar");
    LimpiarRestaurar();
    gameObject().SetActive(false);
}

void TecladoMicroondas::LimpiarPantalla() {
    entradaActual.clear();
    if (pantallaTexto) pantallaTexto->text.clear();
}

void TecladoMicroondas::Mostrar(const std::string& texto, Color color) {
    if (!pantallaTexto) return;
    pantallaTexto->color = color;
    pantallaTexto->text = texto;
}

void TecladoMicroondas::SonarBoton() {
    if (sonidoBoton && source2D) source2D->PlayOneShot(sonidoBoton, volumenAudio);
}

DESVELO_COMPONENT(TecladoMicroondas);

}  // namespace desvelo
