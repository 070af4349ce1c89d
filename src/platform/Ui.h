#pragma once

// The interface components, in one include for game code.

#include "platform/UiButton.h"
#include "platform/UiCanvas.h"
#include "platform/UiGroup.h"
#include "platform/UiImage.h"
#include "platform/UiRect.h"
#include "platform/UiSlider.h"
#include "platform/UiSystem.h"
#include "platform/UiText.h"
#include "platform/UiToggle.h"
#include "platform/UiVerticalLayout.h"
#include "platform/VirtualJoystick.h"
