#include "Bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "StateDump.h"
#include "hiding/EsconditeCama.h"
#include "interaction/Interactuable.h"
#include "interaction/SlotInventario.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiSystem.h"
#include "world/Cajon.h"
#include "world/EscaleraPiscina.h"
#include "world/Puerta.h"

#include "BotSupport.h"
#include "Buttons.h"

namespace bot {

using namespace platform;
using nivel::EscapeStep;
using nlohmann::json;

using namespace detail;

Bot::Bot(World& world, std::vector<Task> tasks, InputRecorder& input, bool hunt, bool verbose)
    : world_(world), input_(input), tasks_(std::move(tasks)), hunt_(hunt), verbose_(verbose) {}

// ---------------------------------------------------------------- reading the world

json Bot::Record(const std::string& path) const {
    GameObject* object = world_.Find(path);
    return object ? desvelo::app::ObjectRecord(*object) : json();
}

json Bot::Fields(const std::string& path, const std::string& type) const {
    const json record = Record(path);
    const json* fields = ComponentOf(record, type);
    return fields ? *fields : json();
}

std::string Bot::CarriedPath(const std::string& id, const Sight& sight) const {
    for (const std::string& path : sight.carried)
        if (Fields(path, "Interactuable").value("idDelObjeto", "") == id) return path;
    return {};
}

Bot::Sight Bot::Look() const {
    Sight s;
    const json player = Record("Jugador"), camera = Record("Jugador/Camara");
    s.victory = Record("Interfaz/PantallaVictoria")["activeInHierarchy"] == true;
    // The last day lost, or the run left for the menu.
    s.gameOver = Record("Interfaz/PantallaGameOver")["activeInHierarchy"] == true || !world_.Find("Interfaz");
    // A capture takes the camera off the player: nothing to see or do until the next day.
    if (!player.is_object() || !camera.is_object()) return s;
    s.body = ToVec3(player["position"]);
    s.bodyYaw = player["rotation"][1].get<float>();
    s.eye = ToVec3(camera["position"]);
    if (const json* look = ComponentOf(camera, "MouseLook")) {
        s.targetYaw = (*look)["rotObjetivoCuerpo"][1].get<float>();
        s.pitch = (*look)["rotacionX"].get<float>();
    }
    if (const json* hand = ComponentOf(camera, "DetectorObjetos"))
        if ((*hand)["ultimoObjetoMirado"].is_string()) s.looked = (*hand)["ultimoObjetoMirado"];
    s.handOffered = Record("Interfaz/Controles/BotonMano")["activeInHierarchy"] == true;
    s.controls = Record("Interfaz/Controles")["activeInHierarchy"] == true;
    const json backpack = Record("Sistemas/Mochila");
    if (const json* m = ComponentOf(backpack, "MenuMochila")) {
        for (const json& item : (*m)["inventario"])
            if (item.is_string()) s.carried.push_back(item);
        if ((*m)["itemSeleccionado"].is_string()) s.held = (*m)["itemSeleccionado"];
        if ((*m)["panelInventario"].is_string())
            s.backpackOpen = Record((*m)["panelInventario"])["activeInHierarchy"] == true;
    }
    s.keypadOpen = Record("Interfaz/Teclado")["activeInHierarchy"] == true;
    return s;
}

// The middle of what the hand must rest on: its box, or the object itself.
Vec3 Bot::AimPoint(const std::string& path) const {
    GameObject* object = world_.Find(path);
    if (!object) return {};
    const json record = desvelo::app::ObjectRecord(*object);
    if (const json* box = ComponentOf(record, "BoxCollider"))
        return object->transform().TransformPoint(ToVec3((*box)["center"]));
    return ToVec3(record["position"]);
}

// The copy of an item the plan means: on its spawn point, or any lying free (one dropped earlier).
std::string Bot::ItemPath(const std::string& id, const std::string& spot) const {
    std::string best;
    for (desvelo::Interactuable* item : world_.FindObjectsOfType<desvelo::Interactuable>(true)) {
        if (item->idDelObjeto != id) continue;
        const std::string path = item->gameObject().Path();
        // One lying free shows; one on its point may still be hidden in a closed drawer.
        if (spot.empty()) {
            if (item->gameObject().ActiveInHierarchy()) return path;
            continue;
        }
        const desvelo::PuntoAparicion* point = nivel::SpawnPointOf(*item);
        if (point ? point->gameObject().Path() == spot : path == spot) return path;
        if (best.empty()) best = path;
    }
    return best;
}

// The television's text, as the screen shows it: the digits of the safe's code.
std::string Bot::ReadCode() const {
    for (const json& record : desvelo::app::ObjectRecords(world_)) {
        const json* tv = ComponentOf(record, "TvSecuencia");
        if (!tv || (*tv)["encendida"] != true || !(*tv)["textoCodigo"].is_string()) continue;
        const json text = Record((*tv)["textoCodigo"]);
        for (const char* type : {"TextMesh", "UiText"})
            if (const json* t = ComponentOf(text, type)) {
                std::string digits;
                for (char c : (*t)["text"].get<std::string>())
                    if (c >= '0' && c <= '9') digits += c;
                return digits;
            }
    }
    return {};
}

// ---------------------------------------------------------------- the plan

std::vector<Bot::Task> Bot::TasksFor(const std::vector<EscapeStep>& steps) {
    std::vector<Task> tasks;
    for (const EscapeStep& step : steps) {
        switch (step.kind) {
            case EscapeStep::Kind::Take:
                tasks.push_back({Task::Kind::Take, step.spot ? step.spot->path : "", step.item,
                                 "taking the " + step.item});
                break;
            case EscapeStep::Kind::Drop:
                tasks.push_back({Task::Kind::Drop, "", step.item, "dropping the " + step.item});
                break;
            case EscapeStep::Kind::Use: {
                const nivel::Mechanism& m = *step.mechanism;
                Task::Kind kind = StartsWith(m.name, "the television ") ? Task::Kind::Read
                                  : StartsWith(m.name, "the keypad ")   ? Task::Kind::Type
                                                                        : Task::Kind::Use;
                tasks.push_back({kind, m.path, m.item, "using " + m.name, m.consumes});
                break;
            }
        }
    }
    return tasks;
}

std::string Bot::Doing() const {
    const Sight s = Look();
    std::string where = "at [" + std::to_string(s.body.x) + ", " + std::to_string(s.body.y) + ", " +
                        std::to_string(s.body.z) + "]";
    if (next_ >= tasks_.size()) return where + ", the plan done and no victory";
    static const char* const kPhases[] = {"walking", "aiming", "pressing", "waiting"};
    return where + ", " + kPhases[static_cast<int>(phase_)] + ", step " + std::to_string(next_ + 1) + " of " +
           std::to_string(tasks_.size()) + ": " + tasks_[next_].what;
}

bool Bot::Done(const Task& task, const Sight& sight) const {
    auto carries = [&](const std::string& id) {
        for (const std::string& path : sight.carried)
            if (Fields(path, "Interactuable").value("idDelObjeto", "") == id) return true;
        return false;
    };
    auto open = [&](const std::string& path) { return Fields(path, "Puerta").value("estaAbierta", false); };
    switch (task.kind) {
        case Task::Kind::Take:
            return carries(task.item);
        case Task::Kind::Drop:
            return !carries(task.item);
        case Task::Kind::Read:
            return !code_.empty();
        case Task::Kind::Type: {
            return Fields("Interfaz/Teclado", "TecladoMicroondas").value("puzleResuelto", false) &&
                   !sight.keypadOpen;
        }
        case Task::Kind::Use:
            // A lock that goes once used (the cabinet's): done, though a hiding place came between.
            if (!world_.Find(task.target)) return true;
            if (Fields(task.target, "Puerta").is_object()) return open(task.target);
            if (task.consumes) return !carries(task.item);
            return presses_ > 0 && now_ - lastPress_ > 2.5;
    }
    return false;
}

// ---------------------------------------------------------------- one frame

Bot::Outcome Bot::Frame(double gameTime) {
    now_ = gameTime;
    const Sight sight = Look();
    if (++frames_ % 30 == 1)
        day_ = std::max(day_, Fields("Sistemas/GameManager", "GameManager").value("diaActual", day_));
    if (sight.victory) {
        Stop();
        return Outcome::Escaped;
    }
    if (sight.gameOver) return Outcome::GameOver;

    // 1. Standing still is a fault only while the bot means to move.
    if (Vec3::Distance(sight.body, lastPosition_) > 0.05f || waiting_ || !sight.controls) {
        lastPosition_ = sight.body;
        stillSince_ = now_;
    }
    if (now_ - stillSince_ > 60) return Outcome::Stuck;

    // 2. The start sequence holds the player in bed until the controls come up; so does a new day
    // after a capture, and the step starts again from there.
    if (!sight.controls) {
        if (hadControls_) {
            if (verbose_) {
                static const char* const kCovers[] = {"out",    "going",   "entering", "shutting",
                                                      "hidden", "opening", "leaving"};
                std::fprintf(stderr, "%.2f s: the controls gone, %s %s\n", now_,
                             kCovers[static_cast<int>(cover_)], hideout_.path.c_str());
            }
            StartStep();
            StopHiding();
        }
        hadControls_ = false;
        Stop();
        return Outcome::Playing;
    }
    hadControls_ = true;
    waiting_ = false;
    if (next_ >= tasks_.size()) {
        Stop();
        return Outcome::Playing;
    }

    // 3. A hunting monster close by: into a hiding place until it has gone.
    if (hunt_ && Hide(sight)) return Outcome::Playing;

    // 4. The step done: the next one. Otherwise one more move towards it.
    const Task& task = tasks_[next_];
    if (phase_ != Phase::Press && Done(task, sight)) {
        ++next_;
        stepSince_ = now_;
        StartStep();
        Stop();
        return Outcome::Playing;
    }
    if (task.kind == Task::Kind::Drop) {
        Drop(task, sight);
        return Outcome::Playing;
    }
    Act(task, sight);
    return Outcome::Playing;
}

void Bot::StartStep() {
    phase_ = Phase::Walk;
    phaseStart_ = now_;
    haveSpot_ = false;
    triedSpots_.clear();
    ledge_ = Ledge::None;
    door_.clear();
    aimTry_ = presses_ = 0;
    typed_ = 0;
}

// The item in the hand, then the drop button.
void Bot::Drop(const Task& task, const Sight& sight) {
    Stop();
    const std::string path = CarriedPath(task.item, sight);
    if (path.empty() || !Hold(path, sight)) return;
    if (sight.backpackOpen)
        Press("Tab");
    else if (now_ - lastPress_ > 0.5)
        Press("Q");
}

void Bot::Act(const Task& task, const Sight& sight) {
    // The backpack shut again once it has served: the hand offers nothing through it.
    if (sight.backpackOpen && !sight.held.empty() && phase_ != Phase::Press) {
        Press("Tab");
        return;
    }
    std::string target = task.kind == Task::Kind::Take ? ItemPath(task.item, task.target) : task.target;
    if (target.empty() || !world_.Find(target)) return;
    // A closed door on the way comes first.
    if (!door_.empty()) {
        if (Fields(door_, "Puerta").value("estaAbierta", false)) {
            door_.clear();
            haveSpot_ = false;
            phase_ = Phase::Walk;
            return;
        }
        target = door_;
    }
    switch (phase_) {
        case Phase::Walk:
            WalkPhase(target, sight);
            return;
        case Phase::Aim:
            AimPhase(task, target, sight);
            return;
        case Phase::Press:
            PressPhase(task, target, sight);
            return;
        case Phase::Wait:
            WaitPhase(task, sight);
            return;
    }
}

// To a spot in reach of the target, over a ledge if the mesh stops at one.
void Bot::WalkPhase(const std::string& target, const Sight& sight) {
    if (!haveSpot_ && !ChooseSpot(target, sight)) return;
    if (!WalkTo(sight)) return;
    if (ledge_ != Ledge::None) {
        if (CrossLedge(sight)) {
            ledge_ = Ledge::None;
            haveSpot_ = false;
        }
        return;
    }
    Stop();
    phase_ = Phase::Aim;
    phaseStart_ = now_;
}

// Look drags until the hand button is offered for the target.
void Bot::AimPhase(const Task& task, const std::string& target, const Sight& sight) {
    if (sight.keypadOpen) {
        phase_ = Phase::Press;
        return;
    }
    // A few points around the middle, for a box whose middle hides behind something.
    static const Vec2 kOffsets[] = {{0, 0}, {0, 4},  {0, -4}, {4, 0}, {-4, 0},
                                    {0, 8}, {0, -8}, {8, 4},  {-8, 4}};
    const Vec3 point = AimPoint(target);
    const Vec2 offset = kOffsets[aimTry_ % std::size(kOffsets)];
    const float yaw = YawTo(sight.eye, point) + offset.x;
    const float pitch =
        -std::atan2(point.y - sight.eye.y, Horizontal(sight.eye, point)) * kRad2Deg + offset.y;
    Turn(sight, yaw, pitch, kAimTurn);
    const bool aligned = std::fabs(Wrap(yaw - sight.bodyYaw)) < 1.5f;
    if (task.kind == Task::Kind::Read) {
        if (aligned) code_ = ReadCode();
        return;
    }
    if (sight.handOffered && IsUnder(sight.looked, target)) {
        phase_ = Phase::Press;
        return;
    }
    // Something the hand opens in the way (a drawer's front, a cabinet's door): open it.
    if (aligned && sight.handOffered && now_ - lastPress_ > 1.5) {
        const json drawer = Fields(sight.looked, "Cajon"), door = Fields(sight.looked, "Puerta");
        if (drawer.is_object() || (door.is_object() && !door.value("estaAbierta", false))) {
            Press("E");
            return;
        }
    }
    if (aligned && now_ - phaseStart_ > 0.6) {
        ++aimTry_;
        phaseStart_ = now_;
        if (aimTry_ % std::size(kOffsets) == 0) {
            // Seen from here it cannot be reached: walk to another spot.
            triedSpots_.push_back(spot_);
            phase_ = Phase::Walk;
            haveSpot_ = false;
        }
    }
}

// The item the target takes in the hand, then the hand button; on the keypad, the code and Return.
void Bot::PressPhase(const Task& task, const std::string& target, const Sight& sight) {
    if (task.kind == Task::Kind::Type && sight.keypadOpen) {
        if (now_ - lastPress_ < 0.2) return;
        if (typed_ < code_.size()) {
            Press(std::string(1, code_[typed_++]));
            return;
        }
        Press("Return");
        phase_ = Phase::Wait;
        phaseStart_ = now_;
        return;
    }
    if (!task.item.empty() && task.kind != Task::Kind::Take && door_.empty()) {
        const std::string item = CarriedPath(task.item, sight);
        if (!item.empty() && !Hold(item, sight)) return;
        if (sight.backpackOpen) {
            Press("Tab");
            return;
        }
        if (!sight.handOffered || !IsUnder(sight.looked, target)) {
            phase_ = Phase::Aim;
            return;
        }
    }
    Press("E");
    ++presses_;
    phase_ = Phase::Wait;
    phaseStart_ = now_;
}

// A deliberate wait for what the press set going (a door swinging, the keypad coming up).
void Bot::WaitPhase(const Task& task, const Sight& sight) {
    waiting_ = true;
    if (task.kind == Task::Kind::Type && sight.keypadOpen && typed_ == 0) {
        phase_ = Phase::Press;
        return;
    }
    if (now_ - phaseStart_ > kSettle + (task.kind == Task::Kind::Type ? 2.0 : 0.0)) {
        phase_ = Phase::Aim;
        phaseStart_ = now_;
        if (task.kind == Task::Kind::Type) typed_ = 0;
    }
}

// ---------------------------------------------------------------- walking

// A point of the walkable mesh from which the eye sees the target within the hand's reach, by the
// shortest path from the feet.
bool Bot::ChooseSpot(const std::string& targetPath, const Sight& sight) {
    const Vec3 target = AimPoint(targetPath);
    const Vec3 feet = Feet(sight);
    float bestLength = 1e30f;
    for (float radius : {0.9f, 1.3f, 1.7f, 2.1f})
        for (int i = 0; i < 16; ++i) {
            const float angle = static_cast<float>(i) * 22.5f * kDeg2Rad;
            const Vec3 around = target + Vec3(std::sin(angle), 0, std::cos(angle)) * radius;
            NavMeshHit hit;
            if (!NavMesh::SamplePosition(around - Vec3(0, 1, 0), hit, 1.6f)) continue;
            if (Horizontal(hit.position, around) > 0.35f) continue;
            const Vec3 eye = hit.position + Vec3(0, kEyeOverFeet, 0);
            const Vec3 toTarget = target - eye;
            const float distance = toTarget.Magnitude();
            if (distance > 2.6f) continue;
            RaycastHit blocked;
            if (std::any_of(triedSpots_.begin(), triedSpots_.end(),
                            [&](const Vec3& tried) { return Vec3::Distance(tried, hit.position) < 0.5f; }))
                continue;
            // Seen, or behind what the hand opens (a drawer's front, a cabinet's door).
            if (Physics::Raycast(eye, toTarget / distance, blocked, distance - 0.05f)) {
                const GameObject& in = blocked.collider->gameObject();
                if (!IsUnder(in.Path(), targetPath) && !in.GetComponentInParent<desvelo::Cajon>() &&
                    !in.GetComponentInParent<desvelo::Puerta>())
                    continue;
            }
            NavMeshPath path;
            if (!NavMesh::CalculatePath(feet, hit.position, path) ||
                path.status != NavMeshPathStatus::PathComplete)
                continue;
            const float length = PathLength(path.corners);
            if (length < bestLength) {
                bestLength = length;
                spot_ = hit.position;
                path_ = path.corners;
            }
        }
    haveSpot_ = bestLength < 1e30f;
    corner_ = 1;
    if (!haveSpot_ && door_.empty()) door_ = DoorInTheWay(target, feet);
    if (!haveSpot_ && door_.empty()) haveSpot_ = PlanLedge(target, feet);
    if (verbose_)
        std::fprintf(stderr, "%.2f s: to %s from [%.2f %.2f %.2f] to [%.2f %.2f %.2f]: %s\n", now_,
                     targetPath.c_str(), feet.x, feet.y, feet.z, spot_.x, spot_.y, spot_.z,
                     haveSpot_ && ledge_ != Ledge::None ? "over a ledge"
                     : haveSpot_                        ? "walking"
                     : door_.empty()                    ? "no way"
                                                        : ("through " + door_).c_str());
    return haveSpot_;
}

// Where the feet stand on the walkable mesh: pressed into a corner or against a wall, the capsule may
// stand just off its edge, from where no path starts.
Vec3 Bot::Feet(const Sight& sight) const {
    const Vec3 feet = sight.body - Vec3(0, 1, 0);
    NavMeshHit hit;
    return NavMesh::SamplePosition(feet, hit, 1.0f) ? hit.position : feet;
}

bool Bot::WalkTo(const Sight& sight) {
    const Vec3 feet = sight.body - Vec3(0, 1, 0);
    while (corner_ < path_.size() && Horizontal(feet, path_[corner_]) < kArrived)
        ++corner_;
    if (corner_ >= path_.size()) return true;
    if (OpenDoorInTheWay(sight)) return false;
    // Steered at a point a little ahead on the path, so the walk stays on the line the mesh keeps
    // clear (off it, the capsule catches on the edge of a stairwell).
    const Vec3 from = path_[corner_ - 1], to = path_[corner_];
    Vec3 along = Vec3(to.x - from.x, 0, to.z - from.z);
    const float length = along.Magnitude();
    Vec3 aim = to;
    if (length > 1e-3f) {
        along = along / length;
        const float t =
            std::clamp(Vec3::Dot(Vec3(feet.x - from.x, 0, feet.z - from.z), along) + kLookAhead, 0.f, length);
        aim = from + along * t;
    }
    const float yaw = YawTo(feet, aim);
    Turn(sight, yaw, 0, kWalkTurn);
    // The joystick pushed towards that point, in the body's frame: full ahead when facing it, slower
    // while the body comes round, still while it faces away.
    const float off = Wrap(yaw - sight.bodyYaw);
    const float push = std::fabs(off) < 20 ? 1.f : std::fabs(off) < 60 ? 0.4f : 0.f;
    // Caught on something the mesh does not know (a door leaf, a frame's edge): a step back and to
    // one side, the sides taken in turn, then the path asked again from there.
    if (now_ < backingOff_) {
        input_.Axes(backOffSide_, -1);
        return false;
    }
    const float radians = off * kDeg2Rad;
    input_.Axes(std::sin(radians) * push, std::cos(radians) * push);
    if (now_ - stillSince_ > 2 && now_ - lastProgress_ > 2) {
        lastProgress_ = now_;
        backingOff_ = now_ + kBackOff;
        backOffSide_ = -backOffSide_;
        haveSpot_ = false;
    }
    return false;
}

// The mesh stops short of a target lower down (the drained pool's bottom): walk to the edge and off
// it. Or the bot stands in a pit under the target: walk to a ladder's foot and climb it.
bool Bot::PlanLedge(const Vec3& target, const Vec3& feet) {
    NavMeshHit end;
    NavMeshPath path;
    if (!NavMesh::SamplePosition(target, end, 3)) return false;
    NavMesh::CalculatePath(feet, end.position, path);
    if (path.corners.empty()) return false;
    const Vec3 stop = path.corners.back();
    ledgeStartY_ = feet.y;
    if (target.y < stop.y - 1) {
        ledge_ = Ledge::Drop;
        path_ = path.corners;
        ledgeToward_ = target;
        return true;
    }
    for (desvelo::EscaleraPiscina* ladder : world_.FindObjectsOfType<desvelo::EscaleraPiscina>()) {
        const std::string at = ladder->gameObject().Path();
        const json box = Fields(at, "BoxCollider");
        if (!box.is_object()) continue;
        const Vec3 centre = AimPoint(at);
        const float half = box["size"][1].get<float>() / 2 * ladder->transform().LossyScale().y;
        NavMeshHit foot;
        if (!NavMesh::SamplePosition(centre - Vec3(0, half, 0), foot, 1.5f) ||
            foot.position.y > feet.y + 0.5f)
            continue;
        if (!NavMesh::CalculatePath(feet, foot.position, path) ||
            path.status != NavMeshPathStatus::PathComplete)
            continue;
        ledge_ = Ledge::Climb;
        path_ = path.corners;
        // Facing the rungs: from the foot through the ladder to the wall it hangs on.
        const Vec3 across = Vec3(centre.x - foot.position.x, 0, centre.z - foot.position.z);
        ledgeToward_ = centre + across.Normalized() * 2;
        return true;
    }
    return false;
}

// Faces the drop or the rungs and pushes ahead; done once standing still at a new level.
bool Bot::CrossLedge(const Sight& sight) {
    const Vec3 feet = sight.body - Vec3(0, 1, 0);
    const float yaw = YawTo(feet, ledgeToward_);
    Turn(sight, yaw, 0, kWalkTurn);
    const bool facing = std::fabs(Wrap(yaw - sight.bodyYaw)) < 10;
    input_.Axes(0, facing ? 1.f : 0.f);
    const bool settled = std::fabs(sight.body.y - ledgeLastY_) < 0.005f;
    ledgeLastY_ = sight.body.y;
    const bool moved = ledge_ == Ledge::Drop ? feet.y < ledgeStartY_ - 1.5f : feet.y > ledgeStartY_ + 2;
    if (!moved || !settled) return false;
    Stop();
    return true;
}

// The target lies beyond a closed door: of the closed doors the bot can walk up to, the one nearest
// the target.
std::string Bot::DoorInTheWay(const Vec3& target, const Vec3& feet) const {
    std::string best;
    float nearest = 1e30f;
    for (desvelo::Puerta* door : world_.FindObjectsOfType<desvelo::Puerta>()) {
        const std::string at = door->gameObject().Path();
        const json fields = Fields(at, "Puerta");
        if (fields.value("estaAbierta", false) || fields.value("esMueble", false)) continue;
        const Vec3 middle = AimPoint(at);
        NavMeshHit front;
        NavMeshPath path;
        if (!NavMesh::SamplePosition(middle, front, 1.5f) ||
            !NavMesh::CalculatePath(feet, front.position, path) ||
            path.status != NavMeshPathStatus::PathComplete)
            continue;
        if (const float d = Vec3::Distance(middle, target); d < nearest) {
            nearest = d;
            best = at;
        }
    }
    return best;
}

// A closed door the hand rests on while walking: open it.
bool Bot::OpenDoorInTheWay(const Sight& sight) {
    if (!sight.handOffered || now_ - lastDoor_ < 1.5) return false;
    const json door = Fields(sight.looked, "Puerta");
    if (!door.is_object() || door.value("estaAbierta", false) || door.value("esMueble", false)) return false;
    Stop();
    Press("E");
    lastDoor_ = now_;
    return true;
}

void Bot::Turn(const Sight& sight, float yaw, float pitch, float maxStep) {
    const float sensitivity = Fields("Jugador/Camara", "MouseLook").value("sensibilidad", 150.f);
    const float perPixel = sensitivity * kDegreesPerPixel;
    const float turn = std::clamp(Wrap(yaw - sight.targetYaw), -maxStep, maxStep);
    const float tilt = std::clamp(sight.pitch - pitch, -maxStep, maxStep);  // a drag up looks up
    if (std::fabs(turn) < 0.05f && std::fabs(tilt) < 0.05f) return;
    input_.Touch("moved", kDragFinger.x, kDragFinger.y, turn / perPixel, tilt / perPixel);
}

void Bot::Stop() {
    input_.Axes(0, 0);
}

// ---------------------------------------------------------------- hands

void Bot::Press(const std::string& key) {
    lastPress_ = now_;
    const std::optional<Vec2> centre = ButtonCentre(world_, key);
    if (!centre) return;
    input_.Touch("began", centre->x, centre->y, 0, 0, 2);
    input_.Touch("ended", centre->x, centre->y, 0, 0, 2);
}

bool Bot::Hold(const std::string& itemPath, const Sight& sight) {
    if (sight.held == itemPath) return true;
    if (now_ - lastPress_ < 0.3) return false;
    if (!sight.backpackOpen) {
        Press("Tab");
        return false;
    }
    // A tap on the item's row.
    lastPress_ = now_;
    if (const std::optional<Vec2> row = RowCentre(itemPath)) {
        input_.Touch("began", row->x, row->y, 0, 0, 2);
        input_.Touch("ended", row->x, row->y, 0, 0, 2);
    }
    return false;
}

// Where the backpack's row of an item is drawn on the screen.
std::optional<Vec2> Bot::RowCentre(const std::string& itemPath) const {
    std::optional<Vec2> centre;
    world_.System<UiSystem>().ForEachElement([&](const UiElement& e) {
        const auto* slot = e.object->GetComponent<desvelo::SlotInventario>();
        if (!slot) return;
        const json record = desvelo::app::ObjectRecord(*e.object);
        const json* fields = ComponentOf(record, "SlotInventario");
        if (fields && (*fields)["miItem"] == itemPath)
            centre = Vec2(e.rect.x + e.rect.width / 2, e.rect.y + e.rect.height / 2);
    });
    return centre;
}

}  // namespace bot
