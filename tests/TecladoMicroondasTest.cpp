// The safe code's chain: the book on its shelf switches the television on with the run's code, and the
// microwave's keypad takes that code (its showing and hiding steps, the five-digit, wrong-code and
// right-code paths with their delayed calls). The fixture is scene text.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <stdexcept>
#include <string>

#include "interaction/Interactuable.h"
#include "interaction/MenuMochila.h"
#include "localisation/ManejadorIdiomas.h"
#include "monster/PatrullaMonstruo.h"
#include "platform/audio/Audio.h"
#include "platform/core/Preferences.h"
#include "player/MouseLook.h"
#include "platform/core/Random.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiText.h"
#include "progress/ClavesPreferencias.h"
#include "run/GameManager.h"
#include "world/InteraccionMicroondas.h"
#include "world/Puerta.h"
#include "world/PuzleLibro.h"
#include "world/TecladoMicroondas.h"
#include "world/TvSecuencia.h"

using namespace platform;
using namespace desvelo;

namespace {

// Some values are chosen so the tests can tell results apart. The player and camera start with
// non-zero angles, so restoring them differs from resetting them to zero. Frente is turned on all
// three axes, so a test can see which angle goes where. Microondas starts on layer 11, so a later
// layer of 0 is a real change. The three zero durations in GameManager keep the wait for the clock
// in Cargar short.
const char* const kEscena = R"(
[Idiomas]
[Idiomas:ManejadorIdiomas]
tablaTraducciones = [[MSG_FALTA_LIBRO, "falta un libro"]]
[Interfaz]
[Interfaz/Mensaje]
[Interfaz/Mensaje:UiText]
[Interfaz/Mensaje:TextoMensaje]
[Interfaz/Mochila]
[Interfaz/Agacharse]
[Interfaz/Cursor]
[Interfaz/Soltar]
[Interfaz/Linterna]
[Interfaz/Bateria]
[Interfaz/Joystick]
[Sistemas]
[Sistemas:GameManager]
tiempoMirandoTecho = 0
tiempoTambaleo = 0
duracionLevantarse = 0
[Sistemas/Mochila]
[Sistemas/Mochila:AudioSource]
playOnAwake = false
[Sistemas/Mochila:MenuMochila]
camaraJugador = Jugador/Camara
posicionMano = Jugador/Camara/Mano
sourceUI = Sistemas/Mochila

[Jugador]
position = [0, 1, -3]
rotation = [0, 30, 0]
[Jugador/Camara]
position = [0, 0.6, 0]
rotation = [12, 0, 0]
[Jugador/Camara:MouseLook]
cuerpoJugador = Jugador
[Jugador/Camara:AudioListener]
[Jugador/Camara/Mano]
position = [0.3, -0.3, 0.4]
# Stands in for the movement script: any component the keypad switches off and on again.
[Jugador:AudioSource]
playOnAwake = false

[Libro]
position = [-2, 0.5, -3]
[Libro:Interactuable]
idDelObjeto = LibroRojo
[Llave]
position = [-1, 0.5, -3]
[Llave:Interactuable]
idDelObjeto = Llave_Oro

[Tele]
[Tele:AudioSource]
clip = boton
loop = true
playOnAwake = false
[Tele:TvSecuencia]
pantallaEstatica = Tele/Estatica
textoCodigo = Tele/Codigo
audioEstatica = Tele
[Tele/Estatica]
[Tele/Codigo]
[Tele/Codigo:TextMesh]
[Estante]
[Estante:PuzleLibro]
libroOculto = Estante/Libro
[Estante/Libro]

[Microondas]
layer = 11
[Microondas:InteraccionMicroondas]
panelUI_Teclado = Teclado
[Frente]
position = [4, 1, 6]
rotation = [35, 90, 20]
[CajaFuerte]
position = [5, 0, 5]
[CajaFuerte:BoxCollider]
center = [0.25, 0.3, 0]
size = [0.5, 0.6, 0.03]
[CajaFuerte:Puerta]
esMueble = true
[Teclado]
active = false
[Teclado:AudioSource]
[Teclado:TecladoMicroondas]
pantallaTexto = Teclado/Pantalla
puertaCajaFuerte = CajaFuerte
microondas3D = Microondas
sonidoBoton = boton
sonidoError = error
sonidoExito = exito
volumenAudio = 0.7
botonMochila = Interfaz/Mochila
botonAgacharse = Interfaz/Agacharse
cursorPantalla = Interfaz/Cursor
botonSoltar = Interfaz/Soltar
botonLinterna = Interfaz/Linterna
iconoBateria = Interfaz/Bateria
manoDelJugador = Jugador/Camara/Mano
joystickUI = Interfaz/Joystick
jugadorTransform = Jugador
camaraTransform = Jugador/Camara
scriptMovimiento = Jugador:AudioSource
scriptCamara = Jugador/Camara:MouseLook
scriptTouchCamara = Jugador/Camara:AudioListener
puntoFijoCamara = Frente
[Teclado/Pantalla]
[Teclado/Pantalla:UiText]
)";

