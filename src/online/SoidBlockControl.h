#pragma once
// The solid-block pictures from the service: the product icon, the picture of the solid-block
// piece and the product a collected solid block turns into. The level scene's instance is
// `sb`; its two sprites start as the scene's pictures and are replaced as the downloads
// arrive, in any order. A piece reads the piece picture when it starts (SetImage), so pieces
// made before the download keep the scene's picture.

#include <optional>
#include <string>

#include "online/ContentRecords.h"
#include "platform/GameObject.h"
#include "platform/Picture.h"

namespace online {

// A picture a sprite can show by name, holding the downloaded picture it names.
struct SpriteImage {
    std::string picture;
    pw::PicturePtr keep;
};

class SoidBlockControl : public pw::Component {
public:
    static SoidBlockControl* sb;

    std::optional<ImageData> imageData;
    pw::ObjectRef productIcon;
    SpriteImage solidBlockSpr{"solid_box", nullptr};
    SpriteImage productPre{"solid_box", nullptr};

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void OnDestroy() override;

    // The whole picture at 100 picture pixels a world unit, as every sprite of the game.
    static SpriteImage ConvertToSprite(const pw::PicturePtr& texture);

private:
    pw::Task GetSoildBox();
    pw::Task GetTextureImage1();
    pw::Task GetTextureImage2();
    pw::Task GetTextureImage3();
    // Downloads the picture at `url` (from the reply, so only an absolute web address), null
    // with a log line on failure.
    pw::Task Download(std::optional<std::string> url, const char* what, pw::PicturePtr& into);
    pw::PicturePtr iconPicture;
};

// On a solid-block piece's picture: shows SoidBlockControl::sb's piece picture as the piece starts.
class SetImage : public pw::Component {
public:
    void Start() override;
};

}  // namespace online
