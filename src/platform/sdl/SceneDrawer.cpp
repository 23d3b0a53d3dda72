#include "platform/sdl/SceneDrawer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/Engine.h"
#include "platform/Sprite.h"
#include "platform/UILayout.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace pw {

namespace {
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

bool Shows(const GameObject& o) { return o.activeInHierarchy() && !o.destroyed(); }

// Only an unturned picture can be cut to the screen's edges: a turned one's visible part
// is no rectangle of the picture.
bool Upright(float degrees) { return std::fmod(degrees, 360.0f) == 0; }
}  // namespace

SceneDrawer::SceneDrawer(SDL_Renderer* r, PictureCache& p, TextCache& t) : renderer(r), pictures(p), texts(t) {
    white.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1));
    if (white) {
        const Uint32 pixel = 0xffffffff;
        SDL_UpdateTexture(white.get(), nullptr, &pixel, 4);
        SDL_SetTextureBlendMode(white.get(), SDL_BLENDMODE_BLEND);
    }
}

void SceneDrawer::Draw(World& world, Vec2 screen, SDL_Color background) {
    clearPending = true;
    clearColour = background;
    screenSize = screen;
    sprites.clear();
    GameObject* root = world.root();
    for (size_t i = 0; i < root->ChildCount(); ++i) CollectSprites(*root->Child(i), 0, sprites);
    std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteItem& a, const SpriteItem& b) {
        // Farther objects (larger z) draw first within the same layer and order.
        return std::make_tuple(static_cast<int>(a.sprite->layer), a.sprite->order, -a.position.z, a.treeIndex) <
               std::make_tuple(static_cast<int>(b.sprite->layer), b.sprite->order, -b.position.z, b.treeIndex);
    });
    for (const SpriteItem& item : sprites) {
        if (item.text) DrawWorldText(world, item, screen);
        else DrawSprite(world, item, screen);
    }

    std::vector<std::pair<int, const GameObject*>> canvases;
    for (size_t i = 0; i < root->ChildCount(); ++i) {
        const GameObject* top = root->Child(i);
        if (auto* c = top->GetComponent<Canvas>(); c && c->enabled && Shows(*top)) canvases.emplace_back(c->sortingOrder, top);
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, canvas] : canvases) DrawCanvasTree(*canvas, 1, screen);
    if (clearPending) Clear(false, {});
}

void SceneDrawer::Clear(bool coveredBy, const SDL_FRect& dst) {
    clearPending = false;
    // A first copy that fills the whole screen with opaque pixels (the background) leaves
    // nothing of the clear to see, and the clear would write every pixel once more.
    if (coveredBy && dst.x <= 0 && dst.y <= 0 && dst.x + dst.w >= screenSize.x && dst.y + dst.h >= screenSize.y) return;
    SDL_SetRenderDrawColor(renderer, clearColour.r, clearColour.g, clearColour.b, clearColour.a);
    SDL_RenderClear(renderer);
}

void SceneDrawer::CollectSprites(const GameObject& object, float parentRotation, std::vector<SpriteItem>& out) {
    if (!Shows(object)) return;
    const float rotation = parentRotation + object.localRotation;
    for (const auto& c : object.components())
        if (auto* s = dynamic_cast<const SpriteRenderer*>(c.get()); s && s->enabled && s->visible) {
            if (!s->picture.empty()) out.push_back({s, nullptr, &object, object.Position(), rotation, out.size()});
            // A label outside any canvas (a map marker's number) is drawn in the world with
            // the sprite's layer and order, over the sprite's own picture.
            if (auto* t = object.isUI ? nullptr : object.GetComponent<Text>(); t && t->enabled && !t->text.empty())
                out.push_back({s, t, &object, object.Position(), rotation, out.size()});
        }
    for (size_t i = 0; i < object.ChildCount(); ++i) CollectSprites(*object.Child(i), rotation, out);
}

