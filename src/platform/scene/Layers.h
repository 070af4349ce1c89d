#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Reflection.h"

namespace platform {

// The 32 collision layers, named by scene data (a [!layers] section: `8 = Interactuable`).
class Layers {
  public:
    static constexpr int kCount = 32;
    static int NameToLayer(std::string_view name);  // -1 when unknown
    static std::string LayerToName(int layer);      // empty when unnamed
    static void SetName(int layer, std::string name);
    static void ResetNames();  // back to the built-in names ("Default" is layer 0)
};

// A set of layers, as queries take it. In scene data: a list of layer names, or "Everything".
struct LayerMask {
    std::uint32_t bits = 0;
    static LayerMask Everything() { return {0xFFFFFFFFu}; }
    static LayerMask Of(std::initializer_list<std::string_view> names);
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    friend bool operator==(LayerMask a, LayerMask b) { return a.bits == b.bits; }
};

template <>
struct FieldTraits<LayerMask> {
    static FieldType Make();
    static const FieldType type;
};

}  // namespace platform
