/*
 * Records trigger and collision notifications as text in one shared log, so a test can compare
 * what several objects heard, in order. The callbacks append to the log and tests drain it between
 * steps. Collisions are also kept whole on each listener, for checks on contacts and velocities.
 */
#pragma once

// What the physics tests listen with: every notification logged as "<object>.<call>(<other object>)".

#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace testsupport {

// Inline, so that the files including this header share one log.
inline std::vector<std::string> gEvents;

// The events logged since the last call.
inline std::vector<std::string> TakeEvents() {
    std::vector<std::string> out;
    out.swap(gEvents);
    return out;
}

class Listener final : public platform::Component {
  public:
    std::vector<platform::Collision> collisions;
    void OnTriggerEnter(platform::Collider& other) override { Log("Enter", other); }
    void OnTriggerStay(platform::Collider& other) override { Log("Stay", other); }
    void OnTriggerExit(platform::Collider& other) override { Log("Exit", other); }
    void OnCollisionEnter(const platform::Collision& c) override {
        Log("Hit", *c.collider);
        collisions.push_back(c);
    }

  private:
    void Log(const char* what, platform::Collider& other) {
        gEvents.push_back(gameObject().Name() + "." + what + "(" + other.gameObject().Name() + ")");
    }
};

}  // namespace testsupport
