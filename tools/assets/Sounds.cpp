// Effects: footsteps, doors, the monster, interaction, machines. Each is built from physical parts
// (a body that rings, friction, air) so it reads as a thing in a room, not a test tone.

#include "Sounds.h"

#include <algorithm>
#include <cmath>

#include "Voice.h"
#include "platform/audio/AudioClip.h"

namespace assets {

using namespace synth;

// Builds a fresh generator from the name on each call, so rendering the same sound twice gives the
// same samples and the order in which sounds are rendered does not matter. The name is therefore
// part of the sound: renaming one reseeds its noise, timings and pitches. The level and loop flag
// do not reach the recipe; they are applied afterwards in FinishSound.
std::vector<std::int16_t> Sound::Render() const {
    Rng rng(name);
    return FinishSound(make(rng), level, loop);
}

// Only records the recipe; no samples are made until Render calls it. The braces fill Sound in
// declaration order, so reordering its fields means changing this line too.
void AddSound(std::vector<Sound>& out, const std::string& name, Level level, bool loop,
              std::function<Buffer(Rng&)> make) {
    out.push_back({name, level, loop, std::move(make)});
}

// Effects are listed before music. Since each sound seeds its own generator from its name, this
// order affects where a sound sits in the list and not how it sounds.
std::vector<Sound> AllSounds() {
    std::vector<Sound> all;
    AddEffects(all);
    AddMusic(all);
    return all;
}

// Turns each sound into a catalog entry of an output path and a function that produces the encoded
// bytes. Nothing is rendered in this loop; the work waits until an entry's function is called.
void AddSounds(Catalog& out) {
    for (Sound& sound : AllSounds())
        out.push_back({"sounds/" + sound.name + ".ogg", [sound] {
                           // The lambda holds its own copy of the sound, because the vector
                           // returned by AllSounds is gone once the loop ends. The loop flag is
                           // used twice, by Render when finishing the samples and again by the
                           // encoder, so both have to come from the same Sound.
                           const platform::AudioClip clip =
                               platform::AudioClip::FromSamples(sound.name, 1, kRate, sound.Render());
                           return platform::EncodeOgg(clip, sound.loop, kVorbisQuality);
                       }});
}

namespace {

// ------------------------------------------------------------------ bodies

std::vector<Mode> WoodFloor(Rng& r) {
    // A mode is a frequency in Hz, a decay and a gain. The frequencies are drawn on each call, so
    // two knocks in one sound ring like two different spots on the floor. Braced lists evaluate
    // left to right, which fixes the order of the four draws.
    return {{r.Range(150, 200), 0.09f, 0.6f},
            {r.Range(380, 480), 0.06f, 0.4f},
            {r.Range(850, 1050), 0.035f, 0.25f},
            {r.Range(1900, 2400), 0.02f, 0.12f}};
}
// Fixed frequencies and no generator, so repeated knocks in one sound, such as a slam and the
// settling after it, ring as the same door. Calling it also leaves the random stream where it was.
std::vector<Mode> WoodDoor() {
    return {{140, 0.22f, 0.7f},
            {310, 0.15f, 0.55f},
            {680, 0.09f, 0.4f},
            {1400, 0.05f, 0.2f},
            {2600, 0.03f, 0.1f}};
}
// The resonances that Creak plays through for boards and wooden hinges. The gains fall steadily
// from 1.0 to 0.2 as the pitch climbs, which keeps the weight of the creak in its lowest mode.
std::vector<Mode> CreakyWood(Rng& r) {
    return {{r.Range(260, 320), 0.06f, 1.0f},
            {r.Range(540, 640), 0.05f, 0.7f},
            {r.Range(1100, 1300), 0.04f, 0.45f},
            {r.Range(2100, 2500), 0.02f, 0.2f}};
}
// The scale multiplies each frequency after it is drawn, and leaves decay and gain alone, so a
// smaller or larger part uses the same number of draws. With 0.8 the first mode moves from
// 1900-2300 Hz to 1520-1840 Hz.
std::vector<Mode> SmallMetal(Rng& r, float scale = 1.0f) {
    return {{r.Range(1900, 2300) * scale, 0.05f, 0.5f},
            {r.Range(3200, 3600) * scale, 0.03f, 0.35f},
            {r.Range(850, 1000) * scale, 0.06f, 0.25f},
            {r.Range(5000, 5600) * scale, 0.015f, 0.15f}};
}
// The decay factor stretches or shortens the ring without moving its pitch. At 0.6 the lowest
// mode's decay drops from 0.45 to 0.27, so a lighter hit dies sooner but is still the same sheet.
std::vector<Mode> SheetMetal(float decay = 1.0f) {
    return {{190, 0.45f * decay, 0.5f},  {415, 0.38f * decay, 0.45f}, {733, 0.3f * decay, 0.35f},
            {1212, 0.22f * decay, 0.3f}, {1871, 0.15f * decay, 0.2f}, {2650, 0.1f * decay, 0.12f}};
}
// Fixed like the wooden door, so the three bolts of the safe all ring alike.
std::vector<Mode> HeavyMetal() {
    return {{165, 0.35f, 0.6f}, {402, 0.25f, 0.45f}, {955, 0.15f, 0.3f}, {2080, 0.07f, 0.15f}};
}
// The decays are only 12 to 25 thousandths, far shorter than those of the wood floor's low modes,
// which makes this a dry click with hardly any ring.
std::vector<Mode> Plastic(Rng& r) {
    return {{r.Range(1800, 2200), 0.018f, 0.6f},
            {r.Range(3300, 3800), 0.012f, 0.35f},
            {r.Range(800, 950), 0.025f, 0.3f}};
}

// ------------------------------------------------------------------ footsteps

Buffer StepWood(Rng& r, int variant) {
    // A step is two contacts: the heel at about 2 ms and a weaker toe later. The heel gets the
    // thump and the full knock, the toe a knock of roughly half the gain and softer noise.
    Buffer b = Silence(0.3f);
    // The noise source gets its own seed from a single draw. However many noise samples are used
    // afterwards, the draws taken from r do not move.
    Noise n(r.Next());
    // Drawn once and kept, because the toe's knock and its scuff must land at the same instant, 50
    // to 85 ms into the step.
    const float toe = r.Range(0.05f, 0.085f);
    AddThump(b, 0.002f, r.Range(140, 170), r.Range(75, 95), 0.08f, 0.6f);
    AddKnock(b, 0.002f, WoodFloor(r), 1.0f, 0.6f, r.Next());
    AddNoise(b, n, 0.0f, 0.002f, 0.035f, 250, 2500, 0.3f);
    AddKnock(b, toe, WoodFloor(r), r.Range(0.35f, 0.55f), 0.4f, r.Next());
    AddNoise(b, n, toe, 0.002f, 0.03f, 400, 3000, 0.15f);
    // Variants are numbered from 1, so of the four wood steps 1 and 3 creak while 2 and 4 stay
    // plain.
    if (variant % 2 == 1) {  // the board gives a little
        const float f0 = r.Range(70, 110);
        // The pitch and level curves both end at 0.22, matching the length passed to Creak, and
        // the level starts and ends at zero so the creak has no hard edge. A starting rate of 80
        // would rise to 128.
        Buffer c = Creak(r, 0.22f, Curve{{0, f0}, {0.22f, f0 * 1.6f}},
                         Curve{{0, 0}, {0.06f, 0.5f}, {0.22f, 0}}, CreakyWood(r));
        Mix(b, c, 0.03f, 0.35f);
    }
    Reverb(b, 0.35f, 0.6f, 0.1f, 1.0f, 0.35f);
    return b;
}

// The variant number is ignored, but the parameter has to stay so the function fits the Floor
// table. Variants still differ, because the number is part of the sound's name and the name seeds
// r.
Buffer StepTile(Rng& r, int) {
    Buffer b = Silence(0.25f);
    Noise n(r.Next());
    const float toe = r.Range(0.045f, 0.08f);
    // Draws a new set of modes each time it is called, so heel and toe ring like two different
    // tiles. It captures r by reference, so those draws advance the same stream as the rest of the
    // step.
    auto tile = [&] {
        return std::vector<Mode>{{r.Range(1700, 2100), 0.03f, 0.5f},
                                 {r.Range(2900, 3400), 0.02f, 0.35f},
                                 {r.Range(600, 750), 0.04f, 0.3f},
                                 {r.Range(4200, 4800), 0.012f, 0.2f}};
    };
    AddThump(b, 0.001f, 150, 90, 0.05f, 0.35f);
    AddKnock(b, 0.0f, tile(), 1.0f, 1.2f, r.Next());
    AddNoise(b, n, 0.0f, 0.001f, 0.02f, 1500, 0, 0.4f);
    AddKnock(b, toe, tile(), r.Range(0.4f, 0.6f), 0.8f, r.Next());
    AddNoise(b, n, toe, 0.001f, 0.015f, 2000, 0, 0.2f);
    Reverb(b, 0.55f, 0.15f, 0.22f, 1.0f, 0.6f);  // hard walls
    return b;
}

// The one hard floor with no ringing modes: a thump, filtered noise and crackle carry the whole
// step, which is what keeps it duller than tile. The toe is again drawn once and shared by the
// scuff and the later grit.
Buffer StepConcrete(Rng& r, int) {
    Buffer b = Silence(0.3f);
    Noise n(r.Next());
    const float toe = r.Range(0.05f, 0.09f);
    AddThump(b, 0.002f, r.Range(120, 140), 70, 0.07f, 0.55f);
    AddNoise(b, n, 0.0f, 0.002f, 0.045f, 700, 3500, 0.6f);
    AddCrackle(b, r, 0.0f, r.Range(0.08f, 0.14f), 260, 2200, 0.35f, 0.002f);  // grit under the sole
    AddNoise(b, n, toe, 0.004f, 0.06f, 900, 4000, 0.3f);                      // the scuff
    AddCrackle(b, r, toe, 0.08f, 200, 2500, 0.25f, 0.002f);
    Reverb(b, 0.62f, 0.45f, 0.2f, 1.0f, 0.8f);
    return b;
}

// The only floor without a Reverb call, so the step stays dry, as it would outdoors. The low-pass
// runs after all the layers and rounds off the crackle and the noise together.
Buffer StepGrass(Rng& r, int) {
    Buffer b = Silence(0.35f);
    Noise n(r.Next());
    AddThump(b, 0.0f, 90, 55, 0.06f, 0.15f);
    AddNoise(b, n, 0.0f, 0.03f, 0.16f, 1800, 7000, 0.25f);
    AddCrackle(b, r, 0.0f, r.Range(0.16f, 0.24f), 700, 2500, 0.45f, 0.0015f);  // blades snapping
    AddCrackle(b, r, 0.02f, 0.1f, 150, 700, 0.35f, 0.004f);                    // damp earth
    LowPass(b, 5500);
    return b;
}

// Most of the level sits in a low thump and in noise between 60 and 550 Hz; the brushing layer is
// mixed at just 0.06. There is no knock, since nothing under a carpet should ring.
Buffer StepCarpet(Rng& r, int) {
    Buffer b = Silence(0.3f);
    Noise n(r.Next());
    AddThump(b, 0.002f, r.Range(95, 115), 60, 0.08f, 0.8f);
    AddNoise(b, n, 0.0f, 0.004f, 0.06f, 60, 550, 0.7f);
    AddNoise(b, n, 0.01f, 0.03f, 0.08f, 1200, 3500, 0.06f);  // fibres brushing
    AddThump(b, r.Range(0.06f, 0.09f), 90, 55, 0.06f, 0.35f);
    Reverb(b, 0.3f, 0.85f, 0.06f, 1.0f, 0.25f);
    return b;
}

Buffer StepWater(Rng& r, int) {
    Buffer b = Silence(0.6f);
    Noise n(r.Next());
    {  // the splash: a band of noise opening up
        // The band's centre climbs from 500 Hz to 2700 Hz in the first 80 ms and then holds,
        // because the min caps the ramp at 1. At 40 ms it stands at 1600 Hz. The filter carries
        // its state from sample to sample, so it must live outside the loop.
        Buffer s(Samples(0.35f));
        Svf f;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const float t = static_cast<float>(i) * kDt;
            const float hz = 500.0f + 2200.0f * std::min(1.0f, t / 0.08f);
            s[i] = f.Band(n.White(), hz, 0.9f) * Strike(t, 0.01f, 0.25f);
        }
        Mix(b, s, 0.0f, 0.6f);
    }
    AddThump(b, 0.0f, 110, 60, 0.09f, 0.4f);
    // The upper bound of Int is exclusive, so this gives 10 to 17 bubbles.
    const int bubbles = r.Int(10, 18);
    for (int i = 0; i < bubbles; ++i) {
        // Multiplying two draws crowds the bubbles towards the start of the splash. Two draws of
        // 0.5 give 0.085 s, where a single one would give 0.16 s; the latest possible start is
        // just under 0.31 s.
        const float at = 0.01f + 0.3f * r.Float() * r.Float();
        AddBubble(b, at, r.Range(500, 1700), r.Range(0.015f, 0.05f), r.Range(0.1f, 0.3f),
                  r.Range(0.3f, 1.2f));
    }
    AddCrackle(b, r, 0.05f, 0.35f, 120, 2500, 0.2f, 0.003f);  // drips falling back
    Reverb(b, 0.5f, 0.4f, 0.15f, 1.0f, 0.5f);
    return b;
}

// ------------------------------------------------------------------ doors, drawers, lockers

void AddLatch(Buffer& b, Rng& r, float at, float gain) {
    // Two small metal clicks 20 to 40 ms apart, the second lower in pitch and at 0.6 of the gain,
    // so a latch of gain 0.5 is answered at 0.3. Each click draws its own modes.
    AddKnock(b, at, SmallMetal(r), gain, 0.6f, r.Next());
    AddKnock(b, at + r.Range(0.02f, 0.04f), SmallMetal(r, 0.8f), gain * 0.6f, 0.4f, r.Next());
}

// The timeline runs from the handle at 0 and the bolt at 0.14 s to the creak from 0.22 to 1.52 s,
// with a slow movement of air from 0.25 to 1.65 s. All of it fits inside the 1.8 s buffer.
Buffer DoorOpen(Rng& r) {
    Buffer b = Silence(1.8f);
    Noise n(r.Next());
    AddLatch(b, r, 0.0f, 0.5f);
    AddLatch(b, r, 0.14f, 0.8f);
    // Curve times count from the start of the creak, not of the door sound. The last point of both
    // curves must match the 1.3 s length if one of them changes.
    Buffer creak =
        Creak(r, 1.3f, Curve{{0, 40}, {0.3f, 110}, {0.6f, 180}, {0.9f, 95}, {1.3f, 60}},
              Curve{{0, 0}, {0.15f, 0.6f}, {0.7f, 1.0f}, {1.1f, 0.4f}, {1.3f, 0}}, CreakyWood(r), 0.35f);
    Mix(b, creak, 0.22f, 0.55f);
    Buffer air(Samples(1.4f));
    Svf f;
    for (std::size_t i = 0; i < air.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // The three Swell times add up to the 1.4 s of the buffer. Lengthening the buffer without
        // them would only add silence.
        air[i] = f.Lp(n.Pink(), 400) * Swell(t, 0.5f, 0.2f, 0.7f);
    }
    Mix(b, air, 0.25f, 0.35f);
    Reverb(b, 0.55f, 0.5f, 0.22f, 1.0f, 0.8f);
    return b;
}

// The rush of air builds before the slam and overlaps it by 20 ms, so there is no gap between the
// moving door and the hit.
Buffer DoorClose(Rng& r) {
    Buffer b = Silence(1.4f);
    Noise n(r.Next());
    Buffer whoosh(Samples(0.3f));
    Svf f;
    for (std::size_t i = 0; i < whoosh.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // The band rises with time from 300 Hz to 1200 Hz, passing 750 Hz halfway, as if the door
        // were speeding up.
        whoosh[i] = f.Band(n.Pink(), 300 + 900 * t / 0.3f, 0.8f) * Swell(t, 0.25f, 0.0f, 0.05f);
    }
    Mix(b, whoosh, 0.0f, 0.4f);
    // All the impacts are placed relative to this time, so they move together when it changes. The
    // rush of air is not tied to it: its 0.3 s length has to be adjusted by hand.
    const float slam = 0.28f;
    AddThump(b, slam, 120, 50, 0.3f, 1.0f);
    AddKnock(b, slam, WoodDoor(), 1.2f, 1.0f, r.Next());
    AddNoise(b, n, slam, 0.001f, 0.08f, 100, 3000, 0.7f);
    AddLatch(b, r, slam + 0.01f, 0.7f);
    AddKnock(b, slam + 0.07f, WoodDoor(), 0.25f, 0.3f, r.Next());  // the door settling in its frame
    AddLatch(b, r, slam + 0.09f, 0.2f);
    Reverb(b, 0.65f, 0.5f, 0.3f, 1.0f, 1.2f);
    return b;
}

// Two layers make this creak: a long wooden one with a wandering rate, and a thin metal squeak
// laid over its second half.
Buffer DoorCreak(Rng& r) {
    Buffer b = Silence(2.6f);
    Buffer creak = Creak(
        r, 2.4f, Curve{{0, 30}, {0.4f, 90}, {0.8f, 64}, {1.2f, 170}, {1.6f, 260}, {2.0f, 120}, {2.4f, 45}},
        Curve{{0, 0}, {0.2f, 0.7f}, {1.0f, 0.5f}, {1.5f, 1.0f}, {2.1f, 0.6f}, {2.4f, 0}}, CreakyWood(r),
        0.4f);
    Mix(b, creak, 0.0f, 1.0f);
    std::vector<Mode> squeak = {{1850, 0.03f, 0.5f}, {3050, 0.02f, 0.3f}};
    Buffer high = Creak(r, 1.0f, Curve{{0, 240}, {0.5f, 380}, {1.0f, 300}},
                        Curve{{0, 0}, {0.4f, 0.4f}, {1.0f, 0}}, squeak, 0.2f);
    // Starting at 1.2 s puts the squeak's loudest point, 0.4 s in, at 1.6 s, exactly where the
    // wooden creak reaches its highest rate of 260. Moving either layer alone breaks that meeting
    // point.
    Mix(b, high, 1.2f, 0.45f);
    Reverb(b, 0.7f, 0.5f, 0.28f, 1.0f, 1.2f);
    return b;
}

// Two latch clicks for the handle, five pulls that weaken, and a last click as the handle is let
// go.
Buffer DoorLocked(Rng& r) {
    Buffer b = Silence(1.2f);
    Noise n(r.Next());
    AddLatch(b, r, 0.0f, 0.6f);
    AddLatch(b, r, 0.1f, 0.5f);
    float t = 0.2f;
    for (int i = 0; i < 5; ++i) {  // pulling against the bolt
        // The five pulls come out at gains of 1.0, 0.85, 0.7, 0.55 and 0.4. More than six pulls
        // would take this factor below zero.
        const float g = 1.0f - 0.15f * static_cast<float>(i);
        AddKnock(b, t, WoodDoor(), 0.6f * g, 0.8f, r.Next());
        // The bolt answers 4 ms after the wood, close enough to be heard as one blow with a rattle
        // in it.
        AddKnock(b, t + 0.004f, SmallMetal(r, 0.7f), 0.8f * g, 0.8f, r.Next());
        AddNoise(b, n, t, 0.001f, 0.03f, 200, 3000, 0.3f * g);
        // The gaps are random, so the time is accumulated instead of computed from the index.
        // After five of them it lies between 0.65 and 0.9 s, and the closing latch follows that,
        // still inside the 1.2 s buffer.
        t += r.Range(0.09f, 0.14f);
    }
    AddLatch(b, r, t + 0.05f, 0.4f);
    Reverb(b, 0.55f, 0.5f, 0.2f, 1.0f, 0.8f);
    return b;
}

// A drawer running on wood: band noise around hz with a light chatter on top. It comes back dry,
// and the caller adds the room over the whole drawer sound. Each envelope time is a fraction of
// the length, so short and long slides have the same shape.
Buffer Slide(Rng& r, float seconds, float hz) {
    Noise n(r.Next());
    Buffer s(Samples(seconds));
    Svf f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        s[i] = f.Band(n.White(), hz, 1.5f) * Swell(t, seconds * 0.2f, seconds * 0.5f, seconds * 0.3f);
    }
    Buffer chatter = Creak(r, seconds, Curve{{0, 160}, {seconds, 220}},
                           Curve{{0, 0}, {seconds * 0.3f, 0.5f}, {seconds, 0.2f}}, CreakyWood(r), 0.6f);
    Mix(s, chatter, 0.0f, 0.3f);
    return s;
}

