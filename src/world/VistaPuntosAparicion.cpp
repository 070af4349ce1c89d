/*
 * Draws a marker over every spawn point found in the world and toggles the set with a key.
 * Alternar goes through Mostrar, which destroys the old markers, has Construir build new ones and
 * calls Seguir to place them. While visible, Update calls Seguir each frame. The list marcas pairs
 * each point with its marker, both held by references that are checked before use, since either
 * object may be gone.
 */
#include "world/VistaPuntosAparicion.h"

#include "platform/input/Input.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/World.h"

using namespace platform;

namespace desvelo {

namespace {

constexpr float kLado = 0.2f;
constexpr float kGrosor = 0.02f;  // a pixel or two through the pixelation, a few metres off
constexpr float kLargoLinea = 0.3f;

Color ColorDe(PuntoAparicion::CategoriaTamano tamano) {
    switch (tamano) {
        case PuntoAparicion::CategoriaTamano::Pequeno: return {0, 0.5f, 1, 0.3f};
        case PuntoAparicion::CategoriaTamano::Mediano: return {1, 0.9f, 0, 0.3f};
        case PuntoAparicion::CategoriaTamano::Grande: break;
    }
    // Grande leaves the switch to end here, so a value outside the enum would be drawn red as
    // well.
    return {1, 0, 0, 0.3f};
}

// A box drawn in a flat colour, lit by nothing and seen through no fog.
GameObject& Caja(Transform& padre, const char* nombre, Vec3 centro, Vec3 tamano, Color color) {
    GameObject& caja = World::Current().CreateObject(nombre, &padre);
    caja.transform().SetLocalPosition(centro);
    caja.transform().SetLocalScale(tamano);
    auto& dibujo = caja.AddComponent<MeshRenderer>();
    dibujo.mesh = Meshes::Find("Cube");
    dibujo.material.color = color;
    dibujo.material.unlit = true;
    // The size tints have alpha 0.3 and blend; the edges and the stick have alpha 1 and are drawn
    // solid.
    dibujo.material.transparent = color.a < 1;
    return caja;
}

}  // namespace

void VistaPuntosAparicion::Reflect(Reflector& r) {
    r.field("tecla", tecla);
    r.field("visible", visible);
    r.operation("Alternar", &VistaPuntosAparicion::Alternar);
}

void VistaPuntosAparicion::Start() {
    if (visible) Mostrar(true);
}

void VistaPuntosAparicion::Update() {
    if (Input::GetKeyDown(tecla)) Alternar();
    if (visible) Seguir();
}

void VistaPuntosAparicion::Alternar() {
    Mostrar(!visible);
}

void VistaPuntosAparicion::Mostrar(bool mostrar) {
    visible = mostrar;
    // Built anew each time it is shown, so points added or removed since are seen as they are.
    for (Marca& m : marcas)
        if (m.marca) World::Current().Destroy(*m.marca);
    marcas.clear();
    if (!visible) return;
    Construir();
    // Construir leaves the new markers at this object's own origin, so they are placed at once
    // instead of waiting for the next Update.
    Seguir();
}

void VistaPuntosAparicion::Construir() {
    const Color verde{0, 1, 0, 1};
    const float h = kLado / 2;
    for (PuntoAparicion* punto : World::Current().FindObjectsOfType<PuntoAparicion>(true)) {
        GameObject& marca = World::Current().CreateObject("Marca", &transform());
        Transform& t = marca.transform();
        Caja(t, "Cubo", {0, 0, 0}, {kLado, kLado, kLado}, ColorDe(punto->tamanoMaximoSoportado));
        // The wire cube's twelve edges: four along each axis.
        for (float a : {-h, h})
            for (float b : {-h, h}) {
                // Two values for a and two for b give four passes of three edges, twelve in all.
                // Edges sit at 0.1 from the centre and are 0.22 long, not 0.2, so they reach the
                // outer side of their neighbours and close the corners.
                Caja(t, "Arista", {0, a, b}, {kLado + kGrosor, kGrosor, kGrosor}, verde);
                Caja(t, "Arista", {a, 0, b}, {kGrosor, kLado + kGrosor, kGrosor}, verde);
                Caja(t, "Arista", {a, b, 0}, {kGrosor, kGrosor, kLado + kGrosor}, verde);
            }
        // Centred at 0.15 and 0.3 long, the stick runs from the cube's centre along z and shows
        // for 0.2 beyond its face.
        Caja(t, "Frente", {0, 0, kLargoLinea / 2}, {kGrosor, kGrosor, kLargoLinea}, {0, 0.2f, 1, 1});
        marca.SetActive(punto->gameObject().ActiveInHierarchy());
        marcas.push_back({*punto, marca});
    }
}

void VistaPuntosAparicion::Seguir() {
    for (Marca& m : marcas) {
        if (!m.marca) continue;
        PuntoAparicion* punto = m.punto.Get();
        if (!punto) {
            // The point is gone: its marker is hidden here and destroyed at the next Mostrar.
            m.marca->SetActive(false);
            continue;
        }
        m.marca->transform().SetPositionAndRotation(punto->transform().Position(),
                                                    punto->transform().Rotation());
        // Compared first, so SetActive is called only when the point's state has changed.
        if (m.marca->ActiveSelf() != punto->gameObject().ActiveInHierarchy())
            m.marca->SetActive(punto->gameObject().ActiveInHierarchy());
    }
}

DESVELO_COMPONENT(VistaPuntosAparicion);

}  // namespace desvelo
