/*
 * Leaves the draw list empty, whatever the world or size.
 */
#include "platform/UiPainter.h"

namespace platform {

void PaintInterface(World&, int, int, UiDrawList& out) { out.Clear(); }

}  // namespace platform