// Loose things shifting inside a drawer: count small hits scattered over 80 ms after the given
// time, each with an even chance of being metal or plastic. A count of zero adds nothing.
void AddContents(Buffer& b, Rng& r, float at, int count) {
    for (int i = 0; i < count; ++i)
        AddKnock(b, at + r.Range(0.0f, 0.08f), r.Chance(0.5f) ? SmallMetal(r, 1.2f) : Plastic(r),
                 r.Range(0.1f, 0.25f), 0.3f, r.Next());
}

// The slide lasts 0.4 s, the drawer meets its stop at 0.42 s and the contents move from 0.43 s, so
// each event follows from the one before. Changing the slide's length means shifting the later
// times as well.
Buffer DrawerOpen(Rng& r) {
    Buffer b = Silence(0.8f);
    Mix(b, Slide(r, 0.4f, 700), 0.0f, 0.6f);
    AddKnock(b, 0.42f, WoodFloor(r), 0.6f, 0.5f, r.Next());
    AddContents(b, r, 0.43f, 4);
    Reverb(b, 0.4f, 0.6f, 0.15f, 1.0f, 0.5f);
    return b;
}

Buffer DrawerClose(Rng& r) {
    Buffer b = Silence(0.7f);
    Mix(b, Slide(r, 0.25f, 800), 0.0f, 0.6f);
    // The seed is whatever the stream yields after Slide has taken its draws. Moving this line
    // above the slide would change the noise, the slide and the hits that follow.
    Noise n(r.Next());
    AddKnock(b, 0.26f, WoodFloor(r), 1.0f, 0.8f, r.Next());
    AddThump(b, 0.26f, 130, 70, 0.08f, 0.5f);
    AddNoise(b, n, 0.26f, 0.001f, 0.03f, 300, 3000, 0.3f);
    AddContents(b, r, 0.27f, 5);
    Reverb(b, 0.4f, 0.6f, 0.15f, 1.0f, 0.5f);
    return b;
}

