#pragma once

// A player that escapes the house with what a person has: the joystick's axes, look drags on the
// right half of the screen and the on-screen buttons (their shortcut keys). It sees the world through
// the objects' records, walks the walkable mesh and follows the escape the level planner found for
// the run's placement, one step at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/scene/World.h"

#include "../nivel/Escape.h"
#include "InputRecorder.h"

namespace bot {

class Bot {
  public:
    enum class Outcome { Playing, Escaped, Stuck, GameOver };
    // One thing to do on the way to the next step of the plan.
    struct Task {
        enum class Kind { Take, Drop, Use, Read, Type };
        Kind kind;
        std::string target;  // the object's path
        std::string item;    // the item's identifier it needs in the hand, or drops
        std::string what;    // for messages
        bool consumes = false;
    };
    // The planner's steps as things to do in the house: made while the planner's model lives.
    static std::vector<Task> TasksFor(const std::vector<nivel::EscapeStep>& steps);

    // `hunt`: the monster hunts, and the bot hides from it. `verbose`: where each walk goes, on stderr.
    Bot(platform::World& world, std::vector<Task> tasks, InputRecorder& input, bool hunt = false,
        bool verbose = false);

    // Looks, decides and queues this frame's input (played by the recorder before the step).
    Outcome Frame(double gameTime);
    // What the bot was doing and where, for a run that gives up.
    std::string Doing() const;

  private:
    // What the screen and the records show this frame.
    struct Sight {
        platform::Vec3 body;  // the capsule's centre
        platform::Vec3 eye;   // the camera
        float bodyYaw = 0;    // where the body faces now
        float targetYaw = 0;  // where the look drags have turned it (it follows smoothly)
        float pitch = 0;      // the camera's pitch target, down positive
        std::string looked;   // what the hand's ray rests on
        bool handOffered = false;
        bool controls = false;  // the touch controls are up: the player can act
        bool backpackOpen = false;
        bool keypadOpen = false;
        std::vector<std::string> carried;  // item paths, in the backpack's order
        std::string held;
        bool victory = false;
        bool gameOver = false;
    };
    enum class Phase { Walk, Aim, Press, Wait };

    Sight Look() const;
    nlohmann::json Record(const std::string& path) const;
    // One component's fields in an object's record; null when it has none.
    nlohmann::json Fields(const std::string& path, const std::string& type) const;
    std::string CarriedPath(const std::string& id, const Sight& sight) const;
    bool Done(const Task& task, const Sight& sight) const;
    bool Hide(const Sight& sight);
    void StartStep();
    void Drop(const Task& task, const Sight& sight);
    void Act(const Task& task, const Sight& sight);
    void WalkPhase(const std::string& target, const Sight& sight);
    void AimPhase(const Task& task, const std::string& target, const Sight& sight);
    void PressPhase(const Task& task, const std::string& target, const Sight& sight);
    void WaitPhase(const Task& task, const Sight& sight);

    // Walking: the standing spot near a target, the path there, the joystick and the turns.
    bool ChooseSpot(const std::string& targetPath, const Sight& sight);
    bool WalkTo(const Sight& sight);  // true on arrival
    void Turn(const Sight& sight, float yaw, float pitch, float maxStep);
    void Stop();
    bool OpenDoorInTheWay(const Sight& sight);
    bool PlanLedge(const platform::Vec3& target, const platform::Vec3& feet);
    bool CrossLedge(const Sight& sight);  // true once across
    std::string DoorInTheWay(const platform::Vec3& target, const platform::Vec3& feet) const;

    // Hands: the item in hand, the hand button.
    bool Hold(const std::string& itemPath, const Sight& sight);  // true when held
    void Press(const std::string& key);                          // a button's shortcut
    std::optional<platform::Vec2> RowCentre(const std::string& itemPath) const;

    platform::Vec3 AimPoint(const std::string& path) const;
    // The copy of an item lying on `spot` (a spawn point's path), or anywhere when it is empty.
    std::string ItemPath(const std::string& id, const std::string& spot) const;
    std::string ReadCode() const;

    platform::World& world_;
    InputRecorder& input_;
    std::vector<Task> tasks_;
    bool hunt_, verbose_;
    Task bed_{Task::Kind::Use, "", "", ""};  // the bed the bot hides under, while it does
    double safeSince_ = 0;
    std::size_t next_ = 0;

    Phase phase_ = Phase::Walk;
    std::vector<platform::Vec3> path_;
    std::size_t corner_ = 0;
    platform::Vec3 spot_;
    bool haveSpot_ = false;
    std::vector<platform::Vec3> triedSpots_;  // spots from which the target could not be aimed at
    int aimTry_ = 0;
    double phaseStart_ = 0, now_ = 0, lastPress_ = -10, lastDoor_ = -10;
    int presses_ = 0;
    // A drop or a climb the mesh does not walk: off the deck into the drained pool, up its ladder.
    enum class Ledge { None, Drop, Climb } ledge_ = Ledge::None;
    platform::Vec3 ledgeToward_;
    float ledgeStartY_ = 0, ledgeLastY_ = 0;
    std::string door_;  // a closed door to open before the target can be reached
    std::string code_;
    std::size_t typed_ = 0;

    platform::Vec3 lastPosition_;
    double stillSince_ = 0, lastProgress_ = 0, backingOff_ = 0;
    float backOffSide_ = 1;
    bool waiting_ = false;  // a deliberate wait: standing still is no fault
    bool hadControls_ = false;
};

}  // namespace bot
