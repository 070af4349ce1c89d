#include "player/JugadorMovimiento.h"

namespace desvelo {
DESVELO_COMPONENT(JugadorMovimiento);
}
