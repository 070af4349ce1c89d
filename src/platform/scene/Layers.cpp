/*
 * Keeps one process-wide table of layer names and converts layer masks to text and back. Lookups,
 * renames and resets all go through Names(), so a rename affects how later masks are parsed and
 * printed, while masks already built keep their bits.
 */
#include "platform/scene/Layers.h"

#include <array>

namespace platform {

namespace {
std::array<std::string, Layers::kCount>& Names() {
    // Built on the first call, so static initialisers in other files can use it whatever their
    // order.
    static std::array<std::string, Layers::kCount> names = [] {
        // Slots not filled here, such as 3, stay empty and count as unnamed.
        std::array<std::string, Layers::kCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // The lowest index wins if two layers share a name. Unnamed slots are skipped, so an empty
    // name gives -1.
    for (int i = 0; i < kCount; ++i)
        if (!Names()[static_cast<std::size_t>(i)].empty() && Names()[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    return layer >= 0 && layer < kCount ? Names()[static_cast<std::size_t>(layer)] : std::string();
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < kCount) Names()[static_cast<std::size_t>(layer)] = std::move(name);
}

void Layers::ResetNames() {
    for (int i = 6; i < kCount; ++i)
        Names()[static_cast<std::size_t>(i)].clear();
}

LayerMask LayerMask::Of(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    // Unknown names are dropped silently; a list of only unknown names gives an empty mask.
    for (std::string_view n : names)
        if (int layer = Layers::NameToLayer(n); layer >= 0) mask.bits |= 1u << layer;
    return mask;
}

FieldType FieldTraits<LayerMask>::Make() {
    FieldType t = detail::Scalar<LayerMask>(FieldKind::Named, "layer mask");
    t.toName = [](const void* v) {
        std::uint32_t bits = static_cast<const LayerMask*>(v)->bits;
        if (bits == 0xFFFFFFFFu) return std::string("Everything");
        std::string names;
        // With the built-in names, bits 0 and 3 give "Default,3": an unnamed layer is written as
        // its number, which fromName can read back.
        for (int i = 0; i < Layers::kCount; ++i)
            if ((bits >> i) & 1u) {
                std::string name = Layers::LayerToName(i);
                names += (names.empty() ? "" : ",") + (name.empty() ? std::to_string(i) : name);
            }
        return names.empty() ? std::string("Nothing") : names;
    };
    // "Everything", "Nothing", or layer names or numbers separated by commas.
    t.fromName = [](void* v, std::string_view text, std::string& error) {
        // Parsed into a local, so an error partway leaves the target unchanged.
        LayerMask mask;
        if (text == "Everything") {
            *static_cast<LayerMask*>(v) = LayerMask::Everything();
            return true;
        }
        if (text != "Nothing" && !text.empty()) {
            while (!text.empty()) {
                std::size_t comma = text.find(',');
                std::string_view name = text.substr(0, comma);
                while (!name.empty() && name.front() == ' ')
                    name.remove_prefix(1);
                while (!name.empty() && name.back() == ' ')
                    name.remove_suffix(1);
                int layer = Layers::NameToLayer(name);
                // Names take precedence over numbers. The two-digit limit keeps std::stoi from
                // overflowing; "40" still gets through here and is refused by the range check
                // below.
                if (layer < 0 && !name.empty() &&
                    name.find_first_not_of("0123456789") == std::string_view::npos && name.size() <= 2)
                    layer = std::stoi(std::string(name));
                if (layer < 0 || layer >= Layers::kCount) {
                    error = "no layer named '" + std::string(name) + "'";
                    return false;
                }
                mask.bits |= 1u << layer;
                // A trailing comma is accepted because nothing is left to parse, but an empty
                // entry between two commas is an error.
                text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
            }
        }
        *static_cast<LayerMask*>(v) = mask;
        return true;
    };
    return t;
}
const FieldType FieldTraits<LayerMask>::type = FieldTraits<LayerMask>::Make();

}  // namespace platform
