#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace desvelo {

// The shelf by the television: the red book from the hand goes on it and the television comes on.
class PuzleLibro final : public platform::Component {
  public:
    std::string idRequerido = "LibroRojo";
    std::string claveMensajeError = "MSG_FALTA_LIBRO";
    platform::Ref<platform::GameObject> libroOculto;  // the book on the shelf, shown once placed
    bool puzleResuelto = false;

    void Interactuar();
    void ColocarLibro();

    void Reflect(platform::Reflector& r) override;
    void Start() override;
};

}  // namespace desvelo
