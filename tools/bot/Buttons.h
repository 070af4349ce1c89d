#pragma once

// The on-screen buttons as a thumb finds them: only where a tap really lands on the button, not on
// something drawn over it.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/World.h"

namespace bot {

// The middle of the shown button whose shortcut (or second shortcut) `key` is; nothing when none shows.
std::optional<platform::Vec2> ButtonCentre(const platform::World& world, const std::string& key);
// The middles of every shown button a tap would reach, back to front.
std::vector<platform::Vec2> ShownButtons(const platform::World& world);

}  // namespace bot
