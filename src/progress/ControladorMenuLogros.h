#pragma once

#include "platform/scene/Component.h"
#include "progress/UI_Logro.h"

namespace desvelo {

// The achievements panel of the menu: each time it is shown, every strip reads its achievement from
// the preferences store (so it shows the saved state with or without the achievements manager).
class ControladorMenuLogros final : public platform::Component {
  public:
    platform::Ref<UI_Logro> uiLogroCualquiera;
    platform::Ref<UI_Logro> uiLogroDificil;
    platform::Ref<UI_Logro> uiLogroExtremo;
    platform::Ref<UI_Logro> uiLogroSpeedrun;
    platform::Ref<UI_Logro> uiLogroSinMorir;
    platform::Ref<UI_Logro> uiLogroMuertes25;
    platform::Ref<UI_Logro> uiLogroMuertes50;
    platform::Ref<UI_Logro> uiLogroMuertes100;

    void ActualizarPantallaLogros();

    void Reflect(platform::Reflector& r) override;
    void OnEnable() override;
};

}  // namespace desvelo
