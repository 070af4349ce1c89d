// Furniture and props, composed from boxes, cylinders and spheres with vertex colours so they read
// under a plain white texture. Metres; fronts face -Z; origin at the bottom centre unless noted.

#include <cmath>
#include <string>
#include <vector>

#include "MeshKit.h"

namespace assets {

namespace {

using namespace kit;

// ------------------------------------------------------------------ furniture

MeshBuilder Bed() {
    // The head is at +Z and the foot at -Z. The layers are stacked by hand, slats to 0.4, mattress
    // to 0.6, blanket to 0.63, so a change of height in one has to be carried through those above
    // it.
    MeshBuilder b;
    // Legs leave 0.32 m clear underneath: room to slide in and hide.
    Legs(b, 0.46f, 0.96f, 0, 0.45f, 0.08f, kDarkWood);
    // The side rails reach down to 0.32, lower than the slats at 0.36, so it is their bottom edge
    // that sets the clearance under the bed.
    Block(b, {-0.5f, 0.32f, -1.0f}, {-0.46f, 0.45f, 1.0f}, kWood);
    Block(b, {0.46f, 0.32f, -1.0f}, {0.5f, 0.45f, 1.0f}, kWood);
    Block(b, {-0.46f, 0.36f, -0.98f}, {0.46f, 0.4f, 0.98f}, kDarkWood);  // slats
    Block(b, {-0.47f, 0.4f, -0.97f}, {0.47f, 0.6f, 0.97f}, kSheet);      // mattress
    // Wider than the mattress by 3 cm on each side and 3 cm higher, so the blanket wraps over it
    // instead of sharing a surface with it.
    Block(b, {-0.5f, 0.5f, -0.99f}, {0.5f, 0.63f, 0.35f}, kCloth);       // blanket, hanging over
    b.AddBox({0, 0.66f, 0.72f}, {0.6f, 0.1f, 0.32f}, kSheet, Rx(-8));    // pillow
    Block(b, {-0.5f, 0, 0.96f}, {0.5f, 1.05f, 1.0f}, kWood);             // headboard
    Block(b, {-0.52f, 1.0f, 0.95f}, {0.52f, 1.08f, 1.01f}, kDarkWood);
    Block(b, {-0.5f, 0, -1.0f}, {0.5f, 0.55f, -0.96f}, kWood);  // footboard, below the mattress
    return b;
}

void LockerBody(MeshBuilder& b) {
    // The front is left open for LockerDoor. Locker and LockerBodyOnly both call this, so the
    // whole locker and the separate body cannot drift apart.
    const float w = 0.5f, d = 0.5f, h = 1.9f, t = 0.015f;
    Sides(b, w / 2, t, 0, h, -d / 2, d / 2, kMetal);
    Block(b, {-w / 2, 0, d / 2 - t}, {w / 2, h, d / 2}, kMetal);
    Block(b, {-w / 2, h - t, -d / 2}, {w / 2, h, d / 2}, kMetal);
    Block(b, {-w / 2, 0, -d / 2}, {w / 2, 0.08f, d / 2}, kDarkMetal);                      // plinth
    Block(b, {-w / 2 + t, 1.55f, -d / 2 + 0.03f}, {w / 2 - t, 1.57f, d / 2 - t}, kMetal);  // hat shelf
    Block(b, {-0.01f, 1.45f, 0.2f}, {0.01f, 1.47f, 0.24f}, kDarkMetal);                    // coat hook
}

// The locker door, hinged on its left edge at the origin, closed along +X, facing -Z.
void LockerDoor(MeshBuilder& b, Vec3 at) {
    // Every corner is offset by `at`, the bottom of the hinge edge, so the same code can hang the
    // door on the body or leave it at the origin.
    const float w = 0.48f, h = 1.8f, t = 0.015f;
    // The sheet around five slits at eye height, below the hat shelf, open to see out through.
    const float ventLeft = 0.1f, ventRight = 0.38f, ventBottom = 1.2f, pitch = 0.05f, slit = 0.02f;
    const float ventTop = ventBottom + 5 * pitch;
    Block(b, at + Vec3{0, 0, -t}, at + Vec3{w, ventBottom, 0}, kMetal);
    Block(b, at + Vec3{0, ventTop, -t}, at + Vec3{w, h, 0}, kMetal);
    Block(b, at + Vec3{0, ventBottom, -t}, at + Vec3{ventLeft, ventTop, 0}, kMetal);
    Block(b, at + Vec3{ventRight, ventBottom, -t}, at + Vec3{w, ventTop, 0}, kMetal);
    // Each 5 cm step is a 2 cm slit with a 3 cm slat above it. The first slit spans 1.20 to 1.22
    // and its slat 1.22 to 1.25; the fifth slat ends at 1.45, exactly ventTop, where the upper
    // sheet begins.
    for (int i = 0; i < 5; ++i) {
        const float y = ventBottom + pitch * static_cast<float>(i) + slit;
        Block(b, at + Vec3{ventLeft, y, -t}, at + Vec3{ventRight, y + pitch - slit, 0}, kMetal);
    }
    // The handle sits near the free edge, 4 to 7 cm in from it, and stands 3 cm out from the
    // sheet.
    Block(b, at + Vec3{w - 0.07f, 0.95f, -t - 0.03f}, at + Vec3{w - 0.04f, 1.1f, -t}, kDarkMetal);  // handle
    Block(b, at + Vec3{0.12f, 0.1f, -t - 0.003f}, at + Vec3{0.36f, 0.16f, -t}, kRust);
}

MeshBuilder Locker() {
    MeshBuilder b;
    LockerBody(b);
    // The door is 0.48 wide on a 0.5 body, so x = -0.24 leaves 1 cm at each side. It starts 1 cm
    // above the plinth and ends at 1.89, 1 cm below the top. Its slits then reach up to 1.54, just
    // under the hat shelf at 1.55.
    LockerDoor(b, {-0.24f, 0.09f, -0.25f});
    return b;
}
MeshBuilder LockerBodyOnly() {
    MeshBuilder b;
    LockerBody(b);
    return b;
}
MeshBuilder LockerDoorOnly() {
    MeshBuilder b;
    // With the hinge edge on the origin, turning the mesh about Y opens the door without any
    // further offset.
    LockerDoor(b, {0, 0, 0});
    return b;
}

MeshBuilder Table() {
    MeshBuilder b;
    Block(b, {-0.6f, 0.72f, -0.4f}, {0.6f, 0.76f, 0.4f}, kWood);
    Legs(b, 0.54f, 0.34f, 0, 0.72f, 0.06f, kDarkWood);
    // The two aprons run along X under the top. Their ends at 0.52 go 1 cm into the legs, whose
    // inner faces are at 0.51, so no gap shows at the joint.
    Block(b, {-0.52f, 0.62f, -0.36f}, {0.52f, 0.72f, -0.34f}, kDarkWood);
    Block(b, {-0.52f, 0.62f, 0.34f}, {0.52f, 0.72f, 0.36f}, kDarkWood);
    return b;
}

MeshBuilder Chair() {
    MeshBuilder b;
    Block(b, {-0.23f, 0.42f, -0.23f}, {0.23f, 0.46f, 0.23f}, kWood);
    Legs(b, 0.2f, 0.2f, 0, 0.42f, 0.04f, kDarkWood);
    // The back posts have the same place and thickness as the rear legs and start at the top of
    // the seat, so leg and post read as one piece.
    for (float x : {-0.2f, 0.2f})
        Block(b, {x - 0.02f, 0.46f, 0.18f}, {x + 0.02f, 0.95f, 0.22f}, kDarkWood);
    // The slats are half as thick as the posts and centred in them. The highest runs from 0.9 to
    // 0.95, level with the top of the posts.
    for (float y : {0.62f, 0.78f, 0.9f})
        Block(b, {-0.2f, y, 0.19f}, {0.2f, y + 0.05f, 0.21f}, kWood);
    return b;
}

MeshBuilder Sofa() {
    MeshBuilder b;
    const Color fabric = C(0x5a4a3e), dark = C(0x3e332b);
    Block(b, {-1.0f, 0.08f, -0.42f}, {1.0f, 0.4f, 0.42f}, dark);
    for (int i = 0; i < 3; ++i) {
        // Three cushions 0.56 wide at a step of 0.58 start at -0.86, -0.28 and 0.30. That leaves 2
        // cm between them, and the last ends at 0.86, where the right arm begins.
        const float x0 = -0.86f + 0.58f * static_cast<float>(i);
        Block(b, {x0, 0.4f, -0.42f}, {x0 + 0.56f, 0.52f, 0.2f}, fabric);              // seat cushions
        b.AddBox({x0 + 0.28f, 0.72f, 0.26f}, {0.56f, 0.4f, 0.14f}, fabric, Rx(-10));  // back cushions
    }
    Block(b, {-0.86f, 0.4f, 0.3f}, {0.86f, 0.9f, 0.42f}, dark);
    // Each x is the left edge of an arm, not its middle, which is why the pair is -1.0 and 0.86
    // rather than symmetric.
    for (float x : {-1.0f, 0.86f})
        Block(b, {x, 0.08f, -0.42f}, {x + 0.14f, 0.65f, 0.42f}, dark);  // arms
    Legs(b, 0.94f, 0.36f, 0, 0.08f, 0.06f, kDarkWood);
    return b;
}

MeshBuilder Shelves() {
    MeshBuilder b;
    const float w = 1.0f, d = 0.35f, h = 1.8f;
    Block(b, {-w / 2, 0, -d / 2}, {-w / 2 + 0.03f, h, d / 2}, kWood);
    Block(b, {w / 2 - 0.03f, 0, -d / 2}, {w / 2, h, d / 2}, kWood);
    Block(b, {-w / 2, 0, d / 2 - 0.01f}, {w / 2, h, d / 2}, kDarkWood);
    const Color books[] = {C(0x6a2420), C(0x2e4a3a), C(0x5a4a2a), C(0x2a3450), C(0x703c1c), C(0x4a4a44)};
    // Counts books over the whole piece and is not reset per shelf, so the pattern of sizes and
    // colours moves on from one shelf to the next. It uses no random numbers, so the mesh comes
    // out the same each time.
    int k = 0;
    for (int s = 0; s < 5; ++s) {
        // y is the top of a board, where the books stand: 0.05, 0.48, 0.91, 1.34 and 1.77. The
        // last one closes the case at the top and is left empty.
        const float y = 0.05f + 0.43f * static_cast<float>(s);
        Block(b, {-w / 2 + 0.03f, y - 0.025f, -d / 2}, {w / 2 - 0.03f, y, d / 2 - 0.01f}, kWood);
        if (s == 4) continue;
        // Odd shelves start 5 cm further in, so the rows do not line up.
        float x = -0.44f + 0.05f * static_cast<float>(s % 2);
        for (int i = 0; i < 6 + s % 3; ++i) {
            // Widths run through 3, 4 and 5 cm and heights through 20, 23, 26 and 29 cm. As 3 and
            // 4 share no factor, a pairing returns only after twelve books.
            const float bw = 0.03f + 0.01f * static_cast<float>((k * 7) % 3);
            const float bh = 0.2f + 0.03f * static_cast<float>((k * 5) % 4);
            // Stops the row before an upright book would reach the right side panel. The counter k
            // does not advance, so that book opens the next shelf.
            if (x + bw > 0.46f) break;
            // True for k = 2, 9, 16 and so on. Book 2 is 5 cm thick and 26 cm tall; lying down it
            // takes 26 cm of the shelf and rises 5 cm, so x has to advance by its height.
            if ((k * 3) % 7 == 6) {  // one lying down
                Block(b, {x, y, -0.12f}, {x + bh, y + bw, 0.1f}, books[k % 6]);
                x += bh + 0.01f;
            } else {
                Block(b, {x, y, -0.12f}, {x + bw, y + bh, 0.1f}, books[k % 6]);
                x += bw + 0.004f;
            }
            ++k;
            if (s == 2 && i == 2) x += 0.2f;  // a gap, something was taken
        }
    }
    return b;
}

MeshBuilder Wardrobe() {
    MeshBuilder b;
    const float w = 1.2f, d = 0.6f, h = 2.0f;
    // The carcass front is 2 cm behind the plinth's, and the doors fill that space, ending flush
    // with the plinth.
    Block(b, {-w / 2, 0.1f, -d / 2 + 0.02f}, {w / 2, h - 0.05f, d / 2}, kDarkWood);
    Block(b, {-w / 2 - 0.02f, h - 0.06f, -d / 2 - 0.02f}, {w / 2 + 0.02f, h, d / 2 + 0.02f}, kWood);  // crown
    Block(b, {-w / 2, 0, -d / 2}, {w / 2, 0.1f, d / 2}, kWood);  // plinth
    // Each x0 is the left edge of a door 0.585 wide. The doors cover -0.59 to -0.005 and 0.005 to
    // 0.59, with a 1 cm gap in the middle.
    for (float x0 : {-w / 2 + 0.01f, 0.005f}) {
        Block(b, {x0, 0.12f, -d / 2}, {x0 + w / 2 - 0.015f, h - 0.07f, -d / 2 + 0.02f}, kWood);
        // Panels are inset 6 cm from both door edges and stand 6 mm proud, which keeps their faces
        // apart from the door's.
        Block(b, {x0 + 0.06f, 1.1f, -d / 2 - 0.006f}, {x0 + w / 2 - 0.075f, 1.84f, -d / 2},
              kDarkWood);  // panels
        Block(b, {x0 + 0.06f, 0.2f, -d / 2 - 0.006f}, {x0 + w / 2 - 0.075f, 1.0f, -d / 2}, kDarkWood);
    }
    for (float x : {-0.04f, 0.03f})
        Block(b, {x, 1.0f, -d / 2 - 0.04f}, {x + 0.015f, 1.12f, -d / 2}, kBrass);
    return b;
}

MeshBuilder Door() {
    // Hinged at x = 0: the door spans x from 0 to 0.9 and swings about its origin.
    MeshBuilder b;
    const float w = 0.9f, h = 2.1f, t = 0.04f;
    Block(b, {0, 0, -t / 2}, {w, h, t / 2}, kWood);
    for (float side : {-1.0f, 1.0f}) {
        const float z = side * (t / 2 + 0.004f);
        // On the -1 side the outer value is the smaller one. Block takes its size as hi - lo, so
        // the two must be put in order or the box gets a negative depth.
        const float z0 = std::min(z, side * t / 2), z1 = std::max(z, side * t / 2);
        // The two height ranges are the lower and the upper panel. Four 4 cm strips outline each
        // one, and the door itself shows in the middle.
        for (const auto& [y0, y1] : {std::pair{0.15f, 0.95f}, std::pair{1.1f, 1.95f}}) {
            Block(b, {0.1f, y0, z0}, {0.8f, y0 + 0.04f, z1}, kDarkWood);
            Block(b, {0.1f, y1 - 0.04f, z0}, {0.8f, y1, z1}, kDarkWood);
            Block(b, {0.1f, y0, z0}, {0.14f, y1, z1}, kDarkWood);
            Block(b, {0.76f, y0, z0}, {0.8f, y1, z1}, kDarkWood);
        }
        const float hz = side * (t / 2 + 0.05f);
        b.AddBox({0.8f, 1.0f, hz}, {0.12f, 0.02f, 0.02f}, kBrass);  // lever handle
        // The stem runs from the door's face, 0.02 from the centre plane, out to 0.07, which is
        // where the lever lies.
        b.AddCylinder({0.82f, 1.0f, side * (t / 2 + 0.025f)}, 0.02f, 0.05f, 8, kBrass, Rx(90));
        Block(b, {0.79f, 0.9f, std::min(side * t / 2, side * (t / 2 + 0.006f))},
              {0.85f, 1.06f, std::max(side * t / 2, side * (t / 2 + 0.006f))}, kBrass);  // escutcheon
    }
    // The hinge pins are centred on the swing axis, so they stay in place when the door turns.
    for (float y : {0.25f, 1.85f})
        b.AddCylinder({0.0f, y, 0.0f}, 0.012f, 0.12f, 6, kDarkMetal);  // hinges
    return b;
}

MeshBuilder DoorFrame() {
    // The opening (0.9 × 2.1) is centred on the origin; a door placed at x = -0.45 fills it.
    MeshBuilder b;
    // The jambs stand outside the opening, so `half` and `h` are the clear size a door has to
    // match. A change here needs the same change in Door.
    const float half = 0.45f, h = 2.1f, jamb = 0.07f, depth = 0.14f;
    Block(b, {-half - jamb, 0, -depth / 2}, {-half, h, depth / 2}, kDarkWood);
    Block(b, {half, 0, -depth / 2}, {half + jamb, h, depth / 2}, kDarkWood);
    Block(b, {-half - jamb, h, -depth / 2}, {half + jamb, h + jamb, depth / 2}, kDarkWood);
    for (float side : {-1.0f, 1.0f}) {  // trim on both faces
        // The trim lies beyond the outer edges of the jambs, 0.52 to 0.57 from the middle, and
        // starts level with the frame's face. It is ordered by min and max for the same reason as
        // the mouldings in Door.
        const float z0 = side * depth / 2, z1 = side * (depth / 2 + 0.015f);
        const float lo = std::min(z0, z1), hi = std::max(z0, z1);
        Block(b, {-half - jamb - 0.05f, 0, lo}, {-half - jamb, h + jamb + 0.05f, hi}, kWood);
        Block(b, {half + jamb, 0, lo}, {half + jamb + 0.05f, h + jamb + 0.05f, hi}, kWood);
        Block(b, {-half - jamb, h + jamb, lo}, {half + jamb, h + jamb + 0.05f, hi}, kWood);
    }
    return b;
}

MeshBuilder Television() {
    MeshBuilder b;
    Block(b, {-0.4f, 0, -0.25f}, {0.4f, 0.5f, 0.25f}, kDarkWood);         // the stand
    Block(b, {-0.37f, 0.05f, -0.255f}, {0.37f, 0.2f, -0.25f}, kWood);     // its drawer front
    Block(b, {-0.33f, 0.5f, -0.24f}, {0.33f, 0.98f, 0.1f}, C(0x3a3530));  // the set
    // Four segments give the cone flat sides. Turned to lie along Z, it runs from 0 to 0.2 and
    // narrows to the back; the half up to 0.1 is hidden in the set.
    b.AddCone({0, 0.74f, 0.1f}, 0.26f, 0.12f, 0.2f, 4, C(0x2e2a26),
              Quat::Euler(90, 0, 45));                                        // the tube's back
    // The screen is off centre, ending at x = 0.17, to leave a strip on that side for the knobs
    // and the grille.
    Block(b, {-0.27f, 0.56f, -0.245f}, {0.17f, 0.92f, -0.24f}, C(0x1e2624));  // screen, facing -Z
    for (int i = 0; i < 3; ++i)
        b.AddCylinder({0.25f, 0.84f - 0.08f * static_cast<float>(i), -0.25f}, 0.022f, 0.02f, 8, kDarkMetal,
                      Rx(90));
    Block(b, {0.2f, 0.58f, -0.246f}, {0.3f, 0.62f, -0.24f}, kBlack);       // speaker grille
    // Each rod is 0.4 long and leans 30 degrees, so its foot is 0.1 sideways and 0.17 below its
    // middle. Both feet meet at x = 0, y = 0.987, inside the ball that joins them.
    b.AddCylinder({-0.1f, 1.16f, 0.0f}, 0.006f, 0.4f, 5, kMetal, Rz(30));  // rabbit ears
    b.AddCylinder({0.1f, 1.16f, 0.0f}, 0.006f, 0.4f, 5, kMetal, Rz(-30));
    b.AddSphere({0, 0.99f, 0.0f}, 0.04f, 8, 4, false, kDarkMetal);
    return b;
}

MeshBuilder Microwave() {
    MeshBuilder b;
    Block(b, {-0.25f, 0.01f, -0.17f}, {0.25f, 0.3f, 0.17f}, C(0xa8a49a));
    // The front is built in thin layers: body at -0.17, door and keypad at -0.175, window and
    // display at -0.178, keys at -0.179. Giving two of them the same depth would make their faces
    // flicker.
    Block(b, {-0.24f, 0.03f, -0.175f}, {0.1f, 0.28f, -0.17f}, C(0x8e8a80));     // the door
    Block(b, {-0.21f, 0.07f, -0.178f}, {0.05f, 0.24f, -0.175f}, C(0x1a1c1a));   // its window
    Block(b, {0.12f, 0.03f, -0.175f}, {0.24f, 0.28f, -0.17f}, C(0x5c5a56));     // keypad panel
    Block(b, {0.135f, 0.22f, -0.178f}, {0.225f, 0.26f, -0.175f}, C(0x203028));  // display
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            Block(b,
                  {0.135f + 0.032f * static_cast<float>(c), 0.06f + 0.035f * static_cast<float>(r), -0.179f},
                  {0.16f + 0.032f * static_cast<float>(c), 0.085f + 0.035f * static_cast<float>(r), -0.175f},
                  C(0xb8b4aa));
    Block(b, {0.06f, 0.08f, -0.2f}, {0.08f, 0.23f, -0.175f}, kDarkMetal);  // handle
    // The feet are 1 cm high, which is why the body starts at 0.01.
    for (float x : {-0.2f, 0.2f})
        for (float z : {-0.13f, 0.13f})
            b.AddCylinder({x, 0.005f, z}, 0.015f, 0.01f, 6, kBlack);
    return b;
}

MeshBuilder Safe() {
    MeshBuilder b;
    const Color body = C(0x3c4a44), door = C(0x44524c);
    Block(b, {-0.25f, 0.04f, -0.25f}, {0.25f, 0.6f, 0.25f}, body);
    Block(b, {-0.22f, 0.07f, -0.27f}, {0.22f, 0.57f, -0.25f}, door);
    // The dial is 3 cm deep and centred at -0.285, so its back rests on the door's face at -0.27.
    // The knob in its middle is sunk slightly into it.
    b.AddCylinder({-0.05f, 0.4f, -0.285f}, 0.06f, 0.03f, 16, kMetal, Rx(90));  // the dial
    b.AddCylinder({-0.05f, 0.4f, -0.302f}, 0.02f, 0.01f, 8, kDarkMetal, Rx(90));
    Block(b, {-0.055f, 0.455f, -0.302f}, {-0.045f, 0.47f, -0.299f}, C(0xd0c8a0));  // its mark
    b.AddCylinder({0.1f, 0.25f, -0.29f}, 0.015f, 0.04f, 8, kMetal, Rx(90));        // handle hub
    // Each bar passes through the hub and shows on both sides, so three bars make six arms. The
    // one at 240 degrees lies on the line of 60.
    for (float a : {0.0f, 120.0f, 240.0f})
        b.AddBox({0.1f, 0.25f, -0.31f}, {0.14f, 0.015f, 0.015f}, kMetal, Rz(a));
    for (float y : {0.12f, 0.52f})
        b.AddCylinder({-0.23f, y, -0.265f}, 0.012f, 0.06f, 6, kDarkMetal);  // hinges
    Legs(b, 0.21f, 0.21f, 0, 0.04f, 0.06f, kBlack);
    Block(b, {-0.1f, 0.14f, -0.272f}, {0.06f, 0.17f, -0.27f}, kBrass);  // maker's plate
    return b;
}

// Wall pieces: the back sits on z = 0 and the face looks towards -Z; origin at the bottom centre of
// the back.
MeshBuilder WallClock() {
    MeshBuilder b;
    const float cy = 0.2f;
    b.AddCylinder({0, cy, -0.03f}, 0.2f, 0.06f, 16, kDarkWood, Rx(90));
    b.AddCylinder({0, cy, -0.062f}, 0.17f, 0.005f, 16, C(0xc8bea2), Rx(90));  // the face
    for (int h = 0; h < 12; ++h) {
        // Sine goes to x and cosine to y, so mark 0 is at the top and the angle grows towards +X.
        // A positive Rz leans the other way, so the negative angle keeps each mark pointing at the
        // centre.
        const float a = static_cast<float>(h) * 30.0f * platform::kDeg2Rad;
        b.AddBox({0.145f * std::sin(a), cy + 0.145f * std::cos(a), -0.066f},
                 {0.008f, h % 3 ? 0.015f : 0.03f, 0.003f}, kBlack, Rz(-static_cast<float>(h) * 30.0f));
    }
    // A hand's middle has to be moved along its own direction: 0.04 at 60 degrees from the top
    // gives the offset (0.035, 0.02). At 0.09 long, its inner end passes the centre by 5 mm, under
    // the brass cap.
    b.AddBox({0.035f, cy + 0.02f, -0.07f}, {0.012f, 0.09f, 0.003f}, kBlack,
             Rz(-60));  // ten past eleven, stopped?
    b.AddBox({-0.02f, cy + 0.05f, -0.072f}, {0.008f, 0.13f, 0.003f}, kBlack, Rz(20));
    b.AddCylinder({0, cy, -0.074f}, 0.01f, 0.006f, 8, kBrass, Rx(90));
    return b;
}

MeshBuilder GrandfatherClock() {
    MeshBuilder b;
    Block(b, {-0.25f, 0, -0.15f}, {0.25f, 0.35f, 0.15f}, kDarkWood);       // plinth
    // The trunk is a hollow case behind its door (a part of the scene): what is kept in it shows when
    // the door swings open.
    Block(b, {-0.2f, 0.35f, -0.12f}, {-0.18f, 1.45f, 0.12f}, kWood);
    Block(b, {0.18f, 0.35f, -0.12f}, {0.2f, 1.45f, 0.12f}, kWood);
    Block(b, {-0.18f, 0.35f, 0.1f}, {0.18f, 1.45f, 0.12f}, kDarkWood);
    // The bob and its rod sit in the back third of the case, almost against the rear panel, which
    // leaves the space in front of them free.
    b.AddCylinder({0, 0.72f, 0.085f}, 0.06f, 0.01f, 12, kBrass, Rx(90));  // the bob, at the back
    Block(b, {-0.006f, 0.72f, 0.088f}, {0.006f, 1.3f, 0.093f}, kBrass);
    Block(b, {-0.25f, 1.45f, -0.15f}, {0.25f, 1.95f, 0.15f}, kDarkWood);  // hood
    b.AddCylinder({0, 1.7f, -0.155f}, 0.17f, 0.01f, 16, C(0xc8bea2), Rx(90));
    b.AddBox({0.03f, 1.72f, -0.163f}, {0.01f, 0.09f, 0.003f}, kBlack, Rz(-45));
    b.AddBox({0, 1.75f, -0.165f}, {0.008f, 0.13f, 0.003f}, kBlack);
    Block(b, {-0.28f, 1.95f, -0.17f}, {0.28f, 2.0f, 0.17f}, kWood);  // crown
    // The cone is centred on top of the crown, so its lower half is buried and 5 cm of it stand
    // clear.
    b.AddCone({0, 2.0f, 0}, 0.12f, 0.0f, 0.1f, 4, kWood, Ry(45));
    return b;
}

MeshBuilder FuseBox() {
    MeshBuilder b;
    const Color grey = C(0x6e7068);
    Block(b, {-0.2f, 0, -0.12f}, {0.2f, 0.5f, 0}, grey);
    Block(b, {-0.17f, 0.03f, -0.121f}, {0.17f, 0.47f, -0.12f}, kDarkMetal);  // the back panel, open box
    for (int i = 0; i < 4; ++i) {                                            // four sockets
        // Socket centres are at -0.12, -0.04, 0.04 and 0.12. Each socket is 5 cm wide, with a
        // brass contact touching its lower and its upper edge and reaching 5 mm further out.
        const float x = -0.12f + 0.08f * static_cast<float>(i);
        Block(b, {x - 0.025f, 0.24f, -0.14f}, {x + 0.025f, 0.36f, -0.12f}, kBlack);
        Block(b, {x - 0.012f, 0.22f, -0.145f}, {x + 0.012f, 0.24f, -0.12f}, kBrass);
        Block(b, {x - 0.012f, 0.36f, -0.145f}, {x + 0.012f, 0.38f, -0.12f}, kBrass);
    }
    Block(b, {-0.05f, 0.08f, -0.15f}, {0.05f, 0.16f, -0.12f}, kBlack);  // the main switch
    b.AddBox({0, 0.14f, -0.18f}, {0.02f, 0.08f, 0.02f}, kRed, Rx(-30));
    // The lid, swung open to the left.
    b.AddBox({-0.21f, 0.25f, -0.32f}, {0.01f, 0.48f, 0.38f}, grey, Ry(-10));
    return b;
}

MeshBuilder CardReader() {
    MeshBuilder b;
    Block(b, {-0.05f, 0, -0.035f}, {0.05f, 0.15f, 0}, C(0x2a2c2e));
    Block(b, {-0.035f, 0.095f, -0.04f}, {0.035f, 0.105f, -0.035f}, kBlack);      // the slot
    // Both lights are plain vertex colours, so their state is fixed in the mesh.
    Block(b, {-0.03f, 0.12f, -0.038f}, {-0.015f, 0.13f, -0.035f}, C(0xc02a1e));  // red light
    Block(b, {0.015f, 0.12f, -0.038f}, {0.03f, 0.13f, -0.035f}, C(0x1e4a24));    // green, dark
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Block(
                b, {-0.03f + 0.022f * static_cast<float>(c), 0.02f + 0.022f * static_cast<float>(r), -0.038f},
                {-0.014f + 0.022f * static_cast<float>(c), 0.036f + 0.022f * static_cast<float>(r), -0.035f},
                C(0x5a5c5e));
    return b;
}

MeshBuilder ValveWheel() {
    // Origin at the hub so it spins about Z; the wheel faces -Z, a short stem runs back to z = 0.15.
    MeshBuilder b;
    const float r = 0.18f;
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        // The half step puts the middle of a segment at 15, 45 and so on, so the joints fall on
        // multiples of 30 degrees, where the spokes arrive.
        const float a = (static_cast<float>(i) + 0.5f) * 360.0f / n;
        const float ar = a * platform::kDeg2Rad;
        // The length is the chord between two joints, 2 × 0.18 × sin 15° = 0.093, plus 1 cm so
        // that neighbours overlap. The box is long in Y, which Rz(a) turns along the rim.
        b.AddBox({r * std::cos(ar), r * std::sin(ar), 0},
                 {0.03f, 2.0f * r * std::sin(3.14159265f / n) + 0.01f, 0.03f}, kRed, Rz(a));
    }
    for (float a : {0.0f, 60.0f, 120.0f})
        b.AddBox({0, 0, 0}, {2 * r, 0.02f, 0.02f}, kRed, Rz(a));
    b.AddCylinder({0, 0, 0}, 0.035f, 0.06f, 8, kDarkMetal, Rx(90));
    b.AddCylinder({0, 0, 0.075f}, 0.02f, 0.15f, 8, kMetal, Rx(90));
    return b;
}

MeshBuilder Padlock() {
    MeshBuilder b;
    Block(b, {-0.03f, 0, -0.012f}, {0.03f, 0.05f, 0.012f}, kBrass);
    Block(b, {-0.004f, 0.012f, -0.0125f}, {0.004f, 0.028f, -0.012f}, kBlack);  // keyhole
    const float sx = 0.019f, sr = 0.005f;
    b.AddCylinder({-sx, 0.062f, 0}, sr, 0.025f, 6, kMetal);
    b.AddCylinder({sx, 0.062f, 0}, sr, 0.025f, 6, kMetal);
    // Five pieces go from the left leg over the top to the right one in steps of 45 degrees around
    // y = 0.074, the top of the legs. The first stands upright, the third lies flat. A length of
    // 17 mm is just enough to close the joints at this radius.
    for (int i = 0; i <= 4; ++i) {  // the arch of the shackle
        const float a = static_cast<float>(i) * 45.0f * platform::kDeg2Rad;
        b.AddBox({-sx * std::cos(a), 0.074f + sx * std::sin(a), 0}, {0.01f, 0.017f, 0.01f}, kMetal,
                 Rz(-static_cast<float>(i) * 45.0f));
    }
    return b;
}

MeshBuilder Planks() {
    // Across a 0.9 m doorway, nailed over its face: origin on the floor in the middle of the opening,
    // the planks just in front of z = 0.
    MeshBuilder b;
    // Each row is a height and a tilt in degrees. The tones are picked by the same index, so both
    // tables need the same number of rows.
    const float planks[][3] = {{0.55f, 8}, {1.05f, -12}, {1.55f, 5}, {1.85f, -4}};
    const Color tones[] = {kPaleWood, kWood, C(0x7a5a3a), kPaleWood};
    int i = 0;
    for (const auto& p : planks) {
        const float y = p[0], a = p[1];
        b.AddBox({0, y, -0.0125f}, {1.15f, 0.16f, 0.025f}, tones[i], Rz(a));
        for (float side : {-0.5f, 0.5f}) {
            // The nails follow the tilt of their plank. Half a metre along a plank at 12 degrees
            // is still 0.489 sideways, outside the 0.45 half-width of the opening, so every nail
            // lands beside the doorway.
            const float ar = a * platform::kDeg2Rad;
            b.AddBox({side * std::cos(ar), y + side * std::sin(ar), -0.027f}, {0.015f, 0.015f, 0.006f},
                     kDarkMetal);
        }
        ++i;
    }
    return b;
}

MeshBuilder FloorLamp() {
    MeshBuilder b;
    b.AddCylinder({0, 0.015f, 0}, 0.16f, 0.03f, 12, kDarkMetal);
    // The pole starts on the base at 0.03 and ends at 1.53, inside the shade, which spans 1.35 to
    // 1.61 around the bulb.
    b.AddCylinder({0, 0.78f, 0}, 0.012f, 1.5f, 6, kBrass);
    b.AddCone({0, 1.48f, 0}, 0.24f, 0.12f, 0.26f, 10, C(0x9a8a66));  // the shade
    b.AddSphere({0, 1.48f, 0}, 0.05f, 8, 6, false, C(0xe8dcb0));
    return b;
}

MeshBuilder HangingBulb() {
    // Origin at the ceiling: it hangs down from y = 0.
    MeshBuilder b;
    b.AddCylinder({0, -0.01f, 0}, 0.04f, 0.02f, 8, kDarkMetal);  // ceiling rose
    // The parts hang end to end: the cord leaves the rose at -0.02 and enters the socket at -0.58,
    // and the bulb's top touches the socket's lower end at -0.625. Another cord length means
    // moving everything below it.
    b.AddCylinder({0, -0.3f, 0}, 0.004f, 0.56f, 4, kBlack);      // the cord
    b.AddCylinder({0, -0.6f, 0}, 0.018f, 0.05f, 8, kDarkMetal);  // socket
    b.AddSphere({0, -0.66f, 0}, 0.035f, 10, 6, true, C(0xf0e6c0));
    b.AddCone({0, -0.64f, 0}, 0.03f, 0.018f, 0.02f, 8, C(0xf0e6c0), Rx(180));
    return b;
}

// ------------------------------------------------------------------ items (lying flat unless noted)

MeshBuilder BookItem() {
    MeshBuilder b;
    Block(b, {-0.075f, 0, -0.11f}, {0.075f, 0.004f, 0.11f}, C(0x5b1f1a));
    // The pages stop 5 mm short of the covers on the three open sides and meet the spine on the
    // fourth.
    Block(b, {-0.072f, 0.004f, -0.105f}, {0.07f, 0.036f, 0.105f}, C(0xcdc4a4));
    Block(b, {-0.075f, 0.036f, -0.11f}, {0.075f, 0.04f, 0.11f}, C(0x5b1f1a));
    Block(b, {-0.079f, 0, -0.11f}, {-0.072f, 0.04f, 0.11f}, C(0x3d1411));  // spine
    Block(b, {-0.03f, 0.04f, -0.03f}, {0.03f, 0.042f, 0.03f}, kBrass);     // the mark on the cover
    return b;
}

MeshBuilder KeyItem() {
    MeshBuilder b;
    const int n = 8;
    for (int i = 0; i < n; ++i) {  // the bow, a ring
        const float a = (static_cast<float>(i) + 0.5f) * 360.0f / n;
        const float ar = a * platform::kDeg2Rad;
        // The ring lies flat, with its angle measured from X towards Z. A rotation about Y turns
        // the other way, so -a is what sets each piece along the ring.
        b.AddBox({-0.03f + 0.012f * std::cos(ar), 0.002f, 0.012f * std::sin(ar)}, {0.005f, 0.004f, 0.011f},
                 kBrass, Ry(-a));
    }
    // The shaft starts at x = -0.018, which is the ring's centre at -0.03 plus its radius of
    // 0.012.
    Block(b, {-0.018f, 0, -0.0025f}, {0.04f, 0.004f, 0.0025f}, kBrass);
    Block(b, {0.028f, 0, 0.0025f}, {0.034f, 0.004f, 0.012f}, kBrass);  // bits
    Block(b, {0.036f, 0, 0.0025f}, {0.04f, 0.004f, 0.009f}, kBrass);
    return b;
}

MeshBuilder BatteryItem() {
    // Standing on its flat end.
    MeshBuilder b;
    // The three cylinders are stacked with touching ends at 0.036 and 0.05, and the tip ends at
    // 0.053.
    b.AddCylinder({0, 0.018f, 0}, 0.007f, 0.036f, 10, C(0x2f3a32));
    b.AddCylinder({0, 0.043f, 0}, 0.007f, 0.014f, 10, C(0xc2772c));
    b.AddCylinder({0, 0.0515f, 0}, 0.0025f, 0.003f, 6, kMetal);
    return b;
}

MeshBuilder FuseItem() {
    MeshBuilder b;
    b.AddCylinder({0, 0.005f, 0}, 0.005f, 0.022f, 8, C(0x8aa6ad), Rz(90));
    // The caps overlap the glass by 1 mm and are half a millimetre wider. Each centre is as high
    // as its own radius, so glass and caps all rest on y = 0.
    for (float x : {-0.013f, 0.013f})
        b.AddCylinder({x, 0.0055f, 0}, 0.0055f, 0.006f, 8, kMetal, Rz(90));
    return b;
}

MeshBuilder CardItem() {
    MeshBuilder b;
    Block(b, {-0.0425f, 0, -0.027f}, {0.0425f, 0.001f, 0.027f}, C(0xc9c6ba));
    // The dark strip and the gold patch rise 0.2 and 0.3 mm above the card, just enough to keep
    // them from sharing its top face.
    Block(b, {-0.0425f, 0.001f, 0.012f}, {0.0425f, 0.0012f, 0.02f}, C(0x24262a));
    Block(b, {-0.03f, 0.001f, -0.012f}, {-0.018f, 0.0013f, 0.0f}, C(0xc59b3c));
    return b;
}

MeshBuilder CrowbarItem() {
    MeshBuilder b;
    b.AddBox({0, 0.008f, 0}, {0.5f, 0.016f, 0.016f}, kRed);
    for (int i = 0; i < 4; ++i) {  // the hook curling up at +X
        // The hook is an arc of radius 0.04 around (0.25, 0.048). Angle 0 would be the end of the
        // bar itself, so the pieces begin at 40 degrees and go on to 160, each turned to follow
        // the curve.
        const float a = static_cast<float>(i + 1) * 40.0f;
        const float ar = a * platform::kDeg2Rad;
        b.AddBox({0.25f + 0.04f * std::sin(ar), 0.048f - 0.04f * std::cos(ar), 0}, {0.03f, 0.016f, 0.016f},
                 kRed, Rz(a));
    }
    b.AddBox({-0.265f, 0.016f, 0}, {0.05f, 0.012f, 0.02f}, kDarkMetal, Rz(-15));  // the flat claw
    return b;
}

MeshBuilder AxeItem() {
    // A fire axe lying on its side: the handle along X, the head at +X with its blade towards -Z.
    MeshBuilder b;
    const float zh = 0.06f;  // the handle's line, so the whole axe is centred on the origin
    // The handle ends at x = 0.28, inside the head, so the two are joined without a visible gap.
    b.AddCylinder({-0.03f, 0.018f, zh}, 0.016f, 0.62f, 6, kWood, Rz(90));
    b.AddCylinder({-0.29f, 0.018f, zh}, 0.019f, 0.12f, 6, C(0x2a1c14), Rz(90));  // the grip
    Block(b, {0.24f, 0.0f, zh - 0.035f}, {0.33f, 0.04f, zh + 0.05f}, kRed);      // eye and poll
    // The blade flares from the eye to a curved edge, a little thinner than the eye.
    const std::vector<Vec3> blade = {{0.25f, 0, zh - 0.035f}, {0.33f, 0, zh - 0.035f}, {0.36f, 0, -0.12f},
                                     {0.33f, 0, -0.145f},     {0.285f, 0, -0.155f},    {0.24f, 0, -0.15f},
                                     {0.205f, 0, -0.135f}};
    Slab(b, blade, 0.005f, 0.035f, kRed);
    // The sharpened edge, brighter steel, piece by piece along the curve.
    const Vec3 inner[] = {{0.36f, 0, -0.12f},
                          {0.33f, 0, -0.145f},
                          {0.285f, 0, -0.155f},
                          {0.24f, 0, -0.15f},
                          {0.205f, 0, -0.135f}};
    const Vec3 outer[] = {{0.368f, 0, -0.135f},
                          {0.336f, 0, -0.164f},
                          {0.285f, 0, -0.175f},
                          {0.236f, 0, -0.169f},
                          {0.196f, 0, -0.15f}};
    // Five points give four pieces, each a quad between the inner and the outer curve. At 16 mm
    // they are thinner than the 30 mm blade, which is thinner than the 40 mm eye, so the head
    // tapers in steps.
    for (int i = 0; i + 1 < 5; ++i)
        Slab(b, {inner[i], outer[i], outer[i + 1], inner[i + 1]}, 0.012f, 0.028f, kMetal);
    return b;
}

MeshBuilder FlashlightItem() {
    // Lying along Z, the lens towards +Z.
    MeshBuilder b;
    b.AddCylinder({0, 0.016f, -0.02f}, 0.015f, 0.14f, 10, kDarkMetal, Rx(90));
    // The head starts 5 mm inside the tube and the lens 1 mm inside the head, so no gap opens
    // between the parts.
    b.AddCone({0, 0.02f, 0.065f}, 0.016f, 0.024f, 0.04f, 10, kDarkMetal, Quat::Euler(90, 0, 0) * Rz(0));
    b.AddCylinder({0, 0.02f, 0.086f}, 0.022f, 0.004f, 10, C(0xe8e0b8), Rx(90));
    Block(b, {-0.004f, 0.029f, 0.0f}, {0.004f, 0.034f, 0.02f}, kBlack);  // switch
    return b;
}

MeshBuilder Toilet() {
    MeshBuilder b;
    // The foot narrows upwards and ends 1 cm inside the bowl; the seat lies on the bowl's upper
    // face at 0.39. The tank stands behind them, at +Z.
    b.AddCone({0, 0.15f, -0.05f}, 0.14f, 0.11f, 0.3f, 10, kPorcelain);     // foot
    b.AddCylinder({0, 0.34f, -0.1f}, 0.19f, 0.1f, 12, kPorcelain);         // bowl
    b.AddCylinder({0, 0.4f, -0.1f}, 0.2f, 0.02f, 12, C(0xb4ae9e));         // seat
    b.AddCylinder({0, 0.395f, -0.1f}, 0.14f, 0.015f, 12, C(0x3a3a30));     // water
    Block(b, {-0.2f, 0.3f, 0.12f}, {0.2f, 0.75f, 0.3f}, kPorcelain);       // tank
    Block(b, {-0.21f, 0.75f, 0.11f}, {0.21f, 0.78f, 0.31f}, C(0xb4ae9e));  // its lid
    Block(b, {0.12f, 0.66f, 0.1f}, {0.17f, 0.68f, 0.12f}, kMetal);         // flush lever
    b.AddCylinder({0, 0.6f, 0.26f}, 0.014f, 0.1f, 6, C(0x8a8a80));
    return b;
}

MeshBuilder Bathtub() {
    MeshBuilder b;
    // y0 is the height of the tub's underside, and the walls rise `h` from there, so the rim is at
    // 0.65.
    const float l = 1.7f, w = 0.75f, h = 0.55f, t = 0.06f, y0 = 0.1f;
    const Color enamel = C(0xbcb8aa), stained = C(0x8e8a72);
    Block(b, {-w / 2, y0, -l / 2}, {w / 2, y0 + 0.06f, l / 2}, enamel);
    Block(b, {-w / 2, y0, -l / 2}, {-w / 2 + t, y0 + h, l / 2}, enamel);
    Block(b, {w / 2 - t, y0, -l / 2}, {w / 2, y0 + h, l / 2}, enamel);
    // The end walls fit between the long sides, which already take the corners.
    Block(b, {-w / 2 + t, y0, -l / 2}, {w / 2 - t, y0 + h, -l / 2 + t}, enamel);
    Block(b, {-w / 2 + t, y0, l / 2 - t}, {w / 2 - t, y0 + h, l / 2}, enamel);
    Block(b, {-w / 2 + t, y0 + 0.06f, -l / 2 + t}, {w / 2 - t, y0 + 0.061f, l / 2 - t},
          stained);  // a ring of grime
    // The feet are balls of radius 0.06 resting on the floor. They reach 0.12, so their tops are
    // sunk 2 cm into the tub.
    for (float x : {-w / 2 + 0.08f, w / 2 - 0.08f})
        for (float z : {-l / 2 + 0.12f, l / 2 - 0.12f})
            b.AddSphere({x, 0.06f, z}, 0.06f, 6, 4, false, kBrass);
    // The pipe rises from the rim to 0.81, and the spout at its top reaches 7 cm past the inner
    // face of the end wall, over the tub.
    b.AddCylinder({0, y0 + h + 0.08f, l / 2 - 0.03f}, 0.012f, 0.16f, 6, kMetal);  // the tap
    b.AddBox({0, y0 + h + 0.16f, l / 2 - 0.08f}, {0.024f, 0.024f, 0.1f}, kMetal);
    return b;
}

MeshBuilder Ladder() {
    MeshBuilder b;
    for (float x : {-0.2f, 0.2f})
        Block(b, {x - 0.025f, 0, -0.03f}, {x + 0.025f, 2.0f, 0.03f}, kPaleWood);
    // Rungs run from 0.25 to 1.81. Their length is the distance between the middles of the rails,
    // so both ends are buried 2.5 cm.
    for (int i = 0; i < 7; ++i)
        b.AddCylinder({0, 0.25f + 0.26f * static_cast<float>(i), 0}, 0.015f, 0.4f, 6, kWood, Rz(90));
    return b;
}

}  // namespace