// Excites the sheet with 20 ms of white noise fading out in a straight line, then lets its modes
// ring. The decay scales both the length of the ring buffer and the modes: at 0.6 they are 0.96 s
// long and 0.6 of their usual decay.
void AddSheetRing(Buffer& b, Rng& r, float at, float gain, float decay) {
    Noise n(r.Next());
    Buffer hit(Samples(0.02f));
    for (std::size_t i = 0; i < hit.size(); ++i)
        hit[i] = n.White() * (1.0f - static_cast<float>(i) / hit.size());
    // The buffer is mostly silence on purpose. The body is run over all of it, and the silent part
    // after the hit is where the ring is heard dying away.
    Buffer ring = Silence(1.6f * decay);
    Mix(ring, hit, 0.0f);
    // One body serves the whole pass because its resonance is carried over between samples; each
    // call to this function starts with a body at rest.
    Body body(SheetMetal(decay));
    for (float& s : ring)
        s = body.Process(s);
    Mix(b, ring, at, gain);
}

// Latch and panel ring first, then the hinge squeaks from 0.15 to 0.70 s. The second, weaker ring
// begins at 0.7 s, just as the squeak ends, like a door reaching the end of its swing.
Buffer LockerOpen(Rng& r) {
    Buffer b = Silence(1.2f);
    AddLatch(b, r, 0.0f, 0.9f);
    AddSheetRing(b, r, 0.02f, 0.25f, 0.6f);
    std::vector<Mode> hinge = {{1350, 0.02f, 0.6f}, {2650, 0.015f, 0.4f}, {3900, 0.01f, 0.2f}};
    Buffer squeak = Creak(r, 0.55f, Curve{{0, 250}, {0.25f, 420}, {0.55f, 330}},
                          Curve{{0, 0}, {0.1f, 0.6f}, {0.4f, 0.8f}, {0.55f, 0}}, hinge, 0.15f);
    Mix(b, squeak, 0.15f, 0.45f);
    AddSheetRing(b, r, 0.7f, 0.1f, 0.4f);
    Reverb(b, 0.6f, 0.35f, 0.22f, 1.0f, 0.8f);
    return b;
}

// Everything strikes at once or within a few milliseconds, so it is heard as one slam; the weaker
// ring 90 ms later is the panel bouncing.
Buffer LockerClose(Rng& r) {
    Buffer b = Silence(1.4f);
    Noise n(r.Next());
    AddSheetRing(b, r, 0.0f, 1.0f, 1.0f);
    AddThump(b, 0.0f, 140, 70, 0.12f, 0.5f);
    AddLatch(b, r, 0.005f, 1.0f);
    AddNoise(b, n, 0.0f, 0.001f, 0.04f, 800, 6000, 0.4f);
    AddSheetRing(b, r, 0.09f, 0.2f, 0.5f);  // rattle back
    Reverb(b, 0.65f, 0.35f, 0.28f, 1.0f, 1.0f);
    return b;
}

// ------------------------------------------------------------------ the monster

Buffer MonsterBreath(Rng& r, int variant) {
    // Variants 1 to 3 centre the voice on 48, 54 and 60 Hz, each shifted by up to 3 Hz. With steps
    // of 6 Hz, the random shift cannot make a later variant deeper than an earlier one.
    const float base = 42.0f + 6.0f * static_cast<float>(variant) + r.Range(-3, 3);
    const float in = r.Range(0.7f, 0.95f), gap = r.Range(0.1f, 0.2f), out = r.Range(0.9f, 1.1f);
    // The exhale starts at in + gap and lasts out, which leaves 0.3 s at the end for the bubbles
    // and other tails.
    const float total = in + gap + out + 0.3f;
    VoiceShape inhale;
    inhale.seconds = in;
    inhale.pitch = Curve{{0, base * 1.1f}, {in, base * 1.3f}};
    // Voice peaks at 0.25 while breath reaches 1.0, so the inhale is mostly air. All the points
    // are fractions of the drawn length and keep their shape whether it lasts 0.7 or 0.95 s.
    inhale.level = Curve{{0, 0}, {in * 0.6f, 0.25f}, {in, 0}};
    inhale.breath = Curve{{0, 0}, {in * 0.3f, 0.7f}, {in * 0.85f, 1.0f}, {in, 0}};
    inhale.morph = Curve{{0, 0}, {in, 1}};
    inhale.from = Vowel::O;
    inhale.to = Vowel::E;
    inhale.formantShift = 0.62f;
    inhale.voices = 2;
    inhale.rough = 0.7f;
    inhale.roughHz = 19.0f;
    inhale.jitter = 0.08f;
    // Copying keeps the formant shift, the jitter and the morph curve, so both halves come from
    // the same throat. What differs is set below; a change to the inhale above carries over to any
    // field not set here.
    VoiceShape exhale = inhale;
    exhale.seconds = out;
    exhale.pitch = Curve{{0, base}, {out, base * 0.8f}};
    exhale.level = Curve{{0, 0}, {0.12f, 0.9f}, {out * 0.6f, 0.6f}, {out, 0}};
    exhale.breath = Curve{{0, 0}, {0.08f, 1.0f}, {out * 0.7f, 0.6f}, {out, 0}};
    exhale.from = Vowel::A;
    exhale.to = Vowel::U;
    exhale.voices = 3;
    exhale.subOctave = 0.4f;
    exhale.rough = 0.85f;
    exhale.roughHz = 24.0f + 3.0f * static_cast<float>(variant);
    Buffer b = Silence(total);
    Mix(b, Voice(r, inhale), 0.0f, 0.8f);
    Mix(b, Voice(r, exhale), in + gap, 1.0f);
    // Distortion is applied before the wet sounds are added, so it roughens the voice and leaves
    // crackle and bubbles clear. The low-pass further down comes after both and covers the whole
    // mix.
    Drive(b, 2.5f);
    // Wet: saliva crackle and a gurgle in the throat.
    AddCrackle(b, r, 0.1f, in, 25, 1800, 0.25f, 0.003f);
    AddCrackle(b, r, in + gap, out * 0.8f, 45, 1500, 0.35f, 0.003f);
    // Gives 5 to 9 bubbles, each starting in the first 60% of the exhale, while there is still air
    // moving.
    const int gurgles = r.Int(5, 10);
    for (int i = 0; i < gurgles; ++i)
        AddBubble(b, in + gap + r.Range(0.0f, out * 0.6f), r.Range(180, 420), r.Range(0.03f, 0.07f), 0.12f,
                  r.Range(0.2f, 0.5f));
    LowPass(b, 4500);
    Reverb(b, 0.5f, 0.6f, 0.16f, 1.0f, 0.6f);
    return b;
}