// The eight controls the keypad hides while it is up.
const char* const kControles[] = {"Interfaz/Mochila", "Interfaz/Agacharse", "Interfaz/Cursor",
                                  "Interfaz/Soltar",  "Interfaz/Linterna",  "Interfaz/Bateria",
                                  "Interfaz/Joystick", "Jugador/Camara/Mano"};

// Compared for exact equality with the display's colour: red while digits are typed and for a
// refused code, green once the code is accepted.
const Color kRojo{1, 0, 0, 1};
const Color kVerde{0, 1, 0, 1};

// Each test starts with the scene loaded, the run's clock going and the keypad closed. A test that
// needs another run calls Cargar again with its own seed.
class TecladoMicroondasTest : public testsupport::WorldFixture {
  protected:
    void SetUp() override {
        // Preferences are reached through a global object, so a difficulty stored elsewhere could
        // otherwise carry over into these runs.
        Preferences::Global().DeleteKey(ClavesPreferencias::KEY_DIFICULTAD);
        // Long clips: every sound a press makes is still playing when it is counted.
        for (const char* clip : {"boton", "error", "exito"})
            AudioClips::Register({clip, 30.0f});
        // The text is registered once under a name, and Cargar can then load that name as often as
        // a test wants.
        world.AddSceneText("Teclado", kEscena);
        Cargar(3);
    }

    // Starts a fresh run. The assertions here leave only this function when they fail, but called
    // from SetUp a failure also keeps the test body from running.
    void Cargar(std::uint32_t semilla) {
        // Seeding has to come before the load, so that what the run draws at random, the safe's
        // code among it, repeats for the same seed.
        Random::InitState(semilla);
        world.LoadSceneNow("Teclado");
        Step();
        ManejadorIdiomas::Instancia->idiomaActual = 0;
        // Fetched again after each load, because pointers kept from the previous scene must not be
        // used once it has been replaced.
        mochila = MenuMochila::Instancia.Get();
        partida = GameManager::Instancia.Get();
        teclado = world.Find("Teclado")->GetComponent<TecladoMicroondas>();
        ASSERT_TRUE(mochila && partida && teclado);
        // Steps until the run's clock is going, with a limit of 10 so that a run that fails to
        // start ends in the assertion below and not in an endless loop.
        StepUntil([&] { return partida->CronometroActivo(); }, 10);
        ASSERT_TRUE(partida->CronometroActivo());
    }

