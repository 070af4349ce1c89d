#include "player/MouseLook.h"

namespace desvelo {
DESVELO_COMPONENT(MouseLook);
}