// The unused number is needed to match the way it is called for its variants; the two steps differ
// because their names seed r differently.
Buffer MonsterStep(Rng& r, int) {
    Buffer b = Silence(1.2f);
    Noise n(r.Next());
    AddThump(b, 0.0f, r.Range(75, 90), 36, 0.45f, 1.0f);
    AddNoise(b, n, 0.0f, 0.002f, 0.14f, 30, 420, 0.9f);
    AddKnock(b, 0.002f,
             {{r.Range(90, 105), 0.28f, 0.5f}, {r.Range(200, 230), 0.16f, 0.4f}, {480, 0.08f, 0.3f}}, 0.8f,
             0.6f, r.Next());
    AddCrackle(b, r, 0.01f, 0.15f, 120, 1200, 0.2f, 0.003f);  // the floor giving
    Buffer drag(Samples(0.45f));                              // claws scraping as the foot lifts
    Svf f;
    for (std::size_t i = 0; i < drag.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // The sine is in radians, so over 0.45 s it covers about 4 of them: the scrape rises from
        // 900 to 1400 Hz near 0.17 s, then falls to about 500 Hz. The band never drops below 400
        // Hz.
        drag[i] = f.Band(n.White(), 900 + 500 * std::sin(t * 9.0f), 3.0f) * Swell(t, 0.1f, 0.15f, 0.2f);
    }
    Mix(b, drag, r.Range(0.25f, 0.4f), 0.12f);
    Drive(b, 1.8f);
    Reverb(b, 0.75f, 0.55f, 0.3f, 1.0f, 1.5f);
    return b;
}

// Two voices form the scream: a shriek between 230 and 520 Hz, and beneath it a copy pitched at 60
// to 110 Hz with different vowels and a rougher edge.
Buffer MonsterScream(Rng& r) {
    VoiceShape s;
    s.seconds = 1.9f;
    s.pitch = Curve{{0, 240}, {0.25f, 520}, {0.9f, 470}, {1.4f, 400}, {1.9f, 230}};
    s.level = Curve{{0, 0}, {0.08f, 1}, {1.3f, 0.85f}, {1.9f, 0}};
    s.breath = Curve{{0, 0.3f}, {0.1f, 0.6f}, {1.6f, 0.4f}, {1.9f, 0}};
    s.morph = Curve{{0, 0}, {0.4f, 0.3f}, {1.9f, 1}};
    s.from = Vowel::A;
    s.to = Vowel::E;
    s.formantShift = 1.05f;
    s.voices = 5;
    s.detune = 0.05f;
    s.jitter = 0.05f;
    s.vibratoHz = 7.0f;
    s.vibrato = 0.035f;
    s.rough = 0.4f;
    s.roughHz = 37.0f;
    Buffer b = Voice(r, s);
    // The copy keeps the length, the level curve and the five voices, so both swell and fade
    // together. It has to be made after those fields are set.
    VoiceShape low = s;  // a throat under the shriek
    low.pitch = Curve{{0, 70}, {0.3f, 110}, {1.9f, 60}};
    low.from = Vowel::O;
    low.to = Vowel::A;
    low.formantShift = 0.7f;
    low.rough = 0.8f;
    low.roughHz = 23.0f;
    low.breath = Curve{{0, 0}};
    Mix(b, Voice(r, low), 0.0f, 0.7f);
    // Both voices pass through the distortion together, so they grind against each other instead
    // of sounding like two layers. The high-pass follows, and takes out the deepest rumble of the
    // low voice and of the distortion.
    Drive(b, 3.5f);
    HighPass(b, 90);
    Reverb(b, 0.78f, 0.4f, 0.35f, 1.0f, 1.8f);
    return b;
}

// A single very low voice with strong roughness and a sub-octave. The low-pass comes after the
// distortion because the distortion creates new high overtones; filtering first would leave those
// in.
Buffer MonsterRoar(Rng& r) {
    VoiceShape s;
    s.seconds = 2.6f;
    s.pitch = Curve{{0, 65}, {0.35f, 95}, {1.5f, 88}, {2.6f, 55}};
    s.level = Curve{{0, 0}, {0.25f, 1}, {1.8f, 0.8f}, {2.6f, 0}};
    s.breath = Curve{{0, 0.2f}, {0.3f, 0.8f}, {2.0f, 0.6f}, {2.6f, 0}};
    s.morph = Curve{{0, 0}, {0.6f, 1}, {2.6f, 0.3f}};
    s.from = Vowel::O;
    s.to = Vowel::A;
    s.formantShift = 0.58f;
    s.voices = 4;
    s.detune = 0.04f;
    s.jitter = 0.09f;
    s.rough = 0.9f;
    s.roughHz = 27.0f;
    s.subOctave = 0.6f;
    Buffer b = Voice(r, s);
    Drive(b, 4.0f);
    LowPass(b, 3500);
    Reverb(b, 0.85f, 0.5f, 0.35f, 1.0f, 2.0f);
    return b;
}

// Every layer but the crunch, which comes 5 ms later, begins at zero. The two thumps share that
// start: one falls from 140 to 38 Hz, while the quieter one stays near 50 Hz and lasts longer.
Buffer CaptureHit(Rng& r) {
    Buffer b = Silence(1.8f);
    Noise n(r.Next());
    AddThump(b, 0.0f, 140, 38, 0.7f, 1.2f);
    AddThump(b, 0.0f, 60, 42, 1.2f, 0.5f);
    AddNoise(b, n, 0.0f, 0.001f, 0.16f, 60, 5000, 1.0f);
    AddCrackle(b, r, 0.005f, 0.12f, 1500, 600, 0.7f, 0.003f);  // crunch
    AddKnock(b, 0.0f, HeavyMetal(), 0.3f, 1.0f, r.Next());
    Drive(b, 5.0f);
    Reverb(b, 0.82f, 0.5f, 0.35f, 1.0f, 1.8f);
    return b;
}

Buffer Screamer(Rng& r) {
    const float len = 1.9f;
    Buffer b = Silence(len);
    Noise n(r.Next());
    // A cluster of shrieks a semitone and a tritone apart, shaking fast.
    const float roots[] = {700.0f, 742.0f, 990.0f, 1480.0f, 1046.0f};
    // The shape is declared inside the loop, so each root begins from the defaults and draws its
    // own vibrato and roughness rates. That keeps the five shrieks from shaking in step.
    for (float root : roots) {
        VoiceShape s;
        s.seconds = len;
        // All pitch points are multiples of the root, so every voice slides up, overshoots by 5%
        // and sinks in parallel, and the intervals of the cluster hold throughout.
        s.pitch = Curve{{0, root * 0.8f}, {0.12f, root * 1.05f}, {1.2f, root}, {len, root * 0.7f}};
        s.level = Curve{{0, 0}, {0.02f, 1}, {1.3f, 0.9f}, {len, 0}};
        s.breath = Curve{{0, 0.5f}, {len, 0.2f}};
        s.from = Vowel::A;
        s.to = Vowel::I;
        s.morph = Curve{{0, 0}, {len, 0.6f}};
        s.formantShift = 1.45f;
        s.voices = 3;
        s.detune = 0.06f;
        s.jitter = 0.06f;
        s.vibratoHz = r.Range(10.0f, 13.0f);
        s.vibrato = 0.045f;
        s.rough = 0.5f;
        s.roughHz = r.Range(40.0f, 60.0f);
        Mix(b, Voice(r, s), 0.0f, 0.5f);
    }
    Buffer screech(Samples(len));  // FM metal scrape on top
    Osc car, mod;
    for (std::size_t i = 0; i < screech.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // The modulator swings between -6 and 6, and the two terms below add up to 437 Hz per
        // unit. The carrier is therefore thrown up to 2622 Hz to either side of 1850 Hz, 233 times
        // a second, which is where the harsh metal edge comes from.
        const float m = mod.Sine(233.0f) * 6.0f;
        screech[i] = car.Sine(1850.0f + 1850.0f * 0.02f * m + 400.0f * m) * Swell(t, 0.01f, 1.1f, 0.7f);
    }
    Mix(b, screech, 0.0f, 0.35f);
    AddNoise(b, n, 0.0f, 0.001f, 0.5f, 1500, 0, 0.5f);
    AddThump(b, 0.0f, 160, 45, 0.5f, 1.0f);
    Drive(b, 6.0f);
    Reverb(b, 0.7f, 0.3f, 0.25f, 1.0f, 1.2f);
    return b;
}

// The bone snap and crack are at time zero, and the wet part follows from 20 ms on, so the hard
// attack is not buried under the squelch.
Buffer Bite(Rng& r) {
    Buffer b = Silence(1.0f);
    Noise n(r.Next());
    AddNoise(b, n, 0.0f, 0.0005f, 0.012f, 1500, 0, 1.0f);  // the snap of bone
    AddKnock(b, 0.0f, {{1800, 0.02f, 0.6f}, {2700, 0.015f, 0.4f}, {950, 0.03f, 0.3f}}, 1.0f, 1.0f, r.Next());
    AddThump(b, 0.0f, 100, 50, 0.15f, 0.7f);
    AddCrackle(b, r, 0.02f, 0.35f, 900, 900, 0.8f, 0.003f);
    AddCrackle(b, r, 0.05f, 0.5f, 300, 2500, 0.3f, 0.002f);
    Buffer squelch(Samples(0.55f));
    Svf f;
    for (std::size_t i = 0; i < squelch.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // The 55 is in radians per second, close to 9 wobbles a second, and the gain moves between
        // 0.2 and 1.0 without reaching silence.
        const float wobble = 0.6f + 0.4f * std::sin(t * 55.0f);
        // The band falls exponentially towards 250 Hz: it starts at 1550 Hz and has come down to
        // about 500 Hz by the end of the 0.55 s.
        squelch[i] = f.Band(n.White(), 1300.0f * std::exp(-t * 3.0f) + 250.0f, 4.0f) *
                     Swell(t, 0.04f, 0.2f, 0.3f) * wobble;
    }
    Mix(b, squelch, 0.08f, 0.8f);
    for (int i = 0; i < 5; ++i)
        AddBubble(b, r.Range(0.1f, 0.5f), r.Range(250, 600), r.Range(0.02f, 0.05f), 0.2f,
                  r.Range(0.3f, 0.8f));
    Drive(b, 2.0f);
    Reverb(b, 0.4f, 0.6f, 0.15f, 1.0f, 0.6f);
    return b;
}

// ------------------------------------------------------------------ loops