    // Throws on an unknown path, so a mistyped name fails the test with the path in the message
    // instead of dereferencing null.
    GameObject& Objeto(const char* path) {
        GameObject* o = world.Find(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    // Opens the keypad the way the player does, through the microwave's own interaction, and takes
    // one step before checking that the panel is up.
    void Abrir() {
        world.Find("Microondas")->GetComponent<InteraccionMicroondas>()->Interactuar();
        Step();
        ASSERT_TRUE(Objeto("Teclado").ActiveSelf());
    }
    // One press per character with no step in between, so a whole code is entered within a single
    // frame.
    void Teclear(const std::string& digitos) {
        for (char d : digitos)
            teclado->IngresarNumero(std::string(1, d));
    }
    const UiText& Pantalla() { return *Objeto("Teclado/Pantalla").GetComponent<UiText>(); }
    // Counts the one-shots the keypad's source is still holding. Sounds from earlier presses stay
    // in the count, so tests that press repeatedly compare it with a value taken beforehand.
    std::size_t Sonidos() { return Objeto("Teclado").GetComponent<AudioSource>()->OneShotVolumes().size(); }
    Puerta& CajaFuerte() { return *Objeto("CajaFuerte").GetComponent<Puerta>(); }
    // A code of the run's own that is not the run's code.
    std::string CodigoEquivocado() { return partida->codigoCajaFuerte == "1000" ? "1001" : "1000"; }
    // Taking the book also puts it in the hand, which is what the shelf asks for. Picking up
    // another object afterwards leaves the book stored in the backpack.
    void RecogerLibro() {
        world.Find("Libro")->GetComponent<Interactuable>()->Interactuar();
        ASSERT_TRUE(mochila->ItemEstaEquipado("LibroRojo"));
    }
    // Reads the text whether or not the TextMesh is enabled, so visibility has to be checked
    // separately.
    std::string TextoTele() { return Objeto("Tele/Codigo").GetComponent<TextMesh>()->text; }

    // These three are plain pointers into the loaded scene and do not own anything; they are good
    // only until the next Cargar.
    MenuMochila* mochila = nullptr;
    GameManager* partida = nullptr;
    TecladoMicroondas* teclado = nullptr;
};

// Shown: the player stands at the viewing spot, upright, the camera tilted as the spot is; the controls
// go and walking and looking stop. Hidden: all of it back as it was, every control shown again.
TEST_F(TecladoMicroondasTest, OpeningPutsThePlayerBeforeTheMicrowaveAndClosingPutsEverythingBack) {
    Transform& jugador = Objeto("Jugador").transform();
    Transform& camara = Objeto("Jugador/Camara").transform();
    // Copies, not references: opening the keypad moves the player and the camera, so the starting
    // pose must be saved first.
    const Vec3 posicion = jugador.Position();
    const Quat rotacion = jugador.Rotation(), mirada = camara.LocalRotation();
    Objeto("Interfaz/Linterna").SetActive(false);  // hidden before: shown again all the same
    world.Find("Llave")->GetComponent<Interactuable>()->Interactuar();  // something to drop

    Abrir();
    EXPECT_LT((jugador.Position() - Vec3(4, 1, 6)).Magnitude(), 1e-4f);
    // The spot is turned by (35, 90, 20). The body takes only the 90 about the vertical axis,
    // which keeps the player upright.
    EXPECT_LT(Quat::Angle(jugador.Rotation(), Quat::Euler(0, 90, 0)), 0.01f) << "the spot's heading only";
    // The camera takes only the 35 of tilt, as a local rotation under the body. The spot's 20 of
    // roll goes to neither of them.
    EXPECT_LT(Quat::Angle(camara.LocalRotation(), Quat::Euler(35, 0, 0)), 0.01f) << "the spot's tilt only";
    for (const char* control : kControles)
        EXPECT_FALSE(Objeto(control).ActiveSelf()) << control;
    EXPECT_FALSE(Objeto("Jugador").GetComponent<AudioSource>()->Enabled());
    EXPECT_FALSE(Objeto("Jugador/Camara").GetComponent<MouseLook>()->Enabled());
    EXPECT_FALSE(Objeto("Jugador/Camara").GetComponent<AudioListener>()->Enabled());
    EXPECT_EQ(Pantalla().text, "");

    teclado->CerrarTeclado();
    Step();
    EXPECT_FALSE(Objeto("Teclado").ActiveSelf());
    EXPECT_LT((jugador.Position() - posicion).Magnitude(), 1e-4f);
    EXPECT_LT(Quat::Angle(jugador.Rotation(), rotacion), 0.01f);
    EXPECT_LT(Quat::Angle(camara.LocalRotation(), mirada), 0.01f);
    for (const char* control : kControles)
        EXPECT_TRUE(Objeto(control).ActiveSelf()) << control;
    EXPECT_TRUE(Objeto("Jugador").GetComponent<AudioSource>()->Enabled());
    EXPECT_TRUE(Objeto("Jugador/Camara").GetComponent<MouseLook>()->Enabled());
    EXPECT_TRUE(Objeto("Jugador/Camara").GetComponent<AudioListener>()->Enabled());

    // With nothing in the hand the drop button stays away: there is nothing for it to drop.
    mochila->DesequiparItemActual();
    // Hidden by hand first, so that finding it hidden after closing shows that the keypad did not
    // bring it back. The backpack button is the counter-check that the other controls did return.
    Objeto("Interfaz/Soltar").SetActive(false);
    Abrir();
    teclado->CerrarTeclado();
    EXPECT_FALSE(Objeto("Interfaz/Soltar").ActiveSelf());
    EXPECT_TRUE(Objeto("Interfaz/Mochila").ActiveSelf());
}

TEST_F(TecladoMicroondasTest, TheDisplayHoldsFourDigitsAndOnlyPressesThatChangeItSound) {
    Abrir();
    const AudioSource& fuente = *Objeto("Teclado").GetComponent<AudioSource>();
    EXPECT_EQ(fuente.spatialBlend, 0) << "the keypad's sounds are not in the room";
    teclado->BorrarUltimo();
    EXPECT_EQ(Sonidos(), 0u) << "delete on an empty entry is silent";
    // Five presses: 1 to 4 fill the display and sound, the 5 is dropped. That gives the text 1234
    // and four sounds.
    Teclear("12345");
    EXPECT_EQ(Pantalla().text, "1234");
    EXPECT_EQ(teclado->EntradaActual(), "1234");
    EXPECT_EQ(Pantalla().color, kRojo);
    EXPECT_EQ(Sonidos(), 4u) << "the fifth press makes no sound";
    // The volume comes from volumenAudio in the scene text, 0.7.
    EXPECT_EQ(fuente.OneShotVolumes().front(), 0.7f);
    teclado->BorrarUltimo();
    EXPECT_EQ(Pantalla().text, "123");
    // Deleting a digit that exists does sound, so the count goes from four to five.
    EXPECT_EQ(Sonidos(), 5u);
    Teclear("9");
    EXPECT_EQ(Pantalla().text, "1239");
}

// A wrong code, a short one too: "ERR" in red, nothing taken for 1.5 s, then an empty display.
TEST_F(TecladoMicroondasTest, AWrongCodeShowsErrAndLocksTheKeypadForOneAndAHalfSeconds) {
    // Both attempts are built from the run's code: its first three digits, and a four-digit code
    // that is certain to differ from it.
    for (const std::string& intento : {partida->codigoCajaFuerte.substr(0, 3), CodigoEquivocado()}) {
        SCOPED_TRACE(intento);
        Abrir();
        Teclear(intento);
        // Taken after typing, so the next difference is the error sound alone, whatever the
        // earlier presses and the earlier pass left playing.
        const std::size_t antes = Sonidos();
        teclado->VerificarCodigo();
        EXPECT_EQ(Pantalla().text, "ERR");
        EXPECT_EQ(Pantalla().color, kRojo);
        EXPECT_EQ(Sonidos(), antes + 1) << "the error sound";
        EXPECT_TRUE(teclado->BloqueadoPorError());
        Teclear("7");
        teclado->BorrarUltimo();
        teclado->VerificarCodigo();
        EXPECT_EQ(Pantalla().text, "ERR") << "nothing is taken while the error shows";
        EXPECT_EQ(Sonidos(), antes + 1);

        // The two waits bracket the lock of 1.5 s: at 1.4 s the error still shows, at 1.6 s it has
        // gone.
        StepSeconds(1.4);
        EXPECT_EQ(Pantalla().text, "ERR");
        StepSeconds(0.2);
        EXPECT_FALSE(teclado->BloqueadoPorError());
        EXPECT_EQ(Pantalla().text, "");
        EXPECT_EQ(teclado->EntradaActual(), "");
        Teclear("5");
        EXPECT_EQ(Pantalla().text, "5") << "typing again";
        EXPECT_FALSE(CajaFuerte().estaAbierta);
        EXPECT_FALSE(teclado->PuzleResuelto());
        // Closed here so that the next attempt goes through a complete opening again.
        teclado->CerrarTeclado();
        Step();
    }
    // Confirming nothing does nothing.
    Abrir();
    teclado->VerificarCodigo();
    EXPECT_FALSE(teclado->BloqueadoPorError());
    EXPECT_EQ(Pantalla().text, "");
}

// The right code: "OPEN" in green, the safe swinging open at once, the microwave out of the hand's
// reach, and 2 s later the keypad closed by itself with the player back where they stood.
TEST_F(TecladoMicroondasTest, TheRightCodeOpensTheSafeAndClosesTheKeypadTwoSecondsLater) {
    const Vec3 posicion = Objeto("Jugador").transform().Position();
    world.Find("Llave")->GetComponent<Interactuable>()->Interactuar();  // something to drop
    Abrir();
    Teclear(partida->codigoCajaFuerte);
    teclado->VerificarCodigo();
    EXPECT_TRUE(teclado->PuzleResuelto());
    EXPECT_EQ(Pantalla().text, "OPEN");
    EXPECT_EQ(Pantalla().color, kVerde);
    EXPECT_TRUE(CajaFuerte().estaAbierta);
    EXPECT_TRUE(CajaFuerte().EnMovimiento()) << "swinging at once";
    EXPECT_EQ(Objeto("Microondas").Layer(), 0) << "ordinary scenery: the hand is never offered it again";
    // Taken after the success sound, so any further press that sounded would change the count.
    const std::size_t sonidos = Sonidos();
    Teclear("1");
    teclado->BorrarUltimo();
    teclado->VerificarCodigo();
    EXPECT_EQ(Sonidos(), sonidos) << "a solved keypad takes nothing";
    EXPECT_EQ(Pantalla().text, "OPEN");

    // Brackets the 2 s delay: still open at 1.9 s, closed by 2.1 s without a call to
    // CerrarTeclado.
    StepSeconds(1.9);
    EXPECT_TRUE(Objeto("Teclado").ActiveSelf());
    StepSeconds(0.2);
    EXPECT_FALSE(Objeto("Teclado").ActiveSelf());
    EXPECT_LT((Objeto("Jugador").transform().Position() - posicion).Magnitude(), 1e-4f);
    // The drop button is among the controls expected back, which holds because the key picked up
    // at the start is still in the hand.
    for (const char* control : kControles)
        EXPECT_TRUE(Objeto(control).ActiveSelf()) << control;
    EXPECT_TRUE(CajaFuerte().estaAbierta);
    EXPECT_TRUE(teclado->PuzleResuelto()) << "for the rest of the run";
}

// Closed half-way and opened again: an empty display, and the wrong code's pending clear-up does not
// wipe what is typed afterwards.
TEST_F(TecladoMicroondasTest, ReopeningStartsEmptyAndAWrongCodesClearUpIsNotLeftPending) {
    Abrir();
    Teclear("12");
    teclado->CerrarTeclado();
    Step();
    Abrir();
    EXPECT_EQ(Pantalla().text, "");

    Teclear(CodigoEquivocado());
    teclado->VerificarCodigo();
    // Stops a third of the way into the 1.5 s lock, so the clear-up is still pending when the
    // keypad is closed.
    StepSeconds(0.5);
    teclado->CerrarTeclado();
    Step();
    EXPECT_FALSE(teclado->BloqueadoPorError());
    Abrir();
    Teclear("42");
    // By now about 2 s have passed since the wrong code. A clear-up left running would have come
    // due at 1.5 s and wiped the 42.
    StepSeconds(1.5);
    EXPECT_EQ(Pantalla().text, "42");
}

// A capture takes the controls away: it closes an open keypad first, so nothing of it stays up and the
// player's scripts stay off.
TEST_F(TecladoMicroondasTest, ACaptureClosesAnOpenKeypadBeforeTakingTheControls) {
    // The scene text has no monster, so one is made here with just the component whose capture is
    // under test.
    GameObject& monstruo = world.CreateObject("Monstruo");
    PatrullaMonstruo& patrulla = monstruo.AddComponent<PatrullaMonstruo>();
    // MouseLook is in this list and is also the keypad's scriptCamara, so both switch the same
    // component and the order matters.
    patrulla.scriptsDelJugador = {Ref<Component>(*Objeto("Jugador/Camara").GetComponent<MouseLook>())};
    Step();
    const Vec3 posicion = Objeto("Jugador").transform().Position();
    Abrir();
    Teclear("12");
    // Closing the keypad switches MouseLook back on, so it must happen before the capture switches
    // it off. The other way round, the player could look about while caught.
    patrulla.DesactivarControles();
    EXPECT_FALSE(Objeto("Teclado").ActiveSelf());
    EXPECT_LT((Objeto("Jugador").transform().Position() - posicion).Magnitude(), 1e-4f);
    EXPECT_FALSE(Objeto("Jugador/Camara").GetComponent<MouseLook>()->Enabled()) << "taken by the capture";
    patrulla.DesactivarControles();  // with the keypad closed: nothing to close
    EXPECT_FALSE(Objeto("Teclado").ActiveSelf());
}

TEST_F(TecladoMicroondasTest, TheShelfTakesOnlyTheBookFromTheHand) {
    PuzleLibro& estante = *Objeto("Estante").GetComponent<PuzleLibro>();
    GameObject& libroEnEstante = Objeto("Estante/Libro");
    EXPECT_FALSE(libroEnEstante.ActiveSelf()) << "the shelf starts empty";
    EXPECT_FALSE(Objeto("Tele/Estatica").ActiveSelf());
    EXPECT_FALSE(Objeto("Tele/Codigo").GetComponent<TextMesh>()->Enabled());
    struct Caso {
        const char* que;
        bool conLibro, conLlave;
        bool porNombre;  // ColocarLibro called directly rather than the hand button
    };
    // The cases run in order on one scene and share the backpack: the third picks up the book and
    // then the key, and the fourth finds both already there.
    const Caso casos[] = {
        {"an empty hand", false, false, false},
        {"an empty hand, placed by name", false, false, true},
        {"the book stored, the key in the hand", true, true, false},
        {"the book stored, the key in the hand, placed by name", true, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // The empty backpack is the condition that matters in the fourth case. The book is then
        // stored and not in the hand, and without this check it would be picked up a second time.
        if (c.conLibro && !mochila->ItemEstaEquipado("LibroRojo") && mochila->Inventario().empty()) RecogerLibro();
        if (c.conLlave && !mochila->ItemEstaEquipado("Llave_Oro"))
            world.Find("Llave")->GetComponent<Interactuable>()->Interactuar();
        // Cleared before each case, so a message left by an earlier one cannot pass for this
        // one's.
        Objeto("Interfaz/Mensaje").GetComponent<UiText>()->text.clear();
        c.porNombre ? estante.ColocarLibro() : estante.Interactuar();
        EXPECT_FALSE(estante.puzleResuelto);
        EXPECT_FALSE(libroEnEstante.ActiveSelf());
        EXPECT_FALSE(TvSecuencia::Instancia->Encendida());
        // The hand button explains the refusal with the text the scene gives for MSG_FALTA_LIBRO,
        // while ColocarLibro called directly refuses without a message.
        EXPECT_EQ(Objeto("Interfaz/Mensaje").GetComponent<UiText>()->text, c.porNombre ? "" : "falta un libro");
    }
    // The book in the hand: on the shelf, used up, and the television on with the run's code.
    for (const Ref<Interactuable>& item : mochila->Inventario())
        if (item && item->idDelObjeto == "LibroRojo") mochila->SeleccionarItem(item.Get());
    // Confirms that the loop above found the book and put it in the hand, since the checks that
    // follow mean nothing otherwise.
    ASSERT_TRUE(mochila->ItemEstaEquipado("LibroRojo"));
    estante.Interactuar();
    EXPECT_TRUE(estante.puzleResuelto);
    EXPECT_TRUE(libroEnEstante.ActiveSelf());
    EXPECT_FALSE(mochila->ItemEstaEquipado("LibroRojo"));
    // Two items were held, the book and the key; placing the book removes it from the backpack and
    // not just from the hand.
    ASSERT_EQ(mochila->Inventario().size(), 1u) << "only the key is left";
    EXPECT_TRUE(Objeto("Tele/Estatica").ActiveSelf());
    EXPECT_TRUE(Objeto("Tele").GetComponent<AudioSource>()->IsPlaying());
    EXPECT_TRUE(Objeto("Tele/Codigo").GetComponent<TextMesh>()->Enabled());
    EXPECT_EQ(TextoTele(), partida->codigoCajaFuerte);
}

// Over many runs: the television shows four digits with no leading zero, and those digits, typed on
// the keypad, open the safe.
TEST_F(TecladoMicroondasTest, TheCodeOnTheTelevisionIsTheOneTheKeypadTakesForManySeeds) {
    // Each pass loads the scene anew, so the shelf, the safe and the keypad begin unsolved for
    // every seed.
    for (std::uint32_t semilla = 1; semilla <= 60; ++semilla) {
        SCOPED_TRACE(semilla);
        Cargar(semilla);
        RecogerLibro();
        Objeto("Estante").GetComponent<PuzleLibro>()->Interactuar();
        const std::string codigo = TextoTele();
        // A fatal check, because the next line reads the first character and the rest relies on a
        // full code.
        ASSERT_EQ(codigo.size(), 4u);
        EXPECT_NE(codigo[0], '0');
        Abrir();
        // Types what the television shows and not the value held by GameManager, so the player's
        // whole route to the code is covered.
        Teclear(codigo);
        teclado->VerificarCodigo();
        EXPECT_TRUE(teclado->PuzleResuelto());
        EXPECT_TRUE(CajaFuerte().estaAbierta);
    }
}

}  // namespace
