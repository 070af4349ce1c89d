// The bot hiding from a hunting monster: it watches where the monster is and where it faces, and
// before it can be seen or heard it gets under a bed or shuts itself in a locker, on a way that does
// not pass the monster. It stays hidden until the monster has kept away for a while.

#include <algorithm>
#include <cmath>

#include "Bot.h"
#include "BotSupport.h"
#include "hiding/EsconditeCama.h"
#include "hiding/ZonaEscondite.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "world/Puerta.h"

namespace bot {

using namespace platform;
using namespace detail;

namespace {

constexpr float kSeenFrom = 15;       // metres the monster's eyes reach, in its cone
constexpr float kHalfCone = 70;       // degrees either side of where it faces: a little more than its own
constexpr float kHeard = 8;           // metres at which it hears the bot's steps, or turns and sees it
constexpr float kComing = 7;          // metres of walking between them at which the bot gets out of the way
constexpr double kPatience = 600;     // seconds on one step before the bot stops hiding at every sign
constexpr float kStoreyApart = 2.2f;  // metres of height between the bot and a monster on another floor
constexpr float kMonsterHead = 1.6f;
constexpr float kClear = 10;         // metres away the monster must keep before the bot comes out
constexpr double kClearFor = 3;      // seconds it must keep that far
constexpr double kLongestHide = 60;  // a patrol that never goes far is waited out no longer
constexpr double kGetInTime = 5;     // seconds to get into a locker and shut it, before trying elsewhere
constexpr float kPassBy = 3;         // metres: the way to a hiding place keeps at least this far from it

// How near a point comes to a path: its corners and the straight walks between them.
float ClosestApproach(const std::vector<Vec3>& corners, Vec3 point) {
    float closest = 1e30f;
    for (std::size_t c = 0; c < corners.size(); ++c) {
        closest = std::min(closest, Horizontal(corners[c], point));
        if (c == 0) continue;
        const Vec3 a = corners[c - 1], b = corners[c];
        const Vec3 ab(b.x - a.x, 0, b.z - a.z);
        const float length2 = Vec3::Dot(ab, ab);
        if (length2 < 1e-6f) continue;
        const float t = std::clamp(Vec3::Dot(Vec3(point.x - a.x, 0, point.z - a.z), ab) / length2, 0.f, 1.f);
        closest = std::min(closest, Horizontal(a + ab * t, point));
    }
    return closest;
}

}  // namespace

// What a person would make of the monster from where the bot stands: its steps (close), the sight of
// it looking this way, or of it running after them.
Bot::Threat Bot::Sense(const Sight& sight) {
    Threat t;
    const json monster = Record("Monstruo");
    const json* mind = ComponentOf(monster, "PatrullaMonstruo");
    if (!mind || (*mind).value("ejecutandoScreamer", false)) return t;
    t.at = ToVec3(monster["position"]);
    t.distance = Vec3::Distance(t.at, sight.body);
    const std::string state = (*mind).value("estadoActual", "");
    const Vec3 feet = Feet(sight);
    const bool sameStorey = std::fabs(t.at.y - feet.y) < kStoreyApart;
    t.chasing = state == "Persiguiendo" || (state == "Buscando" && t.distance < kClear);
    const float yaw = monster["rotation"][1].get<float>();
    const float facing = std::fabs(Wrap(YawTo(t.at, sight.body) - yaw));
    const bool clearLine =
        t.distance < kSeenFrom &&
        !Physics::Linecast(t.at + Vec3(0, kMonsterHead, 0), sight.eye, LayerMask::Of({"Default"}));
    t.seesBot = clearLine && (facing < kHalfCone || t.distance < kHeard / 2);
    // How far it has to walk to the bot: up the stairs is near, through a floor is not.
    if (now_ - walkedDistanceAt_ > 0.25) {
        walkedDistanceAt_ = now_;
        NavMeshPath path;
        const float walk =
            NavMesh::CalculatePath(t.at, feet, path) && path.status == NavMeshPathStatus::PathComplete
                ? PathLength(path.corners)
                : 1e30f;
        // No way found (the bot under a bed, off the mesh): as the crow flies.
        walkedDistance_ = walk < 1e30f ? walk : t.distance;
    }
    t.running = state == "Persiguiendo";
    t.close = t.chasing || t.seesBot || walkedDistance_ < kComing ||
              (t.distance < kHeard && (sameStorey || t.distance < kHeard / 2));
    // A step that has waited out the monster too long is tried boldly: hidden only from its eyes.
    if (now_ - stepSince_ > kPatience) t.close = t.running || (t.seesBot && t.distance < kHeard);
    return t;
}

// The nearest hiding place the bot reaches well before the monster, on a way that keeps clear of it;
// when none is, the one that puts the most ground between them.
bool Bot::ChooseHideout(const Threat& threat, const Sight& sight, bool onlySafe) {
    std::vector<Hideout> all;
    for (desvelo::EsconditeCama* bed : world_.FindObjectsOfType<desvelo::EsconditeCama>()) {
        const Transform* front = bed->puntoFrenteCama.Get();
        all.push_back(
            {bed->gameObject().Path(), "", front ? front->Position() : bed->transform().Position()});
    }
    for (desvelo::ZonaEscondite* zone : world_.FindObjectsOfType<desvelo::ZonaEscondite>()) {
        if (!zone->puertaCasillero || !zone->puntoFrenteCasillero) continue;
        all.push_back({zone->gameObject().Path(), zone->puertaCasillero->gameObject().Path(),
                       zone->puntoFrenteCasillero->Position()});
    }
    const Vec3 feet = Feet(sight);
    float best = 1e30f;
    Hideout chosen;
    for (const Hideout& h : all) {
        if (std::find(failedHideouts_.begin(), failedHideouts_.end(), h.path) != failedHideouts_.end())
            continue;
        NavMeshHit at;
        NavMeshPath path;
        if (!NavMesh::SamplePosition(h.front, at, 1.5f) || !NavMesh::CalculatePath(feet, at.position, path) ||
            path.status != NavMeshPathStatus::PathComplete)
            continue;
        const float length = PathLength(path.corners);
        const float monsterThere = Vec3::Distance(threat.at, at.position);
        // The bot walks about four times the monster's patrol speed, and faster than its run.
        const bool safe =
            ClosestApproach(path.corners, threat.at) > kPassBy && monsterThere > 0.7f * length + 3;
        const float cost = safe ? length : 1000 + length - monsterThere;
        if (cost < best) {
            best = cost;
            chosen = h;
            chosen.front = at.position;
        }
    }
    if (best == 1e30f || (onlySafe && best >= 1000)) return false;
    hideout_ = chosen;
    if (verbose_)
        std::fprintf(stderr, "%.2f s: hiding in %s, the monster %.1f m away%s\n", now_, hideout_.path.c_str(),
                     threat.distance, best >= 1000 ? " (no safe one)" : "");
    bed_ = {Task::Kind::Use, hideout_.door.empty() ? hideout_.path : "", "", "hiding under " + hideout_.path};
    StartStep();
    if (!hideout_.door.empty()) {
        // To the locker's front by the way just found.
        NavMeshPath path;
        NavMesh::CalculatePath(feet, hideout_.front, path);
        path_ = path.corners;
        corner_ = 1;
        haveSpot_ = true;
    }
    lastChoice_ = coverSince_ = now_;
    return true;
}

// True while hiding takes the bot's attention; the step it leaves starts its walk again afterwards.
bool Bot::Hide(const Sight& sight) {
    const Threat threat = Sense(sight);
    // Under a bed, whatever the bot meant: the press has served.
    if (cover_ != Cover::Hidden)
        for (desvelo::EsconditeCama* bed : world_.FindObjectsOfType<desvelo::EsconditeCama>())
            if (bed->EstaEscondido()) {
                hideout_ = {bed->gameObject().Path(), "", hideout_.front};
                cover_ = Cover::Hidden;
                coverSince_ = clearSince_ = now_;
            }
    switch (cover_) {
        case Cover::None:
            if (!threat.close || !ChooseHideout(threat, sight)) return false;
            cover_ = Cover::Going;
            clearSince_ = now_;
            [[fallthrough]];
        case Cover::Going:
            GoToHideout(threat, sight);
            return cover_ != Cover::None;
        case Cover::Entering:
        case Cover::Shutting:
            Enter(sight);
            return true;
        case Cover::Hidden:
            WaitHidden(threat);
            return true;
        case Cover::Opening:
        case Cover::Leaving:
            LeaveLocker(sight);
            return true;
    }
    return false;
}

void Bot::GoToHideout(const Threat& threat, const Sight& sight) {
    // Gone again before the bot got there, and staying gone: back to the step.
    if (threat.close || walkedDistance_ < kClear + 2) clearSince_ = now_;
    if (now_ - clearSince_ > kClearFor) {
        StopHiding();
        return;
    }
    // The monster has come between: somewhere else, if anywhere is safe.
    const float mine = Horizontal(sight.body, hideout_.front);
    if (mine > 2 && now_ - lastChoice_ > 1 && Vec3::Distance(threat.at, hideout_.front) < mine) {
        lastChoice_ = now_;
        const Hideout was = hideout_;
        if (!ChooseHideout(threat, sight, true)) hideout_ = was;
        return;
    }
    // Getting in while the monster runs after the bot (its music says so) gets the place hunted: on,
    // out of its sight, until it gives up.
    if (threat.running && mine < 2.5f && now_ - lastChoice_ > 0.5) {
        lastChoice_ = now_;
        failedHideouts_.push_back(hideout_.path);
        const Hideout was = hideout_;
        if (!ChooseHideout(threat, sight)) hideout_ = was;
        return;
    }
    if (hideout_.door.empty()) {
        Act(bed_, sight);
        return;
    }
    if (!WalkTo(sight)) return;
    Stop();
    if (Fields(hideout_.door, "Puerta").value("estaAbierta", false)) {
        cover_ = Cover::Entering;
        coverSince_ = now_;
        return;
    }
    PressAt(hideout_.door, sight);
}

// Into the locker to its back, then round to pull the door shut.
void Bot::Enter(const Sight& sight) {
    if (now_ - coverSince_ > kGetInTime) {
        // Something in the way: out, and somewhere else.
        failedHideouts_.push_back(hideout_.path);
        cover_ = Cover::Opening;
        coverSince_ = now_;
        return;
    }
    if (cover_ == Cover::Entering) {
        if (Fields(hideout_.path, "ZonaEscondite").value("jugadorAdentroFisicamente", false)) {
            Stop();
            cover_ = Cover::Shutting;
            return;
        }
        GameObject* zone = world_.Find(hideout_.path);
        if (zone) PushTowards(zone->transform().Position(), sight);
        return;
    }
    Stop();
    if (Hidden()) {
        cover_ = Cover::Hidden;
        coverSince_ = clearSince_ = now_;
        return;
    }
    if (Fields(hideout_.door, "Puerta").value("estaAbierta", false)) PressAt(hideout_.door, sight);
}

// Still, until the monster has kept away long enough.
void Bot::WaitHidden(const Threat& threat) {
    waiting_ = true;
    Stop();
    if (!Hidden()) {
        // Out already (a hunt's end, a capture): back to the step.
        StopHiding();
        return;
    }
    if (threat.chasing || walkedDistance_ < kClear) clearSince_ = now_;
    const bool leave = now_ - clearSince_ > kClearFor || now_ - coverSince_ > kLongestHide;
    if (!leave || now_ - lastPress_ < 1) return;
    if (hideout_.door.empty()) {
        Press("Space");  // the exit arrow
        return;
    }
    cover_ = Cover::Opening;
    coverSince_ = now_;
}

// The door pushed open, then out to the locker's front.
void Bot::LeaveLocker(const Sight& sight) {
    if (cover_ == Cover::Opening) {
        Stop();
        if (Fields(hideout_.door, "Puerta").value("estaAbierta", false)) {
            cover_ = Cover::Leaving;
            coverSince_ = now_;
        } else {
            PressAt(hideout_.door, sight);
        }
        return;
    }
    if (Horizontal(sight.body, hideout_.front) < 0.5f || now_ - coverSince_ > kGetInTime) {
        Stop();
        StopHiding();
        return;
    }
    PushTowards(hideout_.front, sight);
}

void Bot::StopHiding() {
    if (cover_ != Cover::None) StartStep();
    cover_ = Cover::None;
    hideout_ = {};
    bed_ = {Task::Kind::Use, "", "", ""};
    failedHideouts_.clear();
}

bool Bot::Hidden() const {
    if (hideout_.door.empty()) return Fields(hideout_.path, "EsconditeCama").value("estaEscondido", false);
    return Fields(hideout_.path, "ZonaEscondite").value("esconditeActivo", false);
}

// Straight at a point off the walkable mesh (into a locker): turned to it, then ahead.
void Bot::PushTowards(const Vec3& point, const Sight& sight) {
    const float yaw = YawTo(sight.body, point);
    Turn(sight, yaw, 0, kWalkTurn);
    const float off = std::fabs(Wrap(yaw - sight.bodyYaw));
    input_.Axes(0, off < 15 ? 0.6f : 0.f);
}

// Looks at what the hand should use and taps the hand once it offers that.
void Bot::PressAt(const std::string& target, const Sight& sight) {
    const Vec3 point = AimPoint(target);
    const float yaw = YawTo(sight.eye, point);
    const float pitch = -std::atan2(point.y - sight.eye.y, Horizontal(sight.eye, point)) * kRad2Deg;
    Turn(sight, yaw, pitch, kAimTurn);
    if (sight.handOffered && IsUnder(sight.looked, target) && now_ - lastPress_ > 0.8) Press("E");
}

}  // namespace bot
