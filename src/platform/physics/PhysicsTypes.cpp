/*
 * Pairs each CollisionDetectionMode value with its name; a new enumerator needs its entry added by
 * hand.
 */
#include "platform/physics/PhysicsTypes.h"

namespace platform {

const EnumInfo EnumNames<CollisionDetectionMode>::info{{
    {"Discrete", static_cast<int>(CollisionDetectionMode::Discrete)},
    {"Continuous", static_cast<int>(CollisionDetectionMode::Continuous)},
}};

}  // namespace platform
