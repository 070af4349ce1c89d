#pragma once

// Sound: clips, sources, the listener and the world's audio system.

#include "platform/AudioClip.h"
#include "platform/AudioClips.h"
#include "platform/AudioListener.h"
#include "platform/AudioSource.h"
#include "platform/AudioSystem.h"