// Noise that repeats every `loop` samples without a seam: the end crossfades into the start.
template <class Next>
Buffer LoopedNoise(std::size_t loop, std::size_t fade, Next next) {
    // Calls next once per sample, in order, for loop + fade samples. The extra ones are what would
    // naturally have followed the end of the loop. The fade must not be longer than the loop, or
    // the blend below would write past the output.
    Buffer raw(loop + fade);
    for (float& s : raw)
        s = next();
    Buffer out(raw.begin(), raw.begin() + static_cast<long>(loop));
    // The first output samples are almost entirely raw[loop] onwards, which continue straight from
    // the last output sample, so the jump back to the start is smooth. The overrun then fades out
    // as the real start fades in.
    for (std::size_t i = 0; i < fade; ++i) {
        // Sine and cosine weights have squares that add up to 1, which keeps the loudness of
        // uncorrelated noise steady through the blend; straight-line weights would dip in the
        // middle. With a fade of 4, the first weights are about 0.20 and 0.98.
        const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade) * (kTau / 4.0f);
        out[i] = raw[i] * std::sin(u) + raw[loop + i] * std::cos(u);
    }
    return out;
}

// The noise is made to loop first, then the tones are added. They need no crossfade because they
// fit whole cycles into the two seconds: 120 for the hum and 15750 for the whine.
Buffer Static(Rng& r) {
    const std::size_t loop = Samples(2.0f);
    Noise n(r.Next());
    Svf tone;
    float flicker = 1.0f;
    std::size_t count = 0;
    Buffer b = LoopedNoise(loop, Samples(0.15f), [&] {
        // Picks a new brightness every 400 samples, starting with the very first call because the
        // count is tested before it is increased. The callback changes these locals by reference,
        // so its calls must stay in sample order.
        if (count++ % 400 == 0) flicker = r.Range(0.55f, 1.0f);
        return tone.Lp(n.White(), 6500) * flicker;
    });
    Osc hum, whine;
    for (std::size_t i = 0; i < loop; ++i) {
        b[i] += 0.08f * hum.Square(60.0f, 0.3f);  // 120 whole cycles in the loop
        b[i] += 0.02f * whine.Sine(7875.0f);
    }
    AddCrackle(b, r, 0.0f, 2.0f, 30, 1000, 0.6f, 0.002f);
    LowPass(b, 7500);
    FoldLoop(b, loop);
    return b;
}

Buffer Ticking(Rng& r) {
    Buffer b = Silence(2.0f);
    const std::vector<Mode> tic = {
        {2600, 0.02f, 0.6f}, {4100, 0.012f, 0.35f}, {1250, 0.03f, 0.3f}, {190, 0.09f, 0.15f}};
    const std::vector<Mode> tac = {
        {1950, 0.025f, 0.6f}, {3300, 0.015f, 0.3f}, {900, 0.04f, 0.35f}, {180, 0.1f, 0.18f}};
    // Off the loop's first sample, so the seam falls in the quiet between strokes.
    AddKnock(b, 0.25f, tic, 1.0f, 0.8f, r.Next());
    AddKnock(b, 0.262f, tic, 0.25f, 0.3f, r.Next());  // the escapement's double strike
    // Exactly one second after the first stroke. With a loop of two seconds the next one falls at
    // 2.25 s, so the beat stays even across the seam. The lower modes set this stroke apart from
    // the other.
    AddKnock(b, 1.25f, tac, 0.9f, 0.8f, r.Next());
    AddKnock(b, 1.263f, tac, 0.2f, 0.3f, r.Next());
    Reverb(b, 0.45f, 0.5f, 0.12f, 1.0f, 1.0f);
    FoldLoop(b, Samples(2.0f));
    return b;
}

Buffer Draining(Rng& r) {
    const float len = 4.0f;
    const std::size_t loop = Samples(len);
    Noise n(r.Next());
    Svf band;
    std::size_t i = 0;
    Buffer b = LoopedNoise(loop, Samples(0.4f), [&] {
        // The counter keeps running through the fade, up to 4.4 s. The slow sine does not fit
        // whole cycles into the loop, so its band, moving between 240 and 400 Hz, would jump at
        // the seam without the crossfade.
        const float t = static_cast<float>(i++) * kDt;
        return band.Band(n.Brown(), 320.0f + 80.0f * std::sin(t * 2.1f), 1.2f) * 0.6f;
    });
    // Unlike in the water step, the times are a single plain draw, so the bubbles are spread
    // evenly and no part of the loop stands out.
    for (int k = 0; k < 90; ++k) {
        const float at = r.Float() * len;
        AddBubble(b, at, r.Range(260, 950), r.Range(0.02f, 0.08f), r.Range(0.05f, 0.2f), r.Range(0.3f, 1.3f));
    }
    // Groups of three low bubbles, 30 ms apart, at irregular intervals: five to nine groups in the
    // four seconds. The step is always positive, which is what ends the loop.
    for (float glug = 0.2f; glug < len; glug += r.Range(0.45f, 0.8f)) {  // the drain swallowing
        for (int k = 0; k < 3; ++k)
            AddBubble(b, glug + 0.03f * static_cast<float>(k), r.Range(140, 240), r.Range(0.05f, 0.09f),
                      0.35f, r.Range(0.15f, 0.35f));
    }
    Echo(b, 0.019f, 0.45f, 0.3f, 2500);  // down the pipe
    Reverb(b, 0.6f, 0.4f, 0.2f, 1.0f, 1.0f);
    // Folding comes after echo and reverb, so that their effect is part of what gets looped.
    FoldLoop(b, loop);
    return b;
}

Buffer Hum(Rng& r) {
    const float len = 2.0f;
    const std::size_t loop = Samples(len);
    Noise n(r.Next());
    Svf hiss;
    Buffer b = LoopedNoise(loop, Samples(0.2f), [&] { return hiss.Band(n.White(), 3000, 0.7f) * 0.03f; });
    Osc h100, h200, h300, buzz, am;
    for (std::size_t i = 0; i < loop; ++i) {
        // Mains hum: every partial and the slow swell fit whole cycles into the loop.
        const float swell = 0.85f + 0.15f * am.Sine(1.0f);
        // The tanh flattens the 50 Hz saw and gives it a hard-edged buzz, mixed at 0.18 under the
        // cleaner partials. The swell scales all four together, between 0.7 and 1.0.
        const float x = 0.5f * h100.Sine(100.0f) + 0.25f * h200.Sine(200.0f) + 0.12f * h300.Sine(300.0f) +
                        0.18f * std::tanh(3.0f * buzz.Saw(50.0f));
        b[i] += x * swell;
    }
    // The looped noise is exactly one loop long. The silence added here gives the low-pass
    // somewhere to ring out past the end before the buffer is folded back to the loop.
    b.resize(loop + Samples(0.3f), 0.0f);
    LowPass(b, 2500);
    FoldLoop(b, loop);
    return b;
}

// Two breaths, 1.8 s apart, in a loop of 3.6 s, so the first breath of the next pass arrives on
// the same beat. Each shifts by up to 50 ms, and the last exhale ends by 3.35 s at the latest,
// leaving a quiet seam.
Buffer PlayerBreath(Rng& r) {
    const float len = 3.6f;
    Buffer b = Silence(len + 0.5f);
    for (int k = 0; k < 2; ++k) {
        const float at = 1.8f * static_cast<float>(k) + r.Range(0.0f, 0.05f);
        VoiceShape in;
        in.seconds = 0.6f;
        in.voices = 0;
        in.breath = Curve{{0, 0}, {0.25f, 0.8f}, {0.5f, 1.0f}, {0.6f, 0}};
        in.from = Vowel::E;
        in.to = Vowel::I;
        in.morph = Curve{{0, 0}, {0.6f, 1}};
        in.formantShift = 1.1f;
        // The copy brings voices = 0 with it, as the inhale is pure breath. The exhale has to set
        // voices back to 1, along with a pitch and a level, or its trace of voice would be
        // missing.
        VoiceShape out = in;
        out.seconds = 0.8f;
        out.breath = Curve{{0, 0}, {0.06f, 1.0f}, {0.5f, 0.5f}, {0.8f, 0}};
        out.from = Vowel::A;
        out.to = Vowel::U;
        out.voices = 1;
        out.pitch = Curve{{0, 190}, {0.8f, 150}};
        out.level = Curve{{0, 0}, {0.05f, 0.05f}, {0.4f, 0.02f}, {0.8f, 0}};  // a trace of voice: fear
        Buffer inhale = Voice(r, in);
        Buffer exhale = Voice(r, out);
        // A 7 Hz tremble between 0.6 and 1.0 of the level, about four shakes in the 0.6 s. It is
        // put on the inhale alone; the exhale stays even.
        Osc shiver;
        for (std::size_t i = 0; i < inhale.size(); ++i)
            inhale[i] *= 0.8f + 0.2f * shiver.Sine(7.0f);
        Mix(b, inhale, at, 0.7f);
        Mix(b, exhale, at + 0.7f, 1.0f);
    }
    Reverb(b, 0.3f, 0.7f, 0.08f, 1.0f, 0.5f);
    FoldLoop(b, Samples(len));
    return b;
}

// ------------------------------------------------------------------ devices and interaction

Buffer Beep(float hz, float seconds, float pulse = 0.0f) {
    // A square wave with a sine an octave above, softened by a low-pass. Short fades at both ends
    // avoid clicks, with the last one finishing 2 ms before the buffer does.
    Buffer b(Samples(seconds));
    Osc o, o2;
    Svf f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // With a pulse the tone is on for that long and off for as long again: at 0.1, a time of
        // 0.25 s wraps to 0.05 and is on. Testing for zero first matters, since fmod by zero gives
        // NaN, the comparison would fail and the whole beep would be silent.
        const float gate = pulse > 0 ? (std::fmod(t, pulse * 2) < pulse ? 1.0f : 0.0f) : 1.0f;
        b[i] = f.Lp(0.7f * o.Square(hz) + 0.3f * o2.Sine(hz * 2.0f), 4500) *
               Swell(t, 0.004f, seconds - 0.02f, 0.014f) * gate;
    }
    return b;
}

