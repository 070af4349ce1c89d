/*
 * Holds two process-wide flags for the pointer; the setters only store them, for other code to
 * read.
 */
#include "platform/input/Cursor.h"

namespace platform {

namespace {
bool gLocked = false;
bool gVisible = true;
}  // namespace

void Cursor::SetLocked(bool locked) {
    gLocked = locked;
}
bool Cursor::Locked() {
    return gLocked;
}
void Cursor::SetVisible(bool visible) {
    gVisible = visible;
}
bool Cursor::Visible() {
    return gVisible;
}

}  // namespace platform