void SceneDrawer::DrawSprite(World& world, const SpriteItem& item, Vec2 screen) {
    const SpriteRenderer& sprite = *item.sprite;
    if (sprite.color.a <= 0) return;
    const Vec2* natural = pictures.NaturalSize(sprite.picture);
    if (!natural) return;
    const float pixelsPerUnit = screen.y / (2 * world.camera().orthographicSize);
    const Vec2 scale = item.object->LossyScale();
    // One world unit is 100 picture pixels.
    const Vec2 size{natural->x / 100 * std::abs(scale.x) * pixelsPerUnit, natural->y / 100 * std::abs(scale.y) * pixelsPerUnit};
    if (size.x < 0.5f || size.y < 0.5f) return;
    const Vec2 centre = world.engine().WorldToScreen(item.position);
    // Anything whose bounding circle misses the screen costs nothing.
    const float radius = 0.5f * size.Length();
    if (centre.x + radius < 0 || centre.y + radius < 0 || centre.x - radius > screen.x || centre.y - radius > screen.y) return;
    const SDL_FRect dst{centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
    const SDL_FRect clip{0, 0, screen.x, screen.y};
    const PictureCache::Drawn drawn = pictures.Get(sprite.picture, dst, Upright(item.rotation) ? &clip : nullptr);
    if (!drawn.texture) return;
    Blit(drawn.texture, drawn.dst, item.rotation, nullptr, sprite.color, sprite.color.a, scale.x < 0, scale.y < 0,
         drawn.opaque, drawn.src.w > 0 ? &drawn.src : nullptr);
}

void SceneDrawer::DrawWorldText(World& world, const SpriteItem& item, Vec2 screen) {
    const Text& text = *item.text;
    if (text.color.a <= 0) return;
    // The font size counts in picture pixels, a hundredth of a world unit, as pictures do.
    const float pixelsPerUnit = screen.y / (2 * world.camera().orthographicSize);
    const Vec2 scale = item.object->LossyScale();
    const int pixelSize = static_cast<int>(std::lround(text.fontSize / 100 * pixelsPerUnit * std::abs(scale.y)));
    if (pixelSize < 4) return;
    const Vec2 centre = world.engine().WorldToScreen(item.position);
    if (centre.x < -pixelSize * 4 || centre.y < -pixelSize || centre.x > screen.x + pixelSize * 4 || centre.y > screen.y + pixelSize) return;
    const TextCache::Rendered r = texts.Get(text.text, pixelSize, text.bold, text.color, TTF_WRAPPED_ALIGN_CENTER);
    if (!r.texture) return;
    const SDL_FRect dst{centre.x - r.size.x / 2, centre.y - r.size.y / 2, r.size.x, r.size.y};
    Blit(r.texture, dst, item.rotation, nullptr, Color{1, 1, 1, 1}, text.color.a, false, false);
}

void SceneDrawer::DrawCanvasTree(const GameObject& object, float parentAlpha, Vec2 screen) {
    if (!Shows(object)) return;
    float alpha = parentAlpha;
    if (auto* group = object.GetComponent<CanvasGroup>(); group && group->enabled) alpha *= Clamp01(group->alpha);
    // A faded-out panel hides its whole subtree.
    if (alpha <= 0) return;
    DrawUIImage(object, alpha, screen);
    DrawUIText(object, alpha, screen);
    for (size_t i = 0; i < object.ChildCount(); ++i) DrawCanvasTree(*object.Child(i), alpha, screen);
}

void SceneDrawer::DrawUIImage(const GameObject& object, float alpha, Vec2 screen) {
    auto* image = object.GetComponent<Image>();
    if (!image || !image->enabled || image->color.a * alpha <= 0) return;
    const ScreenRect rect = UILayout::RectOf(object, screen);
    if (rect.size.x <= 0 || rect.size.y <= 0) return;
    SDL_FRect dst{rect.centre.x - rect.size.x / 2, rect.centre.y - rect.size.y / 2, rect.size.x, rect.size.y};
    SDL_Texture* texture = white.get();
    bool opaque = false;
    SDL_Rect src{};
    if (!image->picture.empty()) {
        const SDL_FRect clip{0, 0, screen.x, screen.y};
        const PictureCache::Drawn drawn = pictures.Get(image->picture, dst, Upright(rect.rotation) ? &clip : nullptr);
        texture = drawn.texture;
        dst = drawn.dst;
        opaque = drawn.opaque;
        src = drawn.src;
    }
    if (!texture) return;
    const Vec2 scale = object.LossyScale();
    Blit(texture, dst, rect.rotation, nullptr, image->color, image->color.a * alpha, scale.x < 0, scale.y < 0, opaque,
         src.w > 0 ? &src : nullptr);
}

void SceneDrawer::DrawUIText(const GameObject& object, float alpha, Vec2 screen) {
    auto* text = object.GetComponent<Text>();
    if (!text || !text->enabled || text->text.empty() || text->color.a * alpha <= 0) return;
    const ScreenRect rect = UILayout::RectOf(object, screen);
    const Vec2 scale = object.LossyScale();
    const int pixelSize = static_cast<int>(std::lround(text->fontSize * UILayout::Scale(screen) * std::abs(scale.y)));
    const int wrapAlign = text->align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                          : text->align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                            : TTF_WRAPPED_ALIGN_CENTER;
    const TextCache::Rendered r = texts.Get(text->text, pixelSize, text->bold, text->color, wrapAlign);
    if (!r.texture) return;
    const float left = rect.centre.x - rect.size.x / 2;
    float x = rect.centre.x - r.size.x / 2;
    if (text->align == TextAlign::Left) x = left;
    if (text->align == TextAlign::Right) x = left + rect.size.x - r.size.x;
    const SDL_FRect dst{x, rect.centre.y - r.size.y / 2, r.size.x, r.size.y};
    // A turned label turns about its rectangle's centre, wherever the alignment put the text.
    const SDL_FPoint pivot{rect.centre.x - dst.x, rect.centre.y - dst.y};
    Blit(r.texture, dst, rect.rotation, &pivot, Color{1, 1, 1, 1}, text->color.a * alpha, false, false);
}

void SceneDrawer::Blit(SDL_Texture* texture, const SDL_FRect& dst, float rotation, const SDL_FPoint* pivot, Color tint,
                       float alpha, bool flipX, bool flipY, bool opaque, const SDL_Rect* src) {
    SDL_SetTextureColorMod(texture, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(texture, Byte(alpha));
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // Most pictures stand upright: the plain copy skips the software renderer's turning path.
    if (rotation == 0 && flip == 0) {
        const bool straight = opaque && Byte(alpha) == 255;
        if (clearPending) Clear(straight, dst);
        // A picture with no see-through pixel, at full strength, is a straight copy: the
        // software renderer then moves whole rows instead of mixing every pixel. (A turned
        // copy keeps blending for the empty corners the turn makes.)
        SDL_SetTextureBlendMode(texture, straight ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(renderer, texture, src, &dst);
        return;
    }
    if (clearPending) Clear(false, dst);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The game turns counter-clockwise for positive angles; SDL turns clockwise.
    SDL_RenderCopyExF(renderer, texture, src, &dst, -rotation, pivot, static_cast<SDL_RendererFlip>(flip));
}

}  // namespace pw