// Each name becomes the path of a file, so "cama" is written as meshes/cama.obj and renaming an
// entry moves its output. The names must differ, or two entries would claim one path. The locker
// is listed whole and as separate body and door, so that the door can be turned on its own.
void AddMeshes(Catalog& out) {
    AddMesh(out, "cama", Bed);
    AddMesh(out, "taquilla", Locker);
    AddMesh(out, "taquilla_cuerpo", LockerBodyOnly);
    AddMesh(out, "taquilla_puerta", LockerDoorOnly);
    AddMesh(out, "mesa", Table);
    AddMesh(out, "silla", Chair);
    AddMesh(out, "sofa", Sofa);
    AddMesh(out, "estanteria", Shelves);
    AddMesh(out, "armario", Wardrobe);
    AddMesh(out, "puerta", Door);
    AddMesh(out, "marco_puerta", DoorFrame);
    AddMesh(out, "televisor", Television);
    AddMesh(out, "microondas", Microwave);
    AddMesh(out, "caja_fuerte", Safe);
    AddMesh(out, "reloj_pared", WallClock);
    AddMesh(out, "reloj_pie", GrandfatherClock);
    AddMesh(out, "caja_fusibles", FuseBox);
    AddMesh(out, "lector_tarjetas", CardReader);
    AddMesh(out, "valvula", ValveWheel);
    AddMesh(out, "candado", Padlock);
    AddMesh(out, "tablones", Planks);
    AddMesh(out, "lampara", FloorLamp);
    AddMesh(out, "bombilla", HangingBulb);
    AddMesh(out, "libro", BookItem);
    AddMesh(out, "llave", KeyItem);
    AddMesh(out, "pila", BatteryItem);
    AddMesh(out, "fusible", FuseItem);
    AddMesh(out, "tarjeta", CardItem);
    AddMesh(out, "palanca", CrowbarItem);
    AddMesh(out, "hacha", AxeItem);
    AddMesh(out, "linterna", FlashlightItem);
    AddMesh(out, "inodoro", Toilet);
    AddMesh(out, "banera", Bathtub);
    AddMesh(out, "escalera_mano", Ladder);
}

}  // namespace assets
