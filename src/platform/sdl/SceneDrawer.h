#pragma once
// Draws one World onto the current render target: the sprites in world space through the
// camera, in sorting order, then the UI canvases over them. Holds no state of its own
// between frames beyond the caches it is given; owned by the render device.

#include <vector>

#include "platform/Math.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/TextCache.h"

namespace pw {

class World;
class GameObject;
class SpriteRenderer;
class Text;
struct ScreenRect;

class SceneDrawer {
public:
    SceneDrawer(SDL_Renderer* renderer, PictureCache& pictures, TextCache& texts);

    // Fills the whole render target: the clear to `background` is left out when the first
    // copy covers the screen with opaque pixels anyway.
    void Draw(World& world, Vec2 screen, SDL_Color background);

private:
    struct SpriteItem {
        const SpriteRenderer* sprite;  // its layer and order; its picture unless `text` is set
        const Text* text;              // a label drawn in world space at the sprite's place
        const GameObject* object;
        Vec3 position;   // world, worked out once per frame
        float rotation;  // degrees, counter-clockwise, summed up the tree
        size_t treeIndex;
    };
    void CollectSprites(const GameObject& object, float parentRotation, std::vector<SpriteItem>& out);
    void DrawSprite(World& world, const SpriteItem& item, Vec2 screen);
    void DrawWorldText(World& world, const SpriteItem& item, Vec2 screen);
    void DrawCanvasTree(const GameObject& object, float parentAlpha, Vec2 screen);
    void DrawUIImage(const GameObject& object, float alpha, Vec2 screen);
    void DrawUIText(const GameObject& object, float alpha, Vec2 screen);
    // Copies `texture` to the rectangle, turned counter-clockwise by `rotation` degrees about
    // `pivot` (pixels from the rectangle's top-left; null for its centre), tinted and faded.
    // `opaque`: every pixel of the texture is opaque, so an upright full-strength copy needs
    // no blending. `src`: the texture's part to copy, null for all of it.
    void Blit(SDL_Texture* texture, const SDL_FRect& dst, float rotation, const SDL_FPoint* pivot, Color tint,
              float alpha, bool flipX, bool flipY, bool opaque = false, const SDL_Rect* src = nullptr);
    // The clear each frame starts with, done before the first copy unless that copy (an
    // opaque one when `coveredBy`, to `dst`) hides it.
    void Clear(bool coveredBy, const SDL_FRect& dst);

    SDL_Renderer* renderer;
    PictureCache& pictures;
    TextCache& texts;
    TexturePtr white;  // one opaque pixel, stretched and tinted for plain rectangles
    std::vector<SpriteItem> sprites;
    bool clearPending = false;
    SDL_Color clearColour{0, 0, 0, 255};
    Vec2 screenSize;
};

}  // namespace pw
