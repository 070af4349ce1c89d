#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {

struct Plane {
    Vec3 normal;
    float d = 0;
    float Distance(Vec3 p) const { return Vec3::Dot(normal, p) + d; }
};

// The six planes of a view-projection matrix, facing inwards (GL clip space: -w <= x, y, z <= w).
struct Frustum {
    Plane planes[6];

    explicit Frustum(const Mat4& m) {
        auto row = [&m](int r) {
            return std::array<float, 4>{m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)};
        };
        const auto w = row(3);
        int n = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const auto a = row(axis);
            for (float sign : {1.f, -1.f}) {
                Plane& p = planes[n++];
                p.normal = {w[0] + sign * a[0], w[1] + sign * a[1], w[2] + sign * a[2]};
                p.d = w[3] + sign * a[3];
                const float length = p.normal.Magnitude();
                if (length > 0) {
                    p.normal /= length;
                    p.d /= length;
                }
            }
        }
    }

    bool Touches(Vec3 centre, float radius) const {
        for (const Plane& p : planes)
            if (p.Distance(centre) < -radius) return false;
        return true;
    }
};

// World to view space for a camera at `position` turned by `rotation`: the inverse of its pose
// without scale, so a scaled parent never squashes the picture.
Mat4 ViewMatrix(Vec3 position, Quat rotation) {
    const Vec3 axes[3] = {rotation.Right(), rotation.Up(), rotation.Forward()};
    Mat4 view = Mat4::Identity();
    for (int i = 0; i < 3; ++i) {
        view.At(i, 0) = axes[i].x;
        view.At(i, 1) = axes[i].y;
        view.At(i, 2) = axes[i].z;
        view.At(i, 3) = -Vec3::Dot(axes[i], position);
    }
    return view;
}

Camera* MainCameraOf(World& world) {
    return Camera::MainOf(world);
}

}  // namespace

