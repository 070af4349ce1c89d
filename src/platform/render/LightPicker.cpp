/*
 * Chooses which of a frame's lights shine on each lit mesh and text. PickLights first has Reset
 * boil the lights down to the lamps that can contribute, then encloses each item in a world-space
 * sphere and asks Pick for the strongest lamps there. Results are indices into the frame's light
 * list, so they hold only while that list keeps its order.
 */
#include "platform/render/LightPicker.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace platform {

namespace {

struct Candidate {
    float strength;
    std::uint16_t index;
};

// Equal strengths fall back to the lower index, so the choice between equally bright lamps is
// always the same.
bool Brighter(const Candidate& a, const Candidate& b) {
    return a.strength != b.strength ? a.strength > b.strength : a.index < b.index;
}

}  // namespace

// The columns are the images of the model's axes, so their lengths are its scales: scaling by 1, 2
// and 3 gives 3. Squares are compared so that one root is enough.
float LargestScale(const Mat4& m) {
    float largest = 0;
    for (int c = 0; c < 3; ++c) {
        const Vec3 column{m.At(0, c), m.At(1, c), m.At(2, c)};
        largest = std::max(largest, column.SqrMagnitude());
    }
    return std::sqrt(largest);
}

// Using the largest scale keeps the sphere around the mesh when the axes are scaled unevenly.
Sphere LitSphere(const Mesh& mesh, const Mat4& model) {
    return {model.MultiplyPoint(mesh.SphereCentre()), mesh.SphereRadius() * LargestScale(model)};
}

// Centres the sphere on the glyphs' flat bounding box and reaches to its upper corner. Without
// vertices the box shrinks to the model's origin and the radius is 0.
Sphere LitSphere(const DrawList2D& glyphs, const Mat4& model) {
    Vec2 lo = glyphs.vertices.empty() ? Vec2{} : glyphs.vertices[0].position, hi = lo;
    for (const Vertex2D& v : glyphs.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
    }
    const Vec3 centre = model.MultiplyPoint({(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, 0});
    const Vec3 corner = model.MultiplyPoint({hi.x, hi.y, 0});
    return {centre, Vec3::Distance(centre, corner)};
}

void LightPicker::Reset(const std::vector<LightItem>& lights) {
    lamps_.clear();
    // Indices are stored in 16 bits, so lights past this limit are ignored.
    const std::size_t count = std::min<std::size_t>(lights.size(), std::numeric_limits<std::uint16_t>::max());
    for (std::size_t i = 0; i < count; ++i) {
        const LightItem& l = lights[i];
        if (l.intensity <= 0 || (l.color.r <= 0 && l.color.g <= 0 && l.color.b <= 0)) continue;
        const bool directional = l.type == LightType::Directional;
        if (!directional && l.range <= 0) continue;
        if ((directional || l.type == LightType::Spot) && l.direction.Normalized() == Vec3::Zero()) continue;
        Lamp lamp;
        lamp.at = l.position;
        // Infinite reach marks a directional light, which Pick then neither culls nor fades by
        // distance.
        lamp.reach = directional ? std::numeric_limits<float>::infinity() : l.range;
        lamp.brightness = std::max({l.color.r, l.color.g, l.color.b}) * l.intensity;
        lamp.index = static_cast<std::uint16_t>(i);
        lamps_.push_back(lamp);
    }
}

ItemLights LightPicker::Pick(const Sphere& sphere) const {
    // The first ones in the frame's order until the list is full; from then on sorted, brightest
    // first, and a brighter newcomer pushes out the faintest.
    std::array<Candidate, kMaxItemLights> best;
    int count = 0;
    bool full = false;
    for (const Lamp& l : lamps_) {
        float strength = l.brightness;  // at the nearest point of the sphere, as the shader falls off
        if (std::isfinite(l.reach)) {
            // Zero when the lamp is inside the sphere. At reach 10 and d 5, x is 0.25 and the
            // window factor 0.5625, before the division by the bulb falloff.
            const float d = std::max(Vec3::Distance(sphere.centre, l.at) - sphere.radius, 0.0f);
            if (d >= l.reach) continue;
            const float x = d * d / (l.reach * l.reach);
            strength *= (1 - x) * (1 - x) / (1 + kBulbFalloff * d * d);
        }
        const Candidate c{strength, l.index};
        if (count < kMaxItemLights) {
            best[static_cast<std::size_t>(count++)] = c;
            continue;
        }
        // Sorting waits for the first lamp beyond the limit, so a list that never overflows keeps
        // the frame's order instead of running by brightness.
        if (!full) {
            std::sort(best.begin(), best.end(), Brighter);
            full = true;
        }
        if (!Brighter(c, best.back())) continue;
        // Shifts fainter entries down one place, overwriting the last, until the newcomer's place
        // is found; the list stays sorted for the next comparison.
        std::size_t at = best.size() - 1;
        for (; at > 0 && Brighter(c, best[at - 1]); --at)
            best[at] = best[at - 1];
        best[at] = c;
    }
    ItemLights out;
    out.count = count;
    for (int k = 0; k < count; ++k)
        out.index[static_cast<std::size_t>(k)] = best[static_cast<std::size_t>(k)].index;
    return out;
}

void PickLights(RenderFrame& frame) {
    LightPicker picker;
    picker.Reset(frame.lights);
    for (DrawItem& item : frame.items) {
        // Cleared before the skip below, so unlit items and those without a mesh end up with no
        // lights.
        item.lights = {};
        if (!item.mesh || (item.material && item.material->unlit)) continue;
        item.lights = picker.Pick(LitSphere(*item.mesh, item.model));
    }
    for (TextItem& text : frame.texts) {
        text.lights = {};
        if (!text.unlit && !text.glyphs.indices.empty())
            text.lights = picker.Pick(LitSphere(text.glyphs, text.model));
    }
}

}  // namespace platform
