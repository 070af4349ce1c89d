// The rest of the house's furniture, room by room: kitchen, bathroom, bedrooms and study, living and
// dining rooms, garage and garden. Vertex colours under a plain white texture, as in Meshes.cpp.
// Metres; fronts face -Z; origin at the bottom centre unless noted.

#include <algorithm>
#include <cmath>
#include <vector>

#include "MeshKit.h"
#include "Rng.h"

namespace assets {

namespace {

using namespace kit;
using platform::Vec2;

// ------------------------------------------------------------------ fittings

// A door or drawer front set in a carcass whose face is at zFront: the panel stands out 0.02 from it.
void Front(MeshBuilder& b, float x0, float y0, float x1, float y1, float zFront, Color c) {
    Block(b, {x0, y0, zFront - 0.02f}, {x1, y1, zFront}, c);
}

// A bar handle on a face at z, upright or lying, centred at (x, y), standing 0.025 proud.
void Handle(MeshBuilder& b, float x, float y, float z, bool upright, Color c = kMetal) {
    const float l = 0.05f, t = 0.008f;
    const Vec3 half = upright ? Vec3{t, l, 0} : Vec3{l, t, 0};
    Block(b, Vec3{x, y, z - 0.025f} - half, Vec3{x, y, z - 0.015f} + half, c);
    const Vec3 foot = upright ? Vec3{0, l - t, 0} : Vec3{l - t, 0, 0};
    for (float s : {-1.0f, 1.0f}) {
        const Vec3 at = Vec3{x, y, z} + foot * s;
        Block(b, at - Vec3{t, t, 0.015f}, at + Vec3{t, t, 0}, c);
    }
}

// A round knob on a face at z.
void Knob(MeshBuilder& b, float x, float y, float z, float r = 0.015f, Color c = kBrass) {
    b.AddCylinder({x, y, z - 0.01f}, r, 0.02f, 8, c, Rx(90));
}

// A cardboard box, taped shut across its top.
void Carton(MeshBuilder& b, Vec3 lo, Vec3 hi, Color c) {
    Block(b, lo, hi, c);
    const float mid = (lo.x + hi.x) / 2;
    Block(b, {mid - 0.025f, hi.y, lo.z - 0.002f}, {mid + 0.025f, hi.y + 0.002f, hi.z + 0.002f}, C(0xa08c60));
}

const Color kCabinet = C(0x6e7462), kCabinetDoor = C(0x7c8270), kLaminate = C(0x57534a);
const Color kSteel = C(0x6c7274), kFur = C(0x7a5a3a), kFurPale = C(0xa48a68);
const Color kPlastic = C(0xa8a69c), kCardboard = C(0x7e6040), kBark = C(0x3a3026);

// ------------------------------------------------------------------ kitchen

MeshBuilder KitchenCounter() {
    MeshBuilder b;
    const float x = 0.9f, z = 0.3f, h = 0.9f, face = -z + 0.04f;
    // The basin's opening, on the right, and its floor.
    const float sx0 = 0.18f, sx1 = 0.72f, sz0 = -0.21f, sz1 = 0.14f, floor = 0.7f;
    Block(b, {-x + 0.02f, 0, face + 0.06f}, {x - 0.02f, 0.1f, z}, C(0x2a2824));  // toe kick
    Block(b, {-x, 0.1f, face}, {x, floor, z}, kCabinet);
    BlockAround(b, {-x, floor, face}, {x, h - 0.04f, z}, sx0, sx1, sz0, sz1, kCabinet);
    BlockAround(b, {-x, h - 0.04f, -z}, {x, h, z}, sx0, sx1, sz0, sz1, kLaminate);  // worktop
    // The steel basin: liner, floor, a rim over the worktop and the plug hole.
    BlockAround(b, {sx0, floor, sz0}, {sx1, h, sz1}, sx0 + 0.005f, sx1 - 0.005f, sz0 + 0.005f, sz1 - 0.005f,
                kSteel);
    Block(b, {sx0, floor, sz0}, {sx1, floor + 0.005f, sz1}, C(0x545a5a));
    BlockAround(b, {sx0 - 0.02f, h, sz0 - 0.02f}, {sx1 + 0.02f, h + 0.004f, sz1 + 0.02f}, sx0, sx1, sz0, sz1,
                kSteel);
    b.AddCylinder({(sx0 + sx1) / 2, floor + 0.007f, -0.02f}, 0.03f, 0.004f, 8, kBlack);
    Block(b, {sx0 + 0.04f, floor + 0.005f, sz0 + 0.05f}, {sx0 + 0.2f, floor + 0.007f, sz1 - 0.08f},
          kGrime);  // something dried in it
    // A deck tap behind the basin, its spout over the middle.
    const float tx = (sx0 + sx1) / 2, tz = 0.22f;
    b.AddCylinder({tx, h + 0.09f, tz}, 0.013f, 0.18f, 8, kMetal);
    Block(b, {tx - 0.01f, h + 0.16f, tz - 0.2f}, {tx + 0.01f, h + 0.18f, tz}, kMetal);
    b.AddCylinder({tx, h + 0.15f, tz - 0.19f}, 0.009f, 0.03f, 6, kMetal);
    for (float s : {-0.08f, 0.08f}) {
        b.AddCylinder({tx + s, h + 0.03f, tz}, 0.018f, 0.06f, 8, kMetal);
        b.AddBox({tx + s, h + 0.065f, tz}, {0.05f, 0.012f, 0.012f}, kMetal);
    }
    // Three bays: a drawer over a door in each, handles meeting in the middle of the pair on the left.
    for (int i = 0; i < 3; ++i) {
        const float x0 = -x + 0.6f * static_cast<float>(i) + 0.008f, x1 = x0 + 0.584f;
        Front(b, x0, 0.12f, x1, 0.68f, face, kCabinetDoor);
        Front(b, x0, 0.7f, x1, 0.84f, face, kCabinetDoor);
        Handle(b, (x0 + x1) / 2, 0.77f, face - 0.02f, false);
        Handle(b, i == 0 ? x1 - 0.06f : x0 + 0.06f, 0.56f, face - 0.02f, true);
    }
    return b;
}

MeshBuilder Stove() {
    MeshBuilder b;
    const float x = 0.3f, face = -0.27f;
    Legs(b, 0.26f, 0.25f, 0, 0.04f, 0.04f, kBlack);
    Block(b, {-x, 0.04f, face}, {x, 0.86f, 0.3f}, kEnamel);
    Block(b, {-x, 0.86f, -0.3f}, {x, 0.88f, 0.3f}, C(0x2c2c2a));  // the hob
    for (float rx : {-0.14f, 0.14f})
        for (float rz : {-0.13f, 0.14f}) {
            const float r = rz < 0 ? 0.065f : 0.085f;
            b.AddCylinder({rx, 0.885f, rz}, r, 0.01f, 12, kBlack);
            b.AddCylinder({rx, 0.886f, rz}, r * 0.45f, 0.012f, 8, kDarkMetal);
            for (float a : {45.0f, -45.0f})  // the pan support over it
                b.AddBox({rx, 0.895f, rz}, {r * 2.2f, 0.01f, 0.012f}, kDarkMetal, Ry(a));
        }
    // The control strip and its four knobs, one for each ring.
    Block(b, {-x, 0.72f, face - 0.02f}, {x, 0.84f, face}, C(0x9a968a));
    for (int i = 0; i < 4; ++i) {
        const float kx = -0.21f + 0.14f * static_cast<float>(i);
        Knob(b, kx, 0.78f, face - 0.02f, 0.022f, kBlack);
        Block(b, {kx - 0.003f, 0.785f, face - 0.043f}, {kx + 0.003f, 0.8f, face - 0.04f}, kSheet);
    }
    // The oven door with its window and a bar across the top.
    Front(b, -0.27f, 0.12f, 0.27f, 0.69f, face, C(0xa4a092));
    Block(b, {-0.18f, 0.28f, face - 0.023f}, {0.18f, 0.52f, face - 0.02f}, C(0x1a1c1a));
    Block(b, {-0.22f, 0.635f, face - 0.045f}, {0.22f, 0.655f, face - 0.035f}, kMetal);
    for (float s : {-0.2f, 0.2f})
        Block(b, {s - 0.008f, 0.635f, face - 0.035f}, {s + 0.008f, 0.655f, face - 0.02f}, kMetal);
    Front(b, -0.27f, 0.05f, 0.27f, 0.1f, face, C(0x8e8a7e));  // the pan drawer
    Block(b, {0.1f, 0.13f, face - 0.022f}, {0.24f, 0.2f, face - 0.02f}, kRust);
    return b;
}

MeshBuilder Fridge() {
    MeshBuilder b;
    const float x = 0.35f, face = -0.27f;
    Block(b, {-x + 0.03f, 0, face + 0.03f}, {x - 0.03f, 0.06f, 0.3f}, kBlack);  // the grille under it
    RoundedBlock(b, {-x, 0.06f, face}, {x, 1.8f, 0.325f}, 0.09f, kEnamel);
    Front(b, -x + 0.01f, 0.1f, x - 0.01f, 1.68f, face, C(0xb8b4a6));
    // A lever handle on the right, its hinges on the left.
    Block(b, {x - 0.09f, 1.0f, face - 0.055f}, {x - 0.06f, 1.26f, face - 0.04f}, kMetal);
    for (float y : {1.02f, 1.24f})
        Block(b, {x - 0.085f, y - 0.015f, face - 0.04f}, {x - 0.065f, y + 0.015f, face - 0.02f}, kMetal);
    for (float y : {0.14f, 1.62f})
        Block(b, {-x - 0.005f, y, face - 0.025f}, {-x + 0.02f, y + 0.05f, face + 0.01f}, kDarkMetal);
    Block(b, {-0.09f, 1.5f, face - 0.023f}, {0.09f, 1.53f, face - 0.02f}, kBrass);  // the maker's badge
    Block(b, {-0.26f, 0.12f, face - 0.022f}, {-0.1f, 0.17f, face - 0.02f}, kRust);
    Block(b, {0.18f, 0.1f, face - 0.022f}, {0.26f, 0.13f, face - 0.02f}, kRust);
    return b;
}

MeshBuilder WashingMachine() {
    MeshBuilder b;
    const float x = 0.3f, face = -0.27f;
    Legs(b, 0.26f, 0.24f, 0, 0.02f, 0.04f, kBlack);
    Block(b, {-x, 0.02f, face}, {x, 0.85f, 0.3f}, kEnamel);
    Block(b, {-x, 0.72f, face - 0.01f}, {x, 0.84f, face}, C(0x9a968a));  // the fascia
    Front(b, -0.27f, 0.74f, -0.08f, 0.82f, face - 0.01f, C(0xbab6a8));   // soap drawer
    Block(b, {-0.22f, 0.75f, face - 0.033f}, {-0.13f, 0.765f, face - 0.03f}, kBlack);
    Knob(b, 0.18f, 0.78f, face - 0.01f, 0.04f, kDarkMetal);  // the programme dial
    Block(b, {0.176f, 0.79f, face - 0.034f}, {0.184f, 0.815f, face - 0.03f}, kSheet);
    for (int i = 0; i < 3; ++i) {
        const float bx = -0.03f + 0.045f * static_cast<float>(i);
        Block(b, {bx - 0.015f, 0.765f, face - 0.02f}, {bx + 0.015f, 0.79f, face - 0.01f}, C(0x5c5a56));
    }
    // The round door: a steel ring, its dark glass, the hinge and the catch.
    const float dy = 0.42f;
    b.AddCylinder({0, dy, face - 0.015f}, 0.2f, 0.03f, 16, kMetal, Rx(90));
    b.AddCylinder({0, dy, face - 0.032f}, 0.145f, 0.008f, 16, C(0x1a2222), Rx(90));
    b.AddCylinder({0.03f, dy - 0.05f, face - 0.037f}, 0.06f, 0.004f, 8, C(0x3a3630), Rx(90));  // the wash
    Block(b, {-0.235f, dy - 0.06f, face - 0.025f}, {-0.195f, dy + 0.06f, face}, kDarkMetal);
    Block(b, {0.17f, dy - 0.03f, face - 0.04f}, {0.205f, dy + 0.03f, face - 0.02f}, kDarkMetal);
    Block(b, {-0.27f, 0.05f, face - 0.003f}, {0.27f, 0.13f, face}, C(0xa4a092));  // the filter hatch
    Block(b, {0.2f, 0.03f, face - 0.004f}, {0.29f, 0.08f, face - 0.003f}, kRust);
    return b;
}

// ------------------------------------------------------------------ bathroom

MeshBuilder Washbasin() {
    MeshBuilder b;
    const float x = 0.275f, z = 0.225f, rim = 0.82f, bowl = 0.74f;
    const float hx = 0.19f, hz0 = -0.17f, hz1 = 0.1f;
    b.AddCone({0, 0.32f, 0.05f}, 0.13f, 0.085f, 0.64f, 10, kPorcelain);  // the pedestal
    b.AddCone({0, 0.67f, -0.02f}, 0.1f, 0.22f, 0.06f, 10, kPorcelain);   // the bowl's underside
    BlockAround(b, {-x, 0.7f, -z}, {x, rim, z}, -hx, hx, hz0, hz1, kPorcelain);
    Block(b, {-hx, 0.7f, hz0}, {hx, bowl, hz1}, C(0xb4ae9e));
    Block(b, {-hx + 0.03f, bowl, hz0 + 0.03f}, {hx - 0.03f, bowl + 0.002f, hz1 - 0.03f}, kGrime);
    b.AddCylinder({0, bowl + 0.003f, -0.03f}, 0.02f, 0.004f, 8, kDarkMetal);
    Block(b, {-x, rim, hz1}, {x, rim + 0.02f, z}, kPorcelain);  // the ledge at the back
    // The tap and its two cross heads.
    const float top = rim + 0.02f, tz = 0.16f;
    b.AddCylinder({0, top + 0.02f, tz}, 0.012f, 0.04f, 8, kMetal);
    Block(b, {-0.01f, top + 0.04f, tz - 0.12f}, {0.01f, top + 0.06f, tz + 0.01f}, kMetal);
    for (float s : {-0.1f, 0.1f}) {
        b.AddCylinder({s, top + 0.015f, tz}, 0.016f, 0.03f, 8, kMetal);
        b.AddBox({s, top + 0.033f, tz}, {0.04f, 0.01f, 0.01f}, kMetal, Ry(30));
    }
    return b;
}

// Wall pieces: the back sits on z = 0, the face looks towards -Z, origin at the bottom centre of the back.
MeshBuilder Mirror() {
    MeshBuilder b;
    const float w = 0.5f, h = 0.7f, border = 0.05f;
    WallFrame(b, w, h, 0.04f, border, 0.022f, kDarkWood, kDarkWood);
    const float gx = w / 2 - border, z = -0.018f;
    Block(b, {-gx, border, z - 0.003f}, {gx, h - border, z}, C(0x8c9a9c));
    // Where the silvering has gone: dark blooms creeping in from the corners.
    const float spots[][4] = {{-gx, border, 0.09f, 0.06f},
                              {gx - 0.12f, h - border - 0.05f, 0.12f, 0.05f},
                              {gx - 0.05f, border, 0.05f, 0.1f},
                              {-gx, h - border - 0.03f, 0.04f, 0.03f}};
    for (const auto& s : spots)
        Block(b, {s[0], s[1], z - 0.0035f}, {s[0] + s[2], s[1] + s[3], z - 0.003f}, C(0x3e4644));
    b.AddBox({0.04f, 0.42f, z - 0.004f}, {0.004f, 0.3f, 0.001f}, C(0xc4cccc), Rz(-25));  // a crack
    b.AddBox({0.09f, 0.46f, z - 0.004f}, {0.003f, 0.12f, 0.001f}, C(0xc4cccc), Rz(40));
    return b;
}

// ------------------------------------------------------------------ bedrooms and study

MeshBuilder BedsideTable() {
    MeshBuilder b;
    const float x = 0.225f, z = 0.2f;
    Legs(b, 0.2f, 0.175f, 0, 0.12f, 0.04f, kDarkWood);
    // A carcass open at the front: a niche below, a drawer above.
    Sides(b, x, 0.02f, 0.12f, 0.52f, -z, z, kWood);
    Block(b, {-x + 0.02f, 0.12f, z - 0.02f}, {x - 0.02f, 0.52f, z}, kDarkWood);
    Block(b, {-x + 0.02f, 0.12f, -z}, {x - 0.02f, 0.14f, z - 0.02f}, kWood);
    Block(b, {-x + 0.02f, 0.3f, -z + 0.02f}, {x - 0.02f, 0.5f, z - 0.02f}, kWood);  // the drawer's body
    Block(b, {-x, 0.52f, -z}, {x, 0.55f, z}, kWood);
    Front(b, -x + 0.022f, 0.31f, x - 0.022f, 0.5f, -z + 0.02f, kPaleWood);
    Knob(b, 0, 0.405f, -z);
    return b;
}

MeshBuilder ChildBed() {
    MeshBuilder b;
    const float x = 0.4f, z = 0.8f;
    const Color paint = C(0xa09a8a), blanket = C(0x56667a);
    // Like the big bed, it leaves 0.3 m clear underneath.
    Legs(b, x - 0.03f, z - 0.03f, 0, 0.4f, 0.06f, paint);
    Sides(b, x, 0.03f, 0.3f, 0.4f, -z, z, paint);
    Block(b, {-x + 0.03f, 0.33f, -z + 0.03f}, {x - 0.03f, 0.36f, z - 0.03f}, kDarkWood);  // slats
    Block(b, {-x + 0.04f, 0.36f, -z + 0.04f}, {x - 0.04f, 0.48f, z - 0.04f}, kSheet);     // mattress
    Block(b, {-x + 0.02f, 0.44f, -z + 0.02f}, {x - 0.02f, 0.52f, 0.3f}, blanket);
    b.AddBox({0, 0.53f, z - 0.22f}, {0.46f, 0.08f, 0.24f}, kSheet, Rx(-8));  // pillow
    // Spindled ends: tall at the head (+Z), low at the foot.
    for (const auto& [zEnd, top] : {std::pair{z - 0.03f, 0.85f}, std::pair{-z + 0.03f, 0.65f}}) {
        for (float s : {-1.0f, 1.0f})
            Block(b, {s * (x - 0.03f) - 0.03f, 0.4f, zEnd - 0.03f},
                  {s * (x - 0.03f) + 0.03f, top, zEnd + 0.03f}, paint);
        Block(b, {-x + 0.06f, top - 0.07f, zEnd - 0.02f}, {x - 0.06f, top - 0.02f, zEnd + 0.02f}, paint);
        Block(b, {-x + 0.06f, 0.4f, zEnd - 0.02f}, {x - 0.06f, 0.46f, zEnd + 0.02f}, paint);
        for (int i = 0; i < 5; ++i)
            b.AddCylinder({-0.24f + 0.12f * static_cast<float>(i), (0.46f + top - 0.07f) / 2, zEnd}, 0.012f,
                          top - 0.53f, 6, paint);
    }
    // A low rail along the head half of the open side, to keep a sleeping child in.
    Block(b, {-x, 0.58f, 0.0f}, {-x + 0.03f, 0.62f, z - 0.06f}, paint);
    Block(b, {-x, 0.4f, 0.0f}, {-x + 0.03f, 0.58f, 0.04f}, paint);
    return b;
}

MeshBuilder ToyChest() {
    MeshBuilder b;
    const float x = 0.45f, z = 0.25f;
    const Color paint = C(0x4a5a6c);
    for (float s : {-0.2f, 0.2f})
        Block(b, {-x + 0.02f, 0, s - 0.03f}, {x - 0.02f, 0.02f, s + 0.03f}, kDarkWood);  // runners
    Block(b, {-x, 0.02f, -z}, {x, 0.36f, z}, paint);
    Block(b, {-x + 0.01f, 0.36f, -z + 0.01f}, {x - 0.01f, 0.37f, z - 0.01f}, kBlack);  // the lid's seam
    RoundedBlock(b, {-x, 0.37f, -z}, {x, 0.5f, z}, 0.08f, paint);
    for (float s : {-0.3f, 0.3f})  // wooden straps front and back
        for (float zf : {-z - 0.006f, z})
            Block(b, {s - 0.03f, 0.02f, zf}, {s + 0.03f, 0.36f, zf + 0.006f}, kPaleWood);
    Block(b, {-0.04f, 0.3f, -z - 0.01f}, {0.04f, 0.41f, -z}, kBrass);     // the latch
    Sides(b, x + 0.02f, 0.02f, 0.24f, 0.27f, -0.06f, 0.06f, kDarkMetal);  // handles
    // Painted letter blocks between the straps, faded.
    const Color letters[] = {C(0x8a3a2c), C(0x9a8440), C(0x3e6448), C(0x8a3a2c)};
    for (int i = 0; i < 4; ++i) {
        const float lx = -0.2f + 0.13f * static_cast<float>(i),
                    ly = 0.12f + 0.05f * static_cast<float>(i % 2);
        b.AddBox({lx, ly, -z - 0.002f}, {0.08f, 0.08f, 0.004f}, letters[i],
                 Rz(static_cast<float>(i * 7 - 10)));
    }
    return b;
}

MeshBuilder TeddyBear() {
    // Sitting, legs out towards -Z.
    MeshBuilder b;
    b.AddSphere({0, 0.1f, 0.01f}, 0.085f, 8, 6, false, kFur);
    for (float s : {-1.0f, 1.0f}) {
        b.AddCapsule({s * 0.05f, 0.035f, -0.065f}, 0.035f, 0.14f, 8, 4, false, kFur, Rx(90));
        b.AddCylinder({s * 0.05f, 0.035f, -0.136f}, 0.027f, 0.004f, 8, kFurPale, Rx(90));  // foot pads
        b.AddCapsule({s * 0.085f, 0.12f, -0.03f}, 0.026f, 0.12f, 8, 4, false, kFur,
                     Quat::Euler(-35, 0, s * 25));                              // arms
        b.AddCylinder({s * 0.05f, 0.275f, 0}, 0.025f, 0.02f, 8, kFur, Rx(90));  // ears
        b.AddCylinder({s * 0.05f, 0.275f, -0.011f}, 0.014f, 0.004f, 8, kFurPale, Rx(90));
    }
    b.AddSphere({0, 0.225f, -0.005f}, 0.065f, 8, 6, false, kFur);
    b.AddSphere({0, 0.205f, -0.058f}, 0.03f, 8, 4, false, kFurPale);  // muzzle
    b.AddSphere({0, 0.215f, -0.087f}, 0.01f, 6, 4, false, kBlack);
    b.AddCylinder({-0.025f, 0.24f, -0.062f}, 0.011f, 0.008f, 8, kBlack, Rx(90));  // a button eye
    for (float a : {45.0f, -45.0f})  // and two stitches where the other was
        b.AddBox({0.025f, 0.24f, -0.064f}, {0.02f, 0.004f, 0.004f}, C(0x2a1a10), Rz(a));
    b.AddBox({0, 0.09f, -0.076f}, {0.004f, 0.07f, 0.004f}, C(0x3a2a1a), Rx(-30));  // a mended seam
    return b;
}

MeshBuilder StandingPhoto() {
    // The frame leans back on a strut; its picture: two figures, the smaller one's face scratched out.
    MeshBuilder frame;
    const float w = 0.2f, h = 0.255f, border = 0.02f;
    WallFrame(frame, w, h, 0.015f, border, 0.008f, C(0x8a8a84), C(0x8a7a5e));
    const float z = -0.0075f;
    const Color figure = C(0x4a3e2e);
    Block(frame, {-0.06f, border, z - 0.002f}, {0.0f, 0.15f, z}, figure);  // the grown-up
    frame.AddCylinder({-0.03f, 0.175f, z - 0.001f}, 0.022f, 0.002f, 8, figure, Rx(90));
    Block(frame, {0.02f, border, z - 0.002f}, {0.06f, 0.1f, z}, figure);  // the child
    frame.AddCylinder({0.04f, 0.12f, z - 0.001f}, 0.017f, 0.002f, 8, figure, Rx(90));
    for (float a : {20.0f, -30.0f, 60.0f})
        frame.AddBox({0.04f, 0.12f, z - 0.0025f}, {0.04f, 0.004f, 0.001f}, C(0xc8c0a8), Rz(a));

    MeshBuilder b;
    const float lean = 12.0f, foot = -0.03f;
    b.AddMesh(frame.Build("frame"), Mat4::TRS({0, 0, foot}, Rx(lean), {1, 1, 1}));
    // The strut from the back of the frame down to the table behind it.
    const float ar = lean * platform::kDeg2Rad;
    const Vec3 top{0, 0.16f * std::cos(ar), foot + 0.16f * std::sin(ar) + 0.004f};
    Beam(b, top, {0, 0.004f, 0.07f}, {0.04f, 0.006f}, C(0x6a6a64));
    return b;
}

MeshBuilder Desk() {
    MeshBuilder b;
    const float x = 0.6f, z = 0.3f, top = 0.73f;
    Block(b, {-x, top, -z}, {x, 0.76f, z}, kWood);
    // The drawer block on the right, three drawers.
    const float px0 = 0.2f, px1 = 0.58f, face = -z + 0.02f;
    Block(b, {px0, 0, face}, {px1, top, z - 0.02f}, kDarkWood);
    for (int i = 0; i < 3; ++i) {
        const float y0 = 0.03f + 0.235f * static_cast<float>(i);
        Front(b, px0 + 0.01f, y0, px1 - 0.01f, y0 + 0.225f, face, kWood);
        Handle(b, (px0 + px1) / 2, y0 + 0.17f, face - 0.02f, false, kBrass);
    }
    for (float lz : {-z + 0.05f, z - 0.05f})
        Block(b, {-x + 0.02f, 0, lz - 0.03f}, {-x + 0.08f, top, lz + 0.03f}, kDarkWood);
    Block(b, {-x + 0.08f, 0.3f, z - 0.05f}, {px0, top, z - 0.03f}, kDarkWood);  // modesty panel
    Front(b, -x + 0.1f, 0.66f, px0 - 0.02f, top, face + 0.02f, kWood);          // a shallow pencil drawer
    Knob(b, (-x + px0) / 2, 0.695f, face, 0.012f);
    Block(b, {-x + 0.1f, 0.66f, face + 0.02f}, {px0 - 0.02f, top, z - 0.06f}, kDarkWood);
    // Papers left lying about, and a pencil.
    b.AddBox({-0.3f, 0.7615f, 0.02f}, {0.21f, 0.003f, 0.297f}, kSheet, Ry(8));
    b.AddBox({-0.27f, 0.7645f, 0.0f}, {0.21f, 0.003f, 0.297f}, C(0xa8a494), Ry(-5));
    b.AddCylinder({-0.05f, 0.767f, -0.12f}, 0.004f, 0.17f, 6, C(0x9a7a2a), Quat::Euler(0, 30, 90));
    return b;
}

// ------------------------------------------------------------------ living and dining rooms

MeshBuilder TvStand() {
    MeshBuilder b;
    const float x = 0.7f, z = 0.225f, face = -0.2f, mid = 0.23f;
    Legs(b, 0.64f, 0.17f, 0, 0.06f, 0.05f, kBlack);
    Block(b, {-x, 0.47f, -z}, {x, 0.5f, z}, kWood);
    // Cupboards either side of an open middle, where the video recorder sits.
    for (float s : {-1.0f, 1.0f}) {
        const float x0 = s < 0 ? -x : mid, x1 = s < 0 ? -mid : x;
        Block(b, {x0, 0.06f, face}, {x1, 0.47f, z}, kDarkWood);
        Front(b, x0 + 0.015f, 0.08f, x1 - 0.015f, 0.45f, face, kWood);
        Knob(b, s < 0 ? x1 - 0.06f : x0 + 0.06f, 0.3f, face - 0.02f);
    }
    Block(b, {-mid, 0.06f, face}, {mid, 0.09f, z}, kDarkWood);
    Block(b, {-mid, 0.26f, face}, {mid, 0.28f, z}, kDarkWood);
    Block(b, {-mid, 0.09f, z - 0.02f}, {mid, 0.47f, z}, kDarkWood);
    Block(b, {-0.19f, 0.09f, -0.17f}, {0.19f, 0.18f, 0.15f}, C(0x2a2a2c));
    Block(b, {-0.12f, 0.145f, -0.172f}, {0.06f, 0.16f, -0.17f}, kBlack);     // the cassette flap
    Block(b, {0.09f, 0.12f, -0.172f}, {0.16f, 0.14f, -0.17f}, C(0x3a6a3a));  // its clock
    for (int i = 0; i < 5; ++i) {                                            // tapes on the shelf above
        const float tx = -0.2f + 0.035f * static_cast<float>(i);
        Block(b, {tx, 0.28f, -0.15f}, {tx + 0.028f, 0.47f - 0.08f, 0.04f}, kBlack);
        Block(b, {tx, 0.31f, -0.151f}, {tx + 0.028f, 0.36f, -0.15f}, C(0x9a968a));
    }
    return b;
}

MeshBuilder DiningTable() {
    MeshBuilder b;
    const float x = 0.9f, z = 0.45f, top = 0.72f;
    Block(b, {-x, top, -z}, {x, 0.76f, z}, kWood);
    for (float lx : {-0.8f, 0.8f})
        for (float lz : {-0.36f, 0.36f})
            b.AddCone({lx, top / 2, lz}, 0.055f, 0.035f, top, 4, kDarkWood, Ry(45));  // square, tapered
    for (float s : {-1.0f, 1.0f}) {
        Block(b, {-0.76f, 0.62f, s * 0.39f - 0.01f}, {0.76f, top, s * 0.39f + 0.01f}, kDarkWood);
        Block(b, {s * 0.8f - 0.01f, 0.62f, -0.32f}, {s * 0.8f + 0.01f, top, 0.32f}, kDarkWood);
    }
    Block(b, {-0.6f, 0.76f, -0.13f}, {0.6f, 0.762f, 0.13f}, C(0x7a7260));  // a runner
    b.AddCylinder({0.15f, 0.777f, 0}, 0.035f, 0.03f, 8, kBrass);           // a candlestick
    b.AddCylinder({0.15f, 0.84f, 0}, 0.008f, 0.1f, 6, kBrass);
    b.AddCylinder({0.15f, 0.92f, 0}, 0.012f, 0.06f, 6, C(0xc8bea2));
    return b;
}

// The picture over the sideboard: a house on a hill at night, one window lit.
MeshBuilder Painting() {
    MeshBuilder b;
    const float w = 0.6f, h = 0.45f, border = 0.045f;
    WallFrame(b, w, h, 0.04f, border, 0.025f, C(0x7a5a2c), C(0x1e2430));
    const float z = -0.015f;
    const Vec3 paint{0, 0, -0.002f};
    auto at = [z](float x, float y) { return Vec3{x, y, z}; };
    b.AddCylinder({0.16f, 0.34f, z - 0.001f}, 0.03f, 0.002f, 10, C(0xb8b49a), Rx(90));  // the moon
    Prism(b,
          {at(-0.255f, border), at(0.255f, border), at(0.255f, 0.12f), at(0.1f, 0.2f), at(-0.08f, 0.19f),
           at(-0.255f, 0.13f)},
          paint, C(0x26301e));  // the hill
    const Vec3 z2 = paint * 2.0f;
    Block(b, {-0.08f, 0.17f, z - 0.004f}, {0.04f, 0.26f, z - 0.002f}, C(0x14161a));
    Prism(b, {at(-0.1f, 0.26f), at(0.06f, 0.26f), at(-0.02f, 0.31f)}, z2, C(0x14161a));  // its roof
    Block(b, {-0.03f, 0.21f, z - 0.005f}, {-0.01f, 0.235f, z - 0.004f}, C(0xc8a050));    // the lit window
    return b;
}

// ------------------------------------------------------------------ garage

MeshBuilder Workbench() {
    MeshBuilder b;
    const float x = 0.8f, z = 0.35f, top = 0.9f, back = 0.3f;
    Legs(b, 0.74f, 0.25f, 0, top - 0.05f, 0.07f, kDarkWood);
    Block(b, {-x, top - 0.05f, -z}, {x, top, back}, kPaleWood);
    Block(b, {-0.74f, 0.77f, -0.29f}, {0.74f, top - 0.05f, -0.25f}, kWood);  // apron
    Block(b, {-0.74f, 0.15f, -0.26f}, {0.74f, 0.18f, 0.26f}, kWood);         // the shelf below
    // The pegboard on two posts, holes in a grid where no tool hangs.
    const float bz = 0.32f, by0 = top, by1 = 1.76f;
    Sides(b, x, 0.04f, top, 1.8f, back, z, kWood);
    Block(b, {-x, by1, back}, {x, 1.8f, z}, kWood);
    Block(b, {-x + 0.04f, by0, bz}, {x - 0.04f, by1, bz + 0.02f}, C(0x8a7450));
    for (int i = 0; i < 18; ++i)
        for (int j = 0; j < 10; ++j) {
            const float hx = -0.68f + 0.08f * static_cast<float>(i),
                        hy = by0 + 0.06f + 0.08f * static_cast<float>(j);
            const bool behindTool = (hx < -0.35f && hy > 1.1f) || (hx > -0.32f && hx < -0.08f && hy > 1.0f) ||
                                    (hx > 0.05f && hx < 0.3f && hy > 1.15f) || (hx > 0.42f && hy > 1.3f);
            if (!behindTool) b.AddQuad({hx, hy, bz - 0.001f}, {0.014f, 0.014f}, C(0x2a2218));
        }
    // Tools: a hammer, a saw, three spanners, screwdrivers, a coil of hose.
    const float tz = bz - 0.012f;
    Block(b, {-0.565f, 1.2f, tz - 0.01f}, {-0.545f, 1.5f, tz + 0.01f}, kWood);
    Block(b, {-0.62f, 1.5f, tz - 0.015f}, {-0.49f, 1.545f, tz + 0.015f}, kDarkMetal);
    Prism(b, {{-0.28f, 1.06f, tz}, {-0.16f, 1.06f, tz}, {-0.13f, 1.48f, tz}, {-0.29f, 1.48f, tz}},
          {0, 0, -0.003f}, kMetal);
    Block(b, {-0.3f, 1.48f, tz - 0.015f}, {-0.12f, 1.62f, tz + 0.005f}, C(0x6a3a22));
    for (int i = 0; i < 3; ++i) {
        const float sx = 0.1f + 0.07f * static_cast<float>(i), len = 0.16f + 0.05f * static_cast<float>(i);
        Block(b, {sx - 0.01f, 1.52f - len, tz - 0.006f}, {sx + 0.01f, 1.52f, tz}, kMetal);
        Block(b, {sx - 0.022f, 1.5f, tz - 0.008f}, {sx + 0.022f, 1.55f, tz}, kMetal);
    }
    const Color grips[] = {kRed, C(0x9a8430), kRed};
    for (int i = 0; i < 3; ++i) {
        const float sx = 0.47f + 0.05f * static_cast<float>(i);
        b.AddCylinder({sx, 1.38f, tz - 0.015f}, 0.014f, 0.1f, 6, grips[i]);
        b.AddCylinder({sx, 1.27f, tz - 0.015f}, 0.003f, 0.12f, 4, kMetal);
    }
    b.AddCylinder({0.62f, 1.58f, tz - 0.02f}, 0.1f, 0.04f, 12, kGreen, Rx(90));
    b.AddCylinder({0.62f, 1.58f, tz - 0.041f}, 0.05f, 0.002f, 10, C(0x24301f), Rx(90));
    // On the top: a vice at the front corner and a paint tin; a toolbox on the shelf.
    Block(b, {0.58f, top, -0.34f}, {0.72f, top + 0.1f, -0.22f}, kDarkMetal);
    Block(b, {0.56f, top + 0.05f, -0.35f}, {0.74f, top + 0.065f, -0.335f}, kMetal);
    b.AddCylinder({-0.45f, top + 0.07f, -0.02f}, 0.08f, 0.14f, 10, C(0x4e5a66));
    b.AddCylinder({-0.45f, top + 0.142f, -0.02f}, 0.082f, 0.006f, 10, kMetal);
    Block(b, {-0.6f, 0.18f, -0.15f}, {-0.22f, 0.36f, 0.1f}, kRed);
    Block(b, {-0.5f, 0.36f, -0.03f}, {-0.32f, 0.4f, -0.01f}, kDarkMetal);
    return b;
}

MeshBuilder MetalShelving() {
    MeshBuilder b;
    const float x = 0.5f, z = 0.2f, post = 0.035f;
    Legs(b, x - post / 2, z - post / 2, 0, 1.8f, post, kDarkMetal);
    const float shelves[] = {0.1f, 0.64f, 1.2f, 1.78f};
    for (float y : shelves) {
        Block(b, {-x + post, y - 0.02f, -z + 0.005f}, {x - post, y, z - 0.005f}, kMetal);
        Block(b, {-x + post, y - 0.05f, -z}, {x - post, y, -z + 0.01f}, kMetal);  // the folded lip
    }
    for (float s : {-1.0f, 1.0f})  // crossed braces at the back
        Beam(b, {-s * (x - post), 0.12f, z - 0.008f}, {s * (x - post), 1.16f, z - 0.008f}, {0.012f, 0.004f},
             kDarkMetal);
    // What was put away and forgotten: boxes, a crate, tins and jars.
    Carton(b, {-0.44f, 0.1f, -0.16f}, {-0.02f, 0.4f, 0.17f}, kCardboard);
    Block(b, {0.06f, 0.1f, -0.14f}, {0.42f, 0.34f, 0.16f}, kPaleWood);
    Carton(b, {-0.4f, 0.64f, -0.15f}, {-0.1f, 0.86f, 0.16f}, C(0x6e5438));
    Carton(b, {-0.05f, 0.64f, -0.12f}, {0.22f, 0.8f, 0.14f}, kCardboard);
    for (int i = 0; i < 3; ++i)
        b.AddCylinder({0.3f + 0.06f * static_cast<float>(i % 2), 0.7f, -0.08f + 0.1f * static_cast<float>(i)},
                      0.05f, 0.12f, 8, i == 1 ? kRust : C(0x4e5a66));
    for (int i = 0; i < 4; ++i)
        b.AddCylinder({-0.35f + 0.09f * static_cast<float>(i), 1.27f, -0.05f}, 0.035f, 0.14f, 8, kGlass);
    Carton(b, {0.05f, 1.2f, -0.16f}, {0.44f, 1.42f, 0.17f}, C(0x6e5438));
    return b;
}

// An old small car, front to -Z. Its body and cabin are side profiles pushed across its width.
MeshBuilder Car() {
    MeshBuilder b;
    const Color paint = C(0x5e6a60), glass = C(0x1e2628), tyre = C(0x181818), under = C(0x141414);
    auto side = [](std::initializer_list<Vec2> zy, float halfWidth) {
        std::vector<Vec3> outline;
        for (Vec2 p : zy)
            outline.push_back({-halfWidth, p.y, p.x});
        return outline;
    };
    const float body = 0.76f, cabin = 0.68f;
    Block(b, {-0.7f, 0.12f, -1.5f}, {0.7f, 0.26f, 1.5f}, under);
    Prism(b,
          side({{-1.8f, 0.25f},
                {1.8f, 0.25f},
                {1.87f, 0.45f},
                {1.8f, 0.8f},
                {0.9f, 0.92f},
                {-0.7f, 0.9f},
                {-1.78f, 0.78f},
                {-1.87f, 0.5f}},
               body),
          {2 * body, 0, 0}, paint);
    // The cabin's corners (z, y): the foot and head of the windscreen, then of the rear window.
    const Vec2 screenFoot{-0.68f, 0.89f}, screenHead{-0.15f, 1.4f}, rearHead{0.55f, 1.4f},
        rearFoot{0.97f, 0.91f};
    Prism(b, side({screenFoot, rearFoot, rearHead, screenHead}, cabin), {2 * cabin, 0, 0}, paint);
    // Side windows straight through the cabin, split by the middle pillar; the screens on the slopes.
    Prism(b, side({{-0.52f, 0.95f}, {0.84f, 0.95f}, {0.51f, 1.34f}, {-0.18f, 1.34f}}, cabin + 0.004f),
          {2 * (cabin + 0.004f), 0, 0}, glass);
    Block(b, {-cabin - 0.006f, 0.93f, 0.12f}, {cabin + 0.006f, 1.36f, 0.2f}, paint);
    auto screen = [&](Vec2 foot, Vec2 head, float width) {
        const Vec2 along = head - foot;
        const Vec2 out = Vec2{along.y, -along.x}.Normalized() * (along.x > 0 ? -0.004f : 0.004f);
        const Vec2 a = foot + along * 0.1f + out, c = foot + along * 0.9f + out;
        Beam(b, {0, a.y, a.x}, {0, c.y, c.x}, {width, 0.006f}, glass);
    };
    screen(screenFoot, screenHead, 1.2f);
    screen(rearFoot, rearHead, 1.1f);
    // Wheels in dark arches, hubcaps on the outside.
    for (float wz : {-1.2f, 1.2f})
        for (float s : {-1.0f, 1.0f}) {
            b.AddCylinder({s * (body + 0.002f), 0.33f, wz}, 0.33f, 0.004f, 12, under, Rz(90));
            b.AddCylinder({s * 0.695f, 0.29f, wz}, 0.29f, 0.19f, 12, tyre, Rz(90));
            b.AddCylinder({s * 0.79f, 0.29f, wz}, 0.13f, 0.02f, 10, kMetal, Rz(90));
        }
    // Lamps, grille, bumpers and plates.
    for (float s : {-1.0f, 1.0f}) {
        b.AddCylinder({s * 0.52f, 0.64f, -1.81f}, 0.1f, 0.04f, 10, kMetal, Rx(90));
        b.AddCylinder({s * 0.52f, 0.64f, -1.835f}, 0.08f, 0.02f, 10, s < 0 ? C(0xb8b090) : C(0x5a5850),
                      Rx(90));
        Block(b, {s * 0.62f - 0.08f, 0.58f, 1.8f}, {s * 0.62f + 0.08f, 0.7f, 1.84f}, C(0x6a1a16));
        b.AddBox({s * (body + 0.02f), 0.98f, -0.58f}, {0.04f, 0.06f, 0.1f}, kDarkMetal);        // mirrors
        Block(b, {s * body - 0.004f, 0.3f, -0.62f}, {s * body + 0.004f, 0.88f, -0.6f}, under);  // door seams
        Block(b, {s * body - 0.004f, 0.3f, 0.5f}, {s * body + 0.004f, 0.88f, 0.52f}, under);
        Block(b, {s * body - 0.012f, 0.78f, 0.38f}, {s * body + 0.012f, 0.8f, 0.46f}, kMetal);
    }
    Block(b, {-0.25f, 0.42f, -1.89f}, {0.25f, 0.6f, -1.8f}, kDarkMetal);
    for (float s : {-1.0f, 1.0f}) {
        Block(b, {-0.8f, 0.3f, s * 1.82f - 0.04f}, {0.8f, 0.4f, s * 1.82f + 0.04f}, kMetal);
        Block(b, {-0.2f, 0.42f, s * 1.87f - 0.01f}, {0.2f, 0.53f, s * 1.87f + 0.01f}, C(0xa8a498));
    }
    b.AddCylinder({0.45f, 0.2f, 1.7f}, 0.025f, 0.3f, 6, kRust, Rx(90));  // exhaust
    return b;
}

// ------------------------------------------------------------------ garden

// Clumps of leaves over a core. They keep inside |x| < 0.5, so hedges laid end to end, or one stretched
// along X, meet without a seam.
MeshBuilder Hedge() {
    MeshBuilder b;
    const Color greens[] = {C(0x3e5a34), C(0x4a6a3c), C(0x36502e), C(0x56723f)};
    Block(b, {-0.5f, 0, -0.3f}, {0.5f, 0.12f, 0.3f}, C(0x2e3a24));
    Block(b, {-0.5f, 0.1f, -0.32f}, {0.5f, 1.4f, 0.32f}, greens[0]);
    Rng rng("seto");
    // Clumps on a jittered grid, so they cover the faces evenly, each kept clear of the ends.
    auto clump = [&](float cx, float y, float z, float r) {
        const float x = std::clamp(cx + rng.Range(-0.08f, 0.08f), -0.5f + r, 0.5f - r);
        b.AddSphere({x, y + rng.Range(-0.08f, 0.08f), z}, r, 6, 4, false, greens[rng.Int(0, 4)],
                    Ry(rng.Range(0, 60)));
    };
    for (int col = 0; col < 3; ++col) {
        const float cx = -1.0f / 3 + static_cast<float>(col) / 3;
        for (float z : {-0.2f, 0.2f}) {
            const float r = rng.Range(0.17f, 0.21f);
            clump(cx, 1.6f - r - 0.08f, z + rng.Range(-0.05f, 0.05f), r);
        }
        for (float s : {-1.0f, 1.0f})
            for (int row = 0; row < 3; ++row) {
                const float r = rng.Range(0.22f, 0.28f);
                clump(cx + (row % 2 ? 0.1f : -0.1f), 0.42f + 0.38f * static_cast<float>(row), s * (0.5f - r),
                      r);
            }
    }
    return b;
}

// Each limb forks into thinner ones that spread round it and climb.
void Limb(MeshBuilder& b, Rng& rng, Vec3 from, Vec3 dir, float length, float radius, int depth) {
    const Vec3 to = from + dir * length;
    Branch(b, from, to, radius, radius * 0.6f, depth >= 2 ? 6 : 4, kBark);
    if (depth == 0) return;
    const int forks = depth == 3 ? 3 : 2;
    const float turn = rng.Range(0, 360);
    for (int k = 0; k < forks; ++k) {
        const float azimuth =
            turn + 360.0f * static_cast<float>(k) / static_cast<float>(forks) + rng.Range(-30, 30);
        const Vec3 sideways = Quat::AngleAxis(azimuth, Vec3::Up()) * Vec3{1, 0, 0};
        const Vec3 axis = Vec3::Cross(dir, sideways).Normalized();
        const Vec3 next = (Quat::AngleAxis(rng.Range(25, 45), axis) * dir + Vec3{0, 0.15f, 0}).Normalized();
        Limb(b, rng, to - dir * 0.03f, next, length * rng.Range(0.6f, 0.75f), radius * 0.6f, depth - 1);
    }
}

MeshBuilder DeadTree() {
    MeshBuilder b;
    Rng rng("arbol");
    Branch(b, {0, 0, 0}, {0, 1.4f, 0}, 0.2f, 0.15f, 7, kBark);
    Limb(b, rng, {0, 1.35f, 0}, Vec3{0.06f, 1, 0.03f}.Normalized(), 1.2f, 0.15f, 3);
    for (int i = 0; i < 4; ++i) {  // roots flaring into the ground
        const float a = (static_cast<float>(i) * 90.0f + 20.0f) * platform::kDeg2Rad;
        Branch(b, {0, 0.35f, 0}, {0.45f * std::cos(a), 0.04f, 0.45f * std::sin(a)}, 0.1f, 0.03f, 5, kBark);
    }
    return b;
}

MeshBuilder GardenBench() {
    MeshBuilder b;
    const float x = 0.62f, seat = 0.44f;
    const Color iron = C(0x2a2c2a);
    // Two cast ends: legs, the seat rail, an arm and the back post.
    for (float s : {-1.0f, 1.0f}) {
        const float ex = s * x;
        Beam(b, {ex, 0.003f, -0.26f}, {ex, seat, -0.21f}, {0.04f, 0.04f}, iron);
        Beam(b, {ex, 0.004f, 0.24f}, {ex, 0.86f, 0.31f}, {0.04f, 0.04f}, iron);
        Beam(b, {ex, seat - 0.03f, -0.26f}, {ex, seat - 0.03f, 0.28f}, {0.04f, 0.04f}, iron);
        Beam(b, {ex, seat, -0.23f}, {ex, 0.64f, -0.25f}, {0.035f, 0.035f}, iron);
        Block(b, {ex - 0.03f, 0.64f, -0.29f}, {ex + 0.03f, 0.67f, 0.26f}, iron);
    }
    for (int i = 0; i < 4; ++i) {  // seat slats
        const float z0 = -0.26f + 0.12f * static_cast<float>(i);
        Block(b, {-0.7f, seat - 0.01f, z0}, {0.7f, seat + 0.02f, z0 + 0.095f}, kPaleWood);
    }
    const Vec3 low{0, 0.5f, 0.25f}, high{0, 0.84f, 0.31f};
    for (int i = 0; i < 3; ++i) {  // back slats, laid along the back's slope
        const float t0 = 0.05f + 0.32f * static_cast<float>(i);
        const Vec3 a = low + (high - low) * t0, c = low + (high - low) * (t0 + 0.25f);
        Beam(b, a + Vec3{0, 0, -0.03f}, c + Vec3{0, 0, -0.03f}, {1.4f, 0.025f}, kPaleWood);
    }
    return b;
}

// A pool lounger, its back raised at +Z.
MeshBuilder Lounger() {
    MeshBuilder b;
    const float x = 0.33f, z = 0.95f, rail = 0.32f, hinge = 0.3f;
    for (float s : {-1.0f, 1.0f}) {
        Block(b, {s * x - 0.02f, rail - 0.02f, -z}, {s * x + 0.02f, rail + 0.02f, hinge + 0.02f}, kPlastic);
        for (float lz : {-z + 0.08f, hinge - 0.05f})
            Block(b, {s * x - 0.02f, 0, lz - 0.02f}, {s * x + 0.02f, rail, lz + 0.02f}, kPlastic);
        const Vec3 top{s * x, rail + 0.42f, z - 0.05f};
        Beam(b, {s * x, rail, hinge}, top, {0.04f, 0.04f}, kPlastic);
        Beam(b, {s * x, 0.012f, z - 0.05f}, top * 0.55f + Vec3{s * x, rail, hinge} * 0.45f, {0.03f, 0.03f},
             kPlastic);  // the prop holding the back up
    }
    for (int i = 0; i < 12; ++i) {
        const float z0 = -z + 0.02f + 0.104f * static_cast<float>(i);
        Block(b, {-x + 0.02f, rail, z0}, {x - 0.02f, rail + 0.02f, z0 + 0.07f}, kPlastic);
    }
    const Vec3 foot{0, rail + 0.02f, hinge + 0.02f}, head{0, rail + 0.44f, z - 0.06f};
    for (int i = 0; i < 5; ++i) {
        const float t0 = 0.04f + 0.19f * static_cast<float>(i);
        Beam(b, foot + (head - foot) * t0, foot + (head - foot) * (t0 + 0.13f), {2 * x - 0.04f, 0.02f},
             kPlastic);
    }
    return b;
}

}  // namespace

void AddHouseMeshes(Catalog& out) {
    AddMesh(out, "cocina_encimera", KitchenCounter);
    AddMesh(out, "cocina_fogones", Stove);
    AddMesh(out, "nevera", Fridge);
    AddMesh(out, "lavadora", WashingMachine);
    AddMesh(out, "lavabo", Washbasin);
    AddMesh(out, "espejo", Mirror);
    AddMesh(out, "mesita", BedsideTable);
    AddMesh(out, "cuna", ChildBed);
    AddMesh(out, "baul", ToyChest);
    AddMesh(out, "oso", TeddyBear);
    AddMesh(out, "marco_foto", StandingPhoto);
    AddMesh(out, "escritorio", Desk);
    AddMesh(out, "mueble_tv", TvStand);
    AddMesh(out, "mesa_comedor", DiningTable);
    AddMesh(out, "cuadro", Painting);
    AddMesh(out, "banco_trabajo", Workbench);
    AddMesh(out, "estanteria_metal", MetalShelving);
    AddMesh(out, "coche", Car);
    AddMesh(out, "seto", Hedge);
    AddMesh(out, "arbol", DeadTree);
    AddMesh(out, "banco_jardin", GardenBench);
    AddMesh(out, "tumbona", Lounger);
}

}  // namespace assets
