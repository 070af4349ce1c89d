#pragma once

#include <string>
#include <vector>

#include "platform/scene/Reflection.h"

namespace desvelo {

// One entry of the term table: a key and its text in each language, by language index.
struct TerminoTraduccion {
    std::string clave;
    std::vector<std::string> textos;
};

}  // namespace desvelo

namespace platform {

// In scene data a term is one list, the key first and then one text per language:
//     [LBL_DIA, "Día {0}", "Day {0}"]
// so the loader checks every element as a text and names the entry of a bad one.
template <>
struct FieldTraits<desvelo::TerminoTraduccion> {
    static FieldType Make();
    static const FieldType type;
};

}  // namespace platform
