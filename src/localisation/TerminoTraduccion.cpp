/*
 * Presents a term to the reflection code as one flat list of strings. Element 0 is the key and
 * element i is textos[i - 1]; the size, resize and access functions must all keep that shift.
 */
#include "localisation/TerminoTraduccion.h"

using namespace platform;

namespace platform {

using desvelo::TerminoTraduccion;

FieldType FieldTraits<TerminoTraduccion>::Make() {
    FieldType t = detail::Scalar<TerminoTraduccion>(FieldKind::List, "term");
    t.element = &FieldTypeOf<std::string>();
    t.size = [](const void* v) {
        const auto& termino = *static_cast<const TerminoTraduccion*>(v);
        return termino.textos.size() + 1;
    };
    t.resize = [](void* v, std::size_t n) {
        auto& termino = *static_cast<TerminoTraduccion*>(v);
        if (n == 0) termino.clave.clear();
        // A length of 3 leaves the key and two texts. Zero is handled apart because n - 1 would
        // wrap around to a huge size.
        termino.textos.resize(n == 0 ? 0 : n - 1);
    };
    t.at = [](void* v, std::size_t i) -> void* {
        auto& termino = *static_cast<TerminoTraduccion*>(v);
        return i == 0 ? &termino.clave : &termino.textos[i - 1];
    };
    t.constAt = [](const void* v, std::size_t i) -> const void* {
        const auto& termino = *static_cast<const TerminoTraduccion*>(v);
        return i == 0 ? &termino.clave : &termino.textos[i - 1];
    };
    return t;
}

const FieldType FieldTraits<TerminoTraduccion>::type = FieldTraits<TerminoTraduccion>::Make();

}  // namespace platform
