#pragma once

namespace platform {

// The desktop pointer: locked to the window or free, shown or hidden. The window backend applies it.
class Cursor {
  public:
    static void SetLocked(bool locked);
    static bool Locked();
    static void SetVisible(bool visible);
    static bool Visible();
};

}  // namespace platform