// The generator is there only to fit the Simple table. No beep draws from it, so these sounds are
// the same whatever their names are.
Buffer BeepPlain(Rng&) {
    Buffer b = Beep(1046.5f, 0.16f);
    Reverb(b, 0.3f, 0.5f, 0.08f, 1.0f, 0.2f);
    return b;
}

Buffer BeepError(Rng&) {
    Buffer b = Silence(0.5f);
    for (int k = 0; k < 2; ++k) {
        // The two tones lie 13.1 Hz apart, which is heard as a fast, unpleasant beating. The pair
        // is built once per beep and played at 0 and 0.17 s, leaving a gap of 40 ms.
        Buffer low = Beep(220.0f, 0.13f);
        Mix(low, Beep(233.1f, 0.13f), 0.0f, 0.8f);  // a semitone rub: wrong
        Mix(b, low, 0.17f * static_cast<float>(k), 0.6f);
    }
    Reverb(b, 0.3f, 0.5f, 0.08f, 1.0f, 0.2f);
    return b;
}

Buffer BeepOk(Rng&) {
    Buffer b = Silence(0.4f);
    Mix(b, Beep(987.8f, 0.09f), 0.0f, 0.6f);
    // The higher note starts 10 ms after the first one ends. The rise in pitch is what tells this
    // beep from the error one, which repeats the same low pair.
    Mix(b, Beep(1318.5f, 0.14f), 0.1f, 0.6f);
    Reverb(b, 0.3f, 0.5f, 0.08f, 1.0f, 0.2f);
    return b;
}

Buffer MicrowaveBeep(Rng&) {
    Buffer b = Silence(1.3f);
    for (int k = 0; k < 3; ++k)
        Mix(b, Beep(1975.5f, 0.2f), 0.38f * static_cast<float>(k), 0.5f);
    Reverb(b, 0.4f, 0.5f, 0.12f, 1.0f, 0.3f);
    return b;
}

// Builds 20 modes from 10 partials, each scaled from the base pitch and decay. The three arrays
// are read side by side and the loop count is written out, so adding a partial means extending all
// of them and the count.
std::vector<Mode> BellModes(float hz, float decay) {
    const float ratios[] = {0.5f, 1.0f, 1.19f, 1.5f, 2.0f, 2.52f, 2.66f, 3.0f, 4.07f, 5.4f};
    const float decays[] = {1.0f, 0.9f, 0.65f, 0.55f, 0.45f, 0.32f, 0.3f, 0.22f, 0.15f, 0.1f};
    const float gains[] = {0.45f, 0.8f, 0.5f, 0.3f, 0.55f, 0.25f, 0.18f, 0.15f, 0.12f, 0.08f};
    std::vector<Mode> m;
    for (int i = 0; i < 10; ++i) {
        m.push_back({hz * ratios[i], decay * decays[i], gains[i]});
        // A second copy 0.3% sharper and weaker makes each partial pulse slowly. At 523.25 Hz the
        // two are about 1.6 Hz apart, so the bell swells roughly three times in two seconds.
        m.push_back(
            {hz * ratios[i] * 1.003f, decay * decays[i], gains[i] * 0.6f});  // the beat of an old bell
    }
    return m;
}

// The 3.2 passed as decay belongs to the lowest partial, an octave under the base pitch; the
// higher ones die sooner, down to a tenth of that.
Buffer Chime(Rng& r) {
    Buffer b = Silence(4.5f);
    AddKnock(b, 0.0f, BellModes(523.25f, 3.2f), 0.4f, 0.3f, r.Next());
    Reverb(b, 0.7f, 0.5f, 0.25f, 1.0f, 1.5f);
    return b;
}

Buffer Crash(Rng& r) {
    Buffer b = Silence(2.4f);
    Noise n(r.Next());
    AddThump(b, 0.0f, 100, 38, 0.6f, 1.0f);
    AddNoise(b, n, 0.0f, 0.002f, 0.35f, 60, 4500, 0.9f);
    AddKnock(b, 0.0f, WoodDoor(), 1.0f, 1.0f, r.Next());
    for (int i = 0; i < 28; ++i) {  // debris settling, thinning out
        const float u = r.Float();
        // Squaring the draw packs the debris near the impact: 0.5 lands at 0.375 s and not midway
        // at 0.7 s. The same draw lowers the gain, so late pieces are also quieter, down to 0.4 of
        // their level.
        const float at = 0.05f + 1.3f * u * u;
        const float g = r.Range(0.15f, 0.5f) * (1.0f - 0.6f * u);
        if (r.Chance(0.6f))
            AddKnock(b, at, WoodFloor(r), g, 0.5f, r.Next());
        else
            AddKnock(b, at, SmallMetal(r, r.Range(0.6f, 1.3f)), g * 0.6f, 0.5f, r.Next());
    }
    AddCrackle(b, r, 0.0f, 0.6f, 400, 1200, 0.35f, 0.003f);
    Drive(b, 2.0f);
    Reverb(b, 0.8f, 0.5f, 0.3f, 1.0f, 1.5f);
    return b;
}

Buffer GlassBreak(Rng& r) {
    Buffer b = Silence(1.8f);
    Noise n(r.Next());
    AddNoise(b, n, 0.0f, 0.0005f, 0.05f, 2500, 0, 1.0f);
    AddKnock(b, 0.0f, {{2900, 0.08f, 0.5f}, {4300, 0.06f, 0.4f}, {6100, 0.04f, 0.3f}, {1400, 0.05f, 0.3f}},
             1.0f, 1.0f, r.Next());
    AddCrackle(b, r, 0.0f, 0.15f, 1200, 3000, 0.6f, 0.002f);
    for (int i = 0; i < 45; ++i) {  // shards landing
        const float u = r.Float();
        // The same squared spread as in Crash, with 45 shards inside the first 1.02 s. A draw of
        // 0.5 puts a shard at 0.27 s with 0.75 of its gain.
        const float at = 0.02f + 1.0f * u * u;
        const float hz = r.Range(2400, 7600);
        const float d = r.Range(0.04f, 0.22f);
        // All three modes derive from one drawn pitch and one drawn decay, so shards differ in
        // size but keep the same ratios and sound like one pane.
        AddKnock(b, at, {{hz, d, 0.5f}, {hz * 2.32f, d * 0.6f, 0.3f}, {hz * 0.61f, d * 0.8f, 0.2f}},
                 r.Range(0.05f, 0.35f) * (1.0f - 0.5f * u), 0.2f, r.Next());
    }
    Reverb(b, 0.6f, 0.2f, 0.22f, 1.0f, 1.0f);
    return b;
}

Buffer Valve(Rng& r) {
    Buffer b = Silence(2.6f);
    const std::vector<Mode> pipe = {{1250, 0.05f, 0.6f}, {2470, 0.04f, 0.4f}, {3710, 0.03f, 0.25f}};
    const std::vector<Mode> wheel = {{320, 0.3f, 0.5f}, {870, 0.2f, 0.35f}, {1650, 0.1f, 0.2f}};
    float at = 0.0f;
    // Each turn is a knock on the wheel with a squeal and a groan over it, both 0.9 s long and
    // starting 50 ms later. The next turn begins 1.15 s on, so they do not overlap, and the second
    // ends at 2.1 s.
    for (int turn = 0; turn < 2; ++turn) {
        AddKnock(b, at, wheel, 0.8f, 0.6f, r.Next());
        // The squeal's curve is built on this draw, so the second turn sounds at another pitch,
        // while the groan below repeats unchanged.
        const float f0 = r.Range(380, 480);
        Buffer squeal =
            Creak(r, 0.9f, Curve{{0, f0}, {0.3f, f0 * 1.4f}, {0.7f, f0 * 1.2f}, {0.9f, f0 * 0.9f}},
                  Curve{{0, 0}, {0.1f, 0.7f}, {0.6f, 1.0f}, {0.9f, 0}}, pipe, 0.12f);
        Mix(b, squeal, at + 0.05f, 0.5f);
        Buffer groan = Creak(r, 0.9f, Curve{{0, 35}, {0.9f, 55}}, Curve{{0, 0}, {0.3f, 0.6f}, {0.9f, 0}},
                             {{140, 0.2f, 0.6f}, {310, 0.15f, 0.4f}, {620, 0.08f, 0.2f}}, 0.3f);
        Mix(b, groan, at + 0.05f, 0.6f);
        at += 1.15f;
    }
    Reverb(b, 0.7f, 0.35f, 0.3f, 1.0f, 1.2f);
    return b;
}

Buffer Click(Rng& r) {
    Buffer b = Silence(0.12f);
    AddKnock(b, 0.0f, {{3200, 0.012f, 0.6f}, {5200, 0.007f, 0.4f}, {1500, 0.018f, 0.35f}}, 1.0f, 1.0f,
             r.Next());
    AddKnock(b, 0.006f, Plastic(r), 0.4f, 0.3f, r.Next());
    Reverb(b, 0.3f, 0.5f, 0.08f, 1.0f, 0.15f);
    return b;
}

// Has no reverb, as ClickBack has none: menu sounds should not seem to come from a room. A 20 ms
// tone at 1760 Hz sits under the knock to give the click a pitch.
Buffer ClickUi(Rng& r) {
    Buffer b = Silence(0.08f);
    AddKnock(b, 0.0f, {{2400, 0.008f, 0.5f}, {1200, 0.012f, 0.4f}}, 1.0f, 0.4f, r.Next());
    Buffer blip(Samples(0.02f));
    Osc o;
    for (std::size_t i = 0; i < blip.size(); ++i)
        blip[i] = o.Sine(1760.0f) * Strike(static_cast<float>(i) * kDt, 0.001f, 0.018f);
    Mix(b, blip, 0.0f, 0.3f);
    return b;
}