void RenderSystem::BuildFrame(RenderFrame& frame, int width, int height) {
    frame.width = width;
    frame.height = height;
    frame.time = static_cast<float>(world_.Clock().realTime);  // the grain keeps moving while paused
    frame.items.clear();
    frame.lights.clear();
    transparent_.clear();

    // The first enabled volume; none draws the scene plainly.
    frame.post = PostProcessProfile::Plain();
    frame.ambient = RenderFrame{}.ambient;
    for (const PostProcessVolume* volume : volumes_) {
        if (!volume->IsActiveAndEnabled()) continue;
        frame.post = volume->profile;
        frame.ambient = volume->ambientLight;
        break;
    }

    Camera* camera = MainCameraOf(world_);
    frame.hasCamera = camera != nullptr;
    std::size_t textCount = 0;
    if (camera) {
        const Transform& eye = camera->transform();
        frame.cameraPosition = eye.Position();
        frame.view = ViewMatrix(frame.cameraPosition, eye.Rotation());
        const float aspect =
            width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
        frame.nearClip = camera->nearClipPlane;
        frame.farClip = camera->farClipPlane;
        frame.projection = Mat4::Perspective(camera->fieldOfView, aspect, frame.nearClip, frame.farClip);
        frame.background = camera->backgroundColor;
        const Frustum frustum(frame.projection * frame.view);

        for (const Light* light : lights_) {
            if (!light->IsActiveAndEnabled()) continue;
            const Transform& t = light->transform();
            LightItem item;
            item.type = light->type;
            item.position = t.Position();
            item.direction = t.Forward();
            item.color = light->color;
            item.intensity = light->intensity;
            item.range = light->range;
            item.cosOuter = std::cos(light->spotAngle * 0.5f * kDeg2Rad);
            // An inner cone wider than the outer one would turn the fade inside out.
            item.cosInner = std::max(std::cos(light->innerSpotAngle * 0.5f * kDeg2Rad), item.cosOuter);
            if (item.type != LightType::Directional && !frustum.Touches(item.position, item.range)) continue;
            frame.lights.push_back(item);
        }
        // Nearest reach first: the order an item takes its lamps in while it has room for all of them.
        // Insertion sort: a handful of lights, stable, and no scratch memory.
        auto reach = [&frame](const LightItem& l) {
            return l.type == LightType::Directional
                       ? -1e30f
                       : Vec3::Distance(l.position, frame.cameraPosition) - l.range;
        };
        for (std::size_t i = 1; i < frame.lights.size(); ++i) {
            const LightItem moving = frame.lights[i];
            const float key = reach(moving);
            std::size_t j = i;
            for (; j > 0 && reach(frame.lights[j - 1]) > key; --j)
                frame.lights[j] = frame.lights[j - 1];
            frame.lights[j] = moving;
        }
        lightPicker_.Reset(frame.lights);

        // Outlines by the object they sit on, for a quick look-up from every renderer up its parents.
        // Two enabled on one object: the one enabled first.
        outlineOwners_.clear();
        for (const Outline* outline : outlines_)
            if (outline->IsActiveAndEnabled()) outlineOwners_.emplace_back(&outline->gameObject(), outline);
        // Insertion sort: there are few, it keeps ties in order, and it needs no scratch memory.
        for (std::size_t i = 1; i < outlineOwners_.size(); ++i)
            for (std::size_t j = i; j > 0 && outlineOwners_[j].first < outlineOwners_[j - 1].first; --j)
                std::swap(outlineOwners_[j], outlineOwners_[j - 1]);

        std::uint32_t order = 0;
        for (MeshRenderer* renderer : renderers_) {
            const Mesh* mesh = renderer->mesh.get();
            if (!mesh || !renderer->IsActiveAndEnabled()) continue;
            MeshRenderer::Placement& place = renderer->placement_;
            const Transform& pose = renderer->transform();
            if (!place.valid || place.meshId != mesh->Id() || place.meshVersion != mesh->Version() ||
                place.changeCount != pose.ChangeCount()) {
                place.valid = true;
                place.meshId = mesh->Id();
                place.meshVersion = mesh->Version();
                place.changeCount = pose.ChangeCount();
                place.model = pose.LocalToWorldMatrix();
                place.centre = place.model.MultiplyPoint((mesh->BoundsMin() + mesh->BoundsMax()) * 0.5f);
                place.radius =
                    (mesh->BoundsMax() - mesh->BoundsMin()).Magnitude() * 0.5f * LargestScale(place.model);
                place.lit = LitSphere(*mesh, place.model);
            }
            if (!frustum.Touches(place.centre, place.radius)) continue;

            DrawItem item;
            item.mesh = mesh;
            item.material = &renderer->material;
            item.model = place.model;
            if (!renderer->material.unlit) item.lights = lightPicker_.Pick(place.lit);
            // The nearest outline up the hierarchy wins.
            if (!outlineOwners_.empty()) {
                for (const Transform* t = &pose; t && !item.outlined; t = t->Parent()) {
                    const GameObject* owner = &t->gameObject();
                    auto it = std::lower_bound(
                        outlineOwners_.begin(), outlineOwners_.end(), owner,
                        [](const auto& entry, const GameObject* o) { return entry.first < o; });
                    if (it == outlineOwners_.end() || it->first != owner) continue;
                    item.outlined = true;
                    item.outlineColor = it->second->color;
                    item.outlineWidth = it->second->width;
                }
            }

            if (renderer->material.transparent)
                transparent_.push_back({(place.centre - frame.cameraPosition).SqrMagnitude(), order++, item});
            else
                frame.items.push_back(item);
        }
        // Blended surfaces after the solid ones, farthest first; ties keep their order.
        std::sort(transparent_.begin(), transparent_.end(), [](const Transparent& a, const Transparent& b) {
            return a.distanceSq != b.distanceSq ? a.distanceSq > b.distanceSq : a.order < b.order;
        });
        for (const Transparent& t : transparent_)
            frame.items.push_back(t.item);

        for (const TextMesh* text : texts_) {
            if (text->text.empty() || !text->IsActiveAndEnabled()) continue;
            const Font& font = Font::Get(text->font);
            if (frame.texts.size() <= textCount) frame.texts.emplace_back();
            TextItem& item = frame.texts[textCount++];
            item.model = text->transform().LocalToWorldMatrix();
            item.unlit = text->unlit;
            item.glyphs.Clear();
            // A box of no size at the object's origin: the anchor says which point of the text sits there.
            glyphs_.clear();
            font.Layout(text->text, text->characterSize, Rect{}, text->anchor, false, glyphs_);
            const Texture* atlas = font.Atlas().get();
            for (const GlyphQuad& q : glyphs_)
                item.glyphs.AddQuad(q.min, q.max, q.uvMin, q.uvMax, text->color, atlas);
            item.lights = {};
            if (!item.unlit && !item.glyphs.indices.empty())
                item.lights = lightPicker_.Pick(LitSphere(item.glyphs, item.model));
        }
    }
    frame.texts.resize(textCount);

    frame.overlay.Clear();
    for (const WorldSystem* system : world_.Systems())
        if (const auto* overlay = dynamic_cast<const ScreenOverlay*>(system))
            overlay->PaintOverlay(width, height, frame.overlay);
}

}  // namespace platform
