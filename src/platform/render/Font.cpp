/*
 * Defines the name tables for text alignments and font faces, pairing each enumerator with its
 * spelling as text.
 */
#include "platform/render/Font.h"

namespace platform {

// Nothing ties this table to the enum at compile time, so a new alignment needs its own row.
const EnumInfo EnumNames<TextAlignment>::info{{
    {"UpperLeft", static_cast<int>(TextAlignment::UpperLeft)},
    {"UpperCenter", static_cast<int>(TextAlignment::UpperCenter)},
    {"UpperRight", static_cast<int>(TextAlignment::UpperRight)},
    {"MiddleLeft", static_cast<int>(TextAlignment::MiddleLeft)},
    {"MiddleCenter", static_cast<int>(TextAlignment::MiddleCenter)},
    {"MiddleRight", static_cast<int>(TextAlignment::MiddleRight)},
    {"LowerLeft", static_cast<int>(TextAlignment::LowerLeft)},
    {"LowerCenter", static_cast<int>(TextAlignment::LowerCenter)},
    {"LowerRight", static_cast<int>(TextAlignment::LowerRight)},
}};

// A new face needs a row here as well as a higher kFontFaceCount.
const EnumInfo EnumNames<FontFace>::info{{
    {"Sans", static_cast<int>(FontFace::Sans)},
    {"Typewriter", static_cast<int>(FontFace::Typewriter)},
    {"Handwritten", static_cast<int>(FontFace::Handwritten)},
}};

}  // namespace platform
