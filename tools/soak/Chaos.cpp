/*
 * Frame is the single entry: it starts an act through Begin, feeds input through Play until the
 * act's time runs out, then has End release what is still held and draws a pause before the next
 * act. Its return value tells the caller whether the bot must sit this frame out. All draws come
 * from one generator, so the same seed and the same frames give the same acts, and one extra draw
 * anywhere shifts everything after it.
 */
#include "Chaos.h"

#include <algorithm>

#include "localisation/ManejadorIdiomas.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "run/GameManager.h"

#include "../bot/Buttons.h"

namespace soak {

using namespace platform;

namespace {

constexpr int kLookFinger = 3, kTapFinger = 4;  // clear of the bot's own fingers (1 looks, 2 taps)
constexpr int kLanguages = 2;

}  // namespace

// SoakRun::Tally uses these names as keys of the run's summary, so two acts sharing a name would
// have their counts added together.
const char* Chaos::Name(Act act) {
    switch (act) {
        case Act::None:
            return "none";
        case Act::Wander:
            return "wander";
        case Act::Look:
            return "look";
        case Act::Taps:
            return "taps";
        case Act::Buttons:
            return "buttons";
        case Act::Pause:
            return "pause";
        case Act::Background:
            return "background";
        case Act::Language:
            return "language";
        case Act::Speed:
            return "speed";
        case Act::Leave:
            return "leave";
    }
    return "?";
}

// The recorder is held by reference and must outlive this object. Clamping the share keeps the
// factor for the calm in Frame from going negative.
Chaos::Chaos(std::uint64_t seed, double share, bot::InputRecorder& input)
    : rng_(seed), share_(std::clamp(share, 0.0, 1.0)), input_(input) {}

bool Chaos::Frame(World& world, double now) {
    // A share of 0 returns here for good, so the division by the share further down is never
    // reached with it.
    if (act_ == Act::None) {
        if (share_ <= 0 || now < next_) return false;
        Begin(world, now);
        if (act_ == Act::None) return false;
    }
    if (now >= until_) {
        // End chooses what to release by act_, so it has to run before act_ is cleared. This frame
        // already belongs to the bot, even with a share of 1.
        End(world);
        // Calm for long enough that the acts take about their share of the time.
        const double calm = share_ >= 1 ? 0 : Uniform(1, 12) * (1 - share_) / share_;
        // A share of 0.25 stretches the draw of 1 to 12 s by 0.75 / 0.25 = 3, giving 3 to 36 s of
        // calm; a share of 0.5 leaves it as drawn.
        next_ = now + calm;
        act_ = Act::None;
        return false;
    }
    Play(world, now);
    return true;
}

namespace {

// How often each act comes (mostly thumbs, now and then the rarer things a person does) and how
// long it lasts, in seconds.
struct ActKind {
    Chaos::Act act;
    int weight;
    double shortest, longest;
};
constexpr ActKind kActKinds[] = {
    {Chaos::Act::Wander, 30, 1, 6},      {Chaos::Act::Look, 25, 0.5, 3}, {Chaos::Act::Taps, 12, 0.5, 3},
    {Chaos::Act::Buttons, 15, 0.5, 3},   {Chaos::Act::Pause, 6, 1, 5},   {Chaos::Act::Background, 4, 0.2, 3},
    {Chaos::Act::Language, 3, 0.5, 0.5}, {Chaos::Act::Speed, 4, 2, 8},   {Chaos::Act::Leave, 1, 0.5, 0.5}};

// The result of the search is dereferenced unchecked, so every act that can begin needs a row in
// the table; None has none and must not be passed.
const ActKind& KindOf(Chaos::Act act) {
    return *std::find_if(std::begin(kActKinds), std::end(kActKinds),
                         [act](const ActKind& k) { return k.act == act; });
}

}  // namespace

void Chaos::Begin(World& world, double now) {
    int total = 0;
    for (const ActKind& k : kActKinds)
        total += k.weight;
    // The weights add up to 100. A pick of 60 passes Wander (60 - 30 = 30) and Look (30 - 25 = 5),
    // then falls within the 12 of Taps.
    int pick = std::uniform_int_distribution<int>(0, total - 1)(rng_);
    for (const ActKind& k : kActKinds) {
        if (pick < k.weight) {
            act_ = k.act;
            break;
        }
        pick -= k.weight;
    }
    // The speed is the player's to play with only while the game itself runs at 1.
    if (act_ == Act::Speed && world.Clock().timeScale != 1) act_ = Act::Wander;
    // The change to Wander comes before this point, so the length and the count below are those of
    // the act really played.
    begun_ = false;
    nextMove_ = now;
    const ActKind& kind = KindOf(act_);
    until_ = now + (kind.shortest < kind.longest ? Uniform(kind.shortest, kind.longest) : kind.shortest);
    ++counts_[static_cast<std::size_t>(act_)];
}

// Press and release go out in the same frame, so a tap leaves no finger down for End to lift.
void Chaos::Tap(float x, float y) {
    input_.Touch("began", x, y, 0, 0, kTapFinger);
    input_.Touch("ended", x, y, 0, 0, kTapFinger);
}

void Chaos::Play(World& world, double now) {
    const float width = Input::ScreenWidth(), height = Input::ScreenHeight();
    // Acts that send something once, and the finger press of Look, depend on this flag; Begin
    // clears it for the next act.
    const bool first = !begun_;
    begun_ = true;
    switch (act_) {
        case Act::Wander:
            if (now >= nextMove_) {
                input_.Axes(static_cast<float>(Uniform(-1, 1)), static_cast<float>(Uniform(-1, 1)));
                nextMove_ = now + Uniform(0.3, 1.5);
            }
            break;
        case Act::Look:
            if (first)
                input_.Touch("began", width * 0.75f, height * 0.5f, 0, 0, kLookFinger);
            else
                input_.Touch("moved", width * 0.75f, height * 0.5f, static_cast<float>(Uniform(-30, 30)),
                             static_cast<float>(Uniform(-12, 12)), kLookFinger);
            break;
        case Act::Taps:
            if (now >= nextMove_) {
                Tap(static_cast<float>(Uniform(0, width)), static_cast<float>(Uniform(0, height)));
                nextMove_ = now + Uniform(0.1, 0.8);
            }
            break;
        case Act::Buttons:
            if (now >= nextMove_) {
                const std::vector<Vec2> shown = bot::ShownButtons(world);
                // With an empty list, size() - 1 would wrap round to a huge index. The next try is
                // scheduled either way, so the buttons are not looked up again every frame.
                if (!shown.empty()) {
                    const Vec2 at =
                        shown[std::uniform_int_distribution<std::size_t>(0, shown.size() - 1)(rng_)];
                    Tap(at.x, at.y);
                }
                nextMove_ = now + Uniform(0.2, 1);
            }
            break;
        case Act::Pause:
            if (first)
                if (const auto pause = bot::ButtonCentre(world, "P")) Tap(pause->x, pause->y);
            break;
        case Act::Background:
            if (first) input_.App(true);
            break;
        case Act::Language:
            // The draw ignores the language in use, so the same one may be chosen again.
            if (first)
                if (const auto* languages = desvelo::ManejadorIdiomas::Instancia.Get())
                    input_.Call(languages->gameObject().Path() + ":ManejadorIdiomas.CambiarIdioma",
                                std::uniform_int_distribution<int>(0, kLanguages - 1)(rng_));
            break;
        case Act::Speed:
            if (first) {
                static constexpr float kSpeeds[] = {0.25f, 0.5f, 2, 4};
                // The speed is remembered because End compares the clock with it.
                speed_ = kSpeeds[std::uniform_int_distribution<int>(0, 3)(rng_)];
                input_.TimeScale(speed_);
            }
            break;
        case Act::Leave:
            if (first)
                if (const auto* manager = desvelo::GameManager::Instancia.Get())
                    input_.Call(manager->gameObject().Path() + ":GameManager.BotonIrAlMenu");
            break;
        case Act::None:
            break;
    }
}

void Chaos::End(World& world) {
    switch (act_) {
        case Act::Wander:
            input_.Axes(0, 0);
            break;
        case Act::Look: {
            input_.Touch("ended", Input::ScreenWidth() * 0.75f, Input::ScreenHeight() * 0.5f, 0, 0,
                         kLookFinger);
            break;
        }
        case Act::Pause:
            // Back to the game, whatever the taps have opened meanwhile.
            if (const auto back = bot::ButtonCentre(world, "Escape")) Tap(back->x, back->y);
            break;
        case Act::Background:
            input_.App(false);
            break;
        case Act::Speed:
            // A clock that no longer shows the drawn speed was changed by something else
            // meanwhile, and that value is left alone. Exact comparison works because 0.25, 0.5, 2
            // and 4 have exact binary forms.
            if (world.Clock().timeScale == speed_) input_.TimeScale(1);
            break;
        // Taps, Buttons, Language and Leave hold nothing down, so there is nothing to undo.
        default:
            break;
    }
}

}  // namespace soak