// Going back: the same click a step lower and softer, with a short falling blip.
Buffer ClickBack(Rng& r) {
    Buffer b = Silence(0.1f);
    AddKnock(b, 0.0f, {{1500, 0.01f, 0.5f}, {760, 0.014f, 0.4f}}, 0.8f, 0.4f, r.Next());
    Buffer blip(Samples(0.035f));
    Osc o;
    for (std::size_t i = 0; i < blip.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // The tone falls from 1100 to about 785 Hz over the 35 ms. The slope is fixed, so a blip
        // longer than about 0.12 s would run past zero.
        blip[i] = o.Sine(1100.0f - 9000.0f * t) * Strike(t, 0.001f, 0.03f);
    }
    Mix(b, blip, 0.0f, 0.25f);
    return b;
}

Buffer Switch(Rng& r) {
    // A soft press, then the louder snap 18 ms later, with a low knock 1 ms behind it as the body
    // the switch is mounted on.
    Buffer b = Silence(0.3f);
    AddKnock(b, 0.0f, Plastic(r), 0.5f, 0.6f, r.Next());
    AddKnock(b, 0.018f, Plastic(r), 1.0f, 1.0f, r.Next());  // the spring snapping over
    AddKnock(b, 0.019f, {{300, 0.05f, 0.5f}, {720, 0.03f, 0.3f}}, 0.6f, 0.0f, r.Next());
    Reverb(b, 0.4f, 0.5f, 0.12f, 1.0f, 0.3f);
    return b;
}

Buffer Flashlight(Rng& r, bool on) {
    Buffer b = Silence(0.25f);
    Noise n(r.Next());
    AddNoise(b, n, 0.0f, 0.01f, 0.03f, 2500, 8000, 0.15f);  // thumb on the slider
    // Switching off uses the same three modes a fifth lower in frequency, the first at 2080
    // instead of 2600 Hz, so the two directions can be told apart.
    const float scale = on ? 1.0f : 0.8f;
    AddKnock(b, 0.03f,
             {{2600 * scale, 0.015f, 0.6f}, {4200 * scale, 0.01f, 0.4f}, {1100 * scale, 0.02f, 0.3f}}, 1.0f,
             0.8f, r.Next());
    AddKnock(b, 0.045f, Plastic(r), 0.3f, 0.2f, r.Next());
    Reverb(b, 0.35f, 0.5f, 0.1f, 1.0f, 0.2f);
    return b;
}

// Cloth: noise kept between 1200 and 6000 Hz, broken up by a changing gain. It returns a dry layer
// for the caller to mix. Two filters are needed because each one holds its own state.
Buffer Rustle(Rng& r, float seconds, float level) {
    Noise n(r.Next());
    Buffer s(Samples(seconds));
    Svf hp, lp;
    float grain = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // A new random gain every 90 samples, constant in between, breaks the smooth hiss into
        // folds and creases. The first sample always draws, so the starting zero is never heard.
        if (i % 90 == 0) grain = r.Range(0.3f, 1.0f);
        s[i] = lp.Lp(hp.Hp(n.White(), 1200), 6000) * grain *
               Swell(t, seconds * 0.3f, seconds * 0.2f, seconds * 0.5f);
    }
    AddCrackle(s, r, 0.0f, seconds, 150, 2000, 0.4f, 0.002f);
    // Scaling comes after the crackle has been added, so level sets the loudness of the two
    // together.
    Scale(s, level);
    return s;
}

Buffer PickUp(Rng& r) {
    Buffer b = Silence(0.5f);
    Mix(b, Rustle(r, 0.3f, 0.5f), 0.0f);
    AddKnock(b, 0.05f, SmallMetal(r, 1.1f), 0.35f, 0.3f, r.Next());
    AddKnock(b, 0.11f, SmallMetal(r, 1.3f), 0.2f, 0.2f, r.Next());
    AddThump(b, 0.25f, 150, 90, 0.05f, 0.3f);  // into the bag
    Reverb(b, 0.35f, 0.6f, 0.1f, 1.0f, 0.3f);
    return b;
}

Buffer Drop(Rng& r) {
    Buffer b = Silence(0.45f);
    Noise n(r.Next());
    Buffer whoosh(Samples(0.25f));
    Svf f;
    for (std::size_t i = 0; i < whoosh.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // The band falls from 1500 to 500 Hz during the quarter second. At this slope it would hit
        // zero at 0.375 s, so a longer throw needs a gentler one. The soft landing at 0.24 s
        // overlaps its very end.
        whoosh[i] = f.Band(n.Pink(), 1500.0f - 4000.0f * t, 1.0f) * Swell(t, 0.08f, 0.05f, 0.12f);
    }
    Mix(b, whoosh, 0.0f, 0.6f);
    Mix(b, Rustle(r, 0.15f, 0.3f), 0.0f);
    AddThump(b, 0.24f, 130, 80, 0.05f, 0.25f);
    Reverb(b, 0.35f, 0.6f, 0.1f, 1.0f, 0.3f);
    return b;
}

Buffer Impact(Rng& r) {
    Buffer b = Silence(0.9f);
    Noise n(r.Next());
    const std::vector<Mode> item = {
        {1150, 0.06f, 0.5f}, {2350, 0.04f, 0.4f}, {3900, 0.025f, 0.2f}, {620, 0.05f, 0.3f}};
    // Pairs of time and gain. The gaps shrink from 190 to 120, 75 and 45 ms while the gains
    // roughly halve, as an object does when it loses height with each bounce.
    const float bounces[][2] = {{0.0f, 1.0f}, {0.19f, 0.45f}, {0.31f, 0.22f}, {0.385f, 0.1f}, {0.43f, 0.05f}};
    for (const auto& [at, g] : bounces) {
        // The item's modes are fixed, so the same object is heard at each bounce, while the floor
        // is drawn anew each time, as if it landed on another spot.
        AddKnock(b, at, item, g, 0.6f, r.Next());
        AddKnock(b, at, WoodFloor(r), g * 0.6f, 0.3f, r.Next());
        AddNoise(b, n, at, 0.001f, 0.02f, 400, 4000, 0.2f * g);
    }
    AddThump(b, 0.0f, 140, 70, 0.07f, 0.4f);
    Reverb(b, 0.5f, 0.5f, 0.18f, 1.0f, 0.5f);
    return b;
}

Buffer PadlockOpen(Rng& r) {
    Buffer b = Silence(0.8f);
    AddKnock(b, 0.0f, SmallMetal(r, 1.4f), 0.3f, 0.3f, r.Next());
    AddKnock(b, 0.07f, SmallMetal(r, 1.3f), 0.3f, 0.3f, r.Next());
    const std::vector<Mode> shackle = {
        {1700, 0.15f, 0.5f}, {2950, 0.1f, 0.35f}, {4400, 0.06f, 0.2f}, {810, 0.2f, 0.3f}};
    // The shackle springs out here, after two faint clicks of the key, and the weaker hit at 0.3 s
    // uses the same modes because it is the same piece of metal swinging back.
    AddKnock(b, 0.16f, shackle, 1.0f, 1.0f, r.Next());
    Buffer spring = Creak(r, 0.12f, Curve{{0, 900}, {0.12f, 600}}, Curve{{0, 0.5f}, {0.12f, 0}},
                          {{3100, 0.02f, 0.4f}, {5200, 0.01f, 0.2f}}, 0.1f);
    Mix(b, spring, 0.165f, 0.2f);
    AddKnock(b, 0.3f, shackle, 0.25f, 0.3f, r.Next());
    Reverb(b, 0.45f, 0.4f, 0.15f, 1.0f, 0.4f);
    return b;
}

// The key slides in for 0.22 s, three light clicks follow at 0.30, 0.36 and 0.42 s, and the bolt
// gives way at 0.52 s with the lowest and loudest knock.
Buffer KeyTurn(Rng& r) {
    Buffer b = Silence(0.9f);
    Noise n(r.Next());
    Buffer scrape(Samples(0.22f));
    Svf f;
    for (std::size_t i = 0; i < scrape.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        scrape[i] = f.Band(n.White(), 4200, 2.0f) * Swell(t, 0.04f, 0.12f, 0.06f);
    }
    Mix(b, scrape, 0.0f, 0.4f);
    AddCrackle(b, r, 0.0f, 0.22f, 120, 3000, 0.3f, 0.002f);  // the pins over the blade
    for (int i = 0; i < 3; ++i)
        AddKnock(b, 0.3f + 0.06f * static_cast<float>(i), SmallMetal(r, 1.5f), 0.3f, 0.2f, r.Next());
    AddKnock(b, 0.52f, {{600, 0.08f, 0.6f}, {1400, 0.05f, 0.4f}, {2900, 0.03f, 0.2f}}, 1.0f, 0.8f, r.Next());
    AddThump(b, 0.52f, 160, 100, 0.05f, 0.3f);
    Reverb(b, 0.45f, 0.45f, 0.15f, 1.0f, 0.4f);
    return b;
}

Buffer PlankBreak(Rng& r) {
    Buffer b = Silence(1.8f);
    Noise n(r.Next());
    Buffer strain =
        Creak(r, 0.3f, Curve{{0, 50}, {0.3f, 220}}, Curve{{0, 0}, {0.3f, 1.0f}}, CreakyWood(r), 0.3f);
    Mix(b, strain, 0.0f, 0.5f);
    // The strain lasts 0.3 s and ends at full level, with no fade, because the break cuts it off
    // at this point. If this time moves, the strain's length and curves must move too; the
    // splinters and falling pieces follow by themselves.
    const float crack = 0.3f;
    AddNoise(b, n, crack, 0.0005f, 0.05f, 300, 0, 1.0f);
    AddKnock(b, crack, {{220, 0.12f, 0.6f}, {480, 0.09f, 0.5f}, {1050, 0.05f, 0.4f}, {2100, 0.03f, 0.25f}},
             1.5f, 1.5f, r.Next());
    AddThump(b, crack, 120, 60, 0.15f, 0.6f);
    AddCrackle(b, r, crack, 0.45f, 1400, 1500, 0.9f, 0.0025f);  // splinters tearing
    AddCrackle(b, r, crack + 0.05f, 0.3f, 400, 600, 0.5f, 0.004f);
    for (int i = 0; i < 5; ++i)  // pieces hitting the floor
        AddKnock(b, crack + r.Range(0.35f, 1.0f), WoodFloor(r), r.Range(0.2f, 0.5f), 0.5f, r.Next());
    Drive(b, 1.8f);
    Reverb(b, 0.6f, 0.5f, 0.22f, 1.0f, 0.8f);
    return b;
}

