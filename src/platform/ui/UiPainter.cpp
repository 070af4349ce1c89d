#include "platform/ui/UiPainter.h"

#include <cmath>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"

namespace platform {

namespace {

class Painter {
  public:
    Painter(int width, int height, DrawList2D& out)
        : width_(static_cast<float>(width)), height_(static_cast<float>(height)), out_(out) {}

    // Parents draw before (under) their children; a nested canvas restarts the layout from the screen.
    void Visit(const GameObject& object, const Rect& parentRect, float scale, float alpha) {
        if (!object.ActiveInHierarchy()) return;
        // One look at each component, by exact type (every interface component is final): a failed
        // dynamic_cast per component and per question cost more than all of the drawing.
        const UiCanvas* canvas = nullptr;
        const UiRect* own = nullptr;
        bool draws = false;
        for (const auto& owned : object.Components()) {
            const Component* c = owned.get();
            if (c == &object.transform() || !c->Alive()) continue;
            const std::type_info& type = typeid(*c);
            if (type == typeid(UiRect)) {
                if (!own) own = static_cast<const UiRect*>(c);
            } else if (type == typeid(UiImage) || type == typeid(UiText)) {
                draws = draws || c->Enabled();
            } else if (type == typeid(UiGroup)) {
                if (c->Enabled()) alpha *= Mathf::Clamp01(static_cast<const UiGroup*>(c)->alpha);
            } else if (type == typeid(UiCanvas)) {
                if (!canvas) canvas = static_cast<const UiCanvas*>(c);
            }
        }
        Rect rect = parentRect;
        if (canvas) {
            if (!canvas->Enabled()) return;  // a switched-off canvas hides everything under it
            rect = {0, 0, width_, height_};
            scale = canvas->ScaleFactorFor(width_, height_);
        } else if (own) {
            rect = own->Layout(parentRect, scale);
        }
        if (alpha <= 0) return;  // nothing below can show

        if (draws) {
            for (const auto& owned : object.Components()) {
                const Component* c = owned.get();
                if (!c->Enabled() || !c->Alive()) continue;
                const std::type_info& type = typeid(*c);
                if (type == typeid(UiImage))
                    DrawImage(*static_cast<const UiImage*>(c), rect, alpha);
                else if (type == typeid(UiText))
                    DrawText(*static_cast<const UiText*>(c), rect, scale, alpha);
            }
        }
        for (const Transform* child : object.transform().Children())
            Visit(child->gameObject(), rect, scale, alpha);
    }

  private:
    void DrawImage(const UiImage& image, const Rect& rect, float alpha) {
        Color color = image.color;
        color.a *= alpha;
        if (color.a <= 0 || rect.width == 0 || rect.height == 0) return;
        const Texture* texture = White();
        if (!image.picture.empty()) {
            if (TextureRef found = Textures::Find(image.picture))
                texture = found.get();  // the registry keeps it alive past the frame's drawing
            else
                WarnMissing(image.picture);
        }
        if (!texture) return;
        out_.AddQuad(rect.Min(), rect.Max(), {0, 0}, {1, 1}, color, texture);
    }

    void DrawText(const UiText& text, const Rect& rect, float scale, float alpha) {
        Color color = text.color;
        color.a *= alpha;
        const float size = static_cast<float>(text.fontSize) * scale;
        if (text.text.empty() || color.a <= 0 || !(size > 0)) return;
        const Font& font = Font::Get(text.font);
        std::vector<GlyphQuad>& glyphs = Glyphs();
        font.Layout(text.text, size, rect, text.alignment, true, glyphs);
        const Texture* atlas = font.Atlas().get();
        for (const GlyphQuad& q : glyphs)
            out_.AddQuad(q.min, q.max, q.uvMin, q.uvMax, color, atlas);
    }

    const Texture* White() {
        if (!white_) white_ = Textures::Find("White");
        return white_.get();
    }

    // Kept between frames so that laying text out allocates nothing once warm.
    static std::vector<GlyphQuad>& Glyphs() {
        thread_local std::vector<GlyphQuad> glyphs;
        return glyphs;
    }

    // Once per name: the interface repaints every frame.
    static void WarnMissing(const std::string& picture) {
        thread_local std::set<std::string, std::less<>> reported;
        if (reported.contains(picture)) return;
        reported.insert(picture);
        Log::Warning("interface picture \"" + picture + "\" is not loaded; drawing a flat colour");
    }

    float width_, height_;
    DrawList2D& out_;
    TextureRef white_;
};

}  // namespace

void PaintInterface(World& world, int screenWidth, int screenHeight, DrawList2D& out) {
    out.Clear();
    AppendInterface(world, screenWidth, screenHeight, out);
}

void AppendInterface(const World& world, int screenWidth, int screenHeight, DrawList2D& out) {
    const UiSystem* ui = world.FindSystem<UiSystem>();
    if (!ui || screenWidth <= 0 || screenHeight <= 0) return;
    Painter painter(screenWidth, screenHeight, out);
    const Rect screen{0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    // Back to front; nested canvases are not in the list and paint with the canvas above them.
    for (const UiCanvas* canvas : ui->Canvases())
        painter.Visit(canvas->gameObject(), screen, 1, 1);
}

}  // namespace platform
