#pragma once

// A player that escapes the house with what a person has: the joystick's axes, look drags on the
// right half of the screen and taps on the on-screen buttons. It sees the world through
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
    // The last day of the run it saw begin: each one after the first followed a capture.
    int Day() const { return day_; }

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

    // Hiding from a hunting monster, under a bed or in a locker (BotHiding.cpp).
    struct Threat {
        platform::Vec3 at;
        float distance = 1e30f;
        bool chasing = false;  // after the bot, or searching close by where it last saw or heard it
        bool running = false;  // after the bot: the chase's music plays
        bool seesBot = false;  // a clear line from its eyes, and the bot in its cone or very close
        bool close = false;    // it sees the bot, or soon will, or hears its steps
    };
    struct Hideout {
        std::string path;  // the bed, or the locker's zone
        std::string door;  // a locker's door
        platform::Vec3 front;
    };
    enum class Cover { None, Going, Entering, Shutting, Hidden, Opening, Leaving };
    Threat Sense(const Sight& sight);
    bool ChooseHideout(const Threat& threat, const Sight& sight, bool onlySafe = false);
    bool Hide(const Sight& sight);
    void GoToHideout(const Threat& threat, const Sight& sight);
    void Enter(const Sight& sight);
    void WaitHidden(const Threat& threat);
    void LeaveLocker(const Sight& sight);
    void StopHiding();
    bool Hidden() const;
    void PushTowards(const platform::Vec3& point, const Sight& sight);
    void PressAt(const std::string& target, const Sight& sight);  // aims at it, taps the hand when offered
    void StartStep();
    void Drop(const Task& task, const Sight& sight);
    void Act(const Task& task, const Sight& sight);
    void WalkPhase(const std::string& target, const Sight& sight);
    void AimPhase(const Task& task, const std::string& target, const Sight& sight);
    void PressPhase(const Task& task, const std::string& target, const Sight& sight);
    void WaitPhase(const Task& task, const Sight& sight);

    // Walking: the standing spot near a target, the path there, the joystick and the turns.
    bool ChooseSpot(const std::string& targetPath, const Sight& sight);
    platform::Vec3 Feet(const Sight& sight) const;
    bool WalkTo(const Sight& sight);  // true on arrival
    void Turn(const Sight& sight, float yaw, float pitch, float maxStep);
    void Stop();
    bool OpenDoorInTheWay(const Sight& sight);
    bool PlanLedge(const platform::Vec3& target, const platform::Vec3& feet);
    bool CrossLedge(const Sight& sight);  // true once across
    std::string DoorInTheWay(const platform::Vec3& target, const platform::Vec3& feet) const;

    // Hands: the item in hand, the hand button.
    bool Hold(const std::string& itemPath, const Sight& sight);  // true when held
    // A tap on the shown button that a key is the shortcut of; nothing when none shows.
    void Press(const std::string& key);
    std::optional<platform::Vec2> RowCentre(const std::string& itemPath) const;

    platform::Vec3 AimPoint(const std::string& path) const;
    // The copy of an item lying on `spot` (a spawn point's path), or anywhere when it is empty.
    std::string ItemPath(const std::string& id, const std::string& spot) const;
    std::string ReadCode() const;

    platform::World& world_;
    InputRecorder& input_;
    std::vector<Task> tasks_;
    bool hunt_, verbose_;
    Cover cover_ = Cover::None;
    Hideout hideout_;
    Task bed_{Task::Kind::Use, "", "", ""};    // the bed, as a thing to use
    std::vector<std::string> failedHideouts_;  // ones it could not get into, this time
    double coverSince_ = 0, clearSince_ = 0, lastChoice_ = -10;
    float walkedDistance_ = 1e30f;  // the monster's walk to the bot, asked a few times a second
    double walkedDistanceAt_ = -10;
    double stepSince_ = 0;  // when the step in hand became the next one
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
    int day_ = 1;
    long long frames_ = 0;
};

}  // namespace bot