Buffer Spark(Rng& r) {
    Buffer b = Silence(0.8f);
    Noise n(r.Next());
    const float bursts[] = {0.0f, 0.16f, 0.37f};
    for (float at : bursts) {
        const float len = r.Range(0.04f, 0.09f);
        AddCrackle(b, r, at, len, 2500, 2500, 0.8f, 0.0015f);
        AddNoise(b, n, at, 0.0005f, 0.006f, 4000, 0, 1.0f);  // the snap
        Buffer buzz(Samples(len));
        // Declared inside the loop, so the buzz starts at the same phase in every burst.
        Osc o;
        for (std::size_t i = 0; i < buzz.size(); ++i)
            buzz[i] = std::tanh(4.0f * o.Saw(100.0f)) *
                      Swell(static_cast<float>(i) * kDt, 0.003f, len * 0.7f, len * 0.3f);
        // Removes the 100 Hz base of the buzz and leaves its upper harmonics, which the tanh has
        // strengthened. The result is a thin electric rasp with no bass under the snap.
        HighPass(buzz, 500);
        Mix(b, buzz, at, 0.35f);
    }
    Reverb(b, 0.4f, 0.4f, 0.12f, 1.0f, 0.4f);
    return b;
}

Buffer SafeOpen(Rng& r) {
    Buffer b = Silence(2.4f);
    // Faint ticks at uneven steps of 30 to 50 ms, about ten to seventeen of them, ending before
    // the handle turns at 0.6 s. The step must stay above zero or the loop would not end.
    for (float t = 0.0f; t < 0.5f; t += r.Range(0.03f, 0.05f))  // dial spinning home
        AddKnock(b, t, SmallMetal(r, 1.6f), 0.12f, 0.2f, r.Next());
    AddKnock(b, 0.6f, {{600, 0.1f, 0.5f}, {1400, 0.06f, 0.3f}}, 0.6f, 0.5f, r.Next());  // the handle
    const float bolts[] = {0.75f, 0.88f, 1.0f};
    for (float at : bolts) {
        AddKnock(b, at, HeavyMetal(), 0.7f, 0.8f, r.Next());
        AddThump(b, at, 110, 60, 0.12f, 0.4f);
    }
    Buffer hinge =
        Creak(r, 0.9f, Curve{{0, 28}, {0.5f, 55}, {0.9f, 38}}, Curve{{0, 0}, {0.3f, 0.8f}, {0.9f, 0}},
              {{220, 0.1f, 0.7f}, {530, 0.08f, 0.5f}, {1100, 0.05f, 0.3f}, {1900, 0.03f, 0.2f}}, 0.25f);
    // The hinge starts 150 ms after the last bolt, so the door is heard to move only once all
    // three are drawn back.
    Mix(b, hinge, 1.15f, 0.6f);
    Reverb(b, 0.55f, 0.45f, 0.2f, 1.0f, 0.8f);
    return b;
}

// Three bursts of cloth, each shorter and quieter than the last, as the body settles. A thump
// falls inside each one, and the bed springs at 0.45 s bridge the first two.
Buffer HideUnderBed(Rng& r) {
    Buffer b = Silence(1.8f);
    Mix(b, Rustle(r, 0.5f, 0.5f), 0.0f);
    Mix(b, Rustle(r, 0.4f, 0.4f), 0.55f);
    Mix(b, Rustle(r, 0.35f, 0.3f), 1.05f);
    AddThump(b, 0.2f, 110, 60, 0.1f, 0.5f);  // knees, elbows on the floor
    AddThump(b, 0.62f, 100, 55, 0.1f, 0.4f);
    AddThump(b, 1.1f, 95, 55, 0.12f, 0.45f);
    const std::vector<Mode> spring = {{880, 0.08f, 0.5f}, {1830, 0.06f, 0.35f}, {2720, 0.04f, 0.2f}};
    Buffer springs = Creak(r, 0.5f, Curve{{0, 120}, {0.25f, 260}, {0.5f, 150}},
                           Curve{{0, 0}, {0.2f, 0.6f}, {0.5f, 0}}, spring, 0.3f);
    Mix(b, springs, 0.45f, 0.25f);
    Buffer board = Creak(r, 0.35f, Curve{{0, 60}, {0.35f, 110}}, Curve{{0, 0}, {0.15f, 0.5f}, {0.35f, 0}},
                         CreakyWood(r));
    Mix(b, board, 1.1f, 0.3f);
    Reverb(b, 0.35f, 0.7f, 0.1f, 1.0f, 0.4f);
    return b;
}

}  // namespace

void AddEffects(std::vector<Sound>& out) {
    struct Floor {
        const char* name;
        // A plain function pointer that takes the variant, which is why the step functions accept
        // an int even where they have no use for it.
        Buffer (*make)(Rng&, int);
        int count;
    };
    const Floor floors[] = {{"madera", StepWood, 4},       {"azulejo", StepTile, 4},
                            {"hormigon", StepConcrete, 4}, {"cesped", StepGrass, 4},
                            {"alfombra", StepCarpet, 4},   {"agua", StepWater, 2}};
    for (const Floor& f : floors) {
        // Counting starts at 1, giving names such as pasos_madera_1 to pasos_madera_4. The same
        // number goes to the step function, so a wood step's name and its creak stay tied
        // together.
        for (int i = 1; i <= f.count; ++i) {
            // The recipe runs long after this function has returned, when the local table no
            // longer exists. Copying the pointer lets the lambda capture it and the number by
            // value instead of a reference into the table.
            auto make = f.make;
            AddSound(out, std::string("pasos_") + f.name + "_" + std::to_string(i), kStepLevel, false,
                     [make, i](Rng& r) { return make(r, i); });
        }
    }
    // These loops capture the number by value for the same reason: each recipe must remember its
    // own variant once the loop is over.
    for (int i = 1; i <= 3; ++i)
        AddSound(out, "monstruo_respiracion_" + std::to_string(i), kEffectLevel, false,
                 [i](Rng& r) { return MonsterBreath(r, i); });
    for (int i = 1; i <= 2; ++i)
        AddSound(out, "monstruo_pasos_" + std::to_string(i), kLoudLevel, false,
                 [i](Rng& r) { return MonsterStep(r, i); });

    struct Simple {
        const char* name;
        Level level;
        bool loop;
        Buffer (*make)(Rng&);
    };
    // The name becomes both the output file and the random seed, so changing one here alters the
    // path and the sound. Note that puerta_cerrar is the door closing, while puerta_cerrada is the
    // locked one. The entries marked true are those whose recipes end with FoldLoop.
    const Simple simple[] = {
        {"puerta_abrir", kEffectLevel, false, DoorOpen},
        {"puerta_cerrar", kEffectLevel, false, DoorClose},
        {"puerta_crujido", kEffectLevel, false, DoorCreak},
        {"puerta_cerrada", kEffectLevel, false, DoorLocked},
        {"cajon_abrir", kEffectLevel, false, DrawerOpen},
        {"cajon_cerrar", kEffectLevel, false, DrawerClose},
        {"taquilla_abrir", kEffectLevel, false, LockerOpen},
        {"taquilla_cerrar", kEffectLevel, false, LockerClose},
        {"monstruo_grito", kLoudLevel, false, MonsterScream},
        {"monstruo_rugido", kLoudLevel, false, MonsterRoar},
        {"golpe_captura", kLoudLevel, false, CaptureHit},
        {"screamer", kScreamLevel, false, Screamer},
        {"mordisco", kLoudLevel, false, Bite},
        {"estatica", kAmbientLevel, true, Static},
        {"pitido", kUiLevel, false, BeepPlain},
        {"pitido_error", kUiLevel, false, BeepError},
        {"pitido_ok", kUiLevel, false, BeepOk},
        {"tictac", kAmbientLevel, true, Ticking},
        {"campanada", kEffectLevel, false, Chime},
        {"estruendo", kLoudLevel, false, Crash},
        {"vidrio_roto", kEffectLevel, false, GlassBreak},
        {"agua_drenando", kAmbientLevel, true, Draining},
        {"valvula", kEffectLevel, false, Valve},
        {"clic", kUiLevel, false, Click},
        {"clic_ui", kUiLevel, false, ClickUi},
        {"clic_volver", kUiLevel, false, ClickBack},
        {"interruptor", kEffectLevel, false, Switch},
        {"linterna_on", kEffectLevel, false, [](Rng& r) { return Flashlight(r, true); }},
        {"linterna_off", kEffectLevel, false, [](Rng& r) { return Flashlight(r, false); }},
        {"recoger", kEffectLevel, false, PickUp},
        {"soltar", kEffectLevel, false, Drop},
        {"impacto", kEffectLevel, false, Impact},
        {"candado_abrir", kEffectLevel, false, PadlockOpen},
        {"llave_girar", kEffectLevel, false, KeyTurn},
        {"tablon_romper", kLoudLevel, false, PlankBreak},
        {"chispa", kEffectLevel, false, Spark},
        {"zumbido", kAmbientLevel, true, Hum},
        {"microondas_pitido", kUiLevel, false, MicrowaveBeep},
        {"caja_fuerte_abrir", kEffectLevel, false, SafeOpen},
        {"cama_esconderse", kEffectLevel, false, HideUnderBed},
        {"respiracion_jugador", kStepLevel, true, PlayerBreath},
    };
    // The name and the function pointer are copied into the new Sound, so nothing refers back to
    // this local table after the function returns.
    for (const Simple& s : simple)
        AddSound(out, s.name, s.level, s.loop, s.make);
}

}  // namespace assets
