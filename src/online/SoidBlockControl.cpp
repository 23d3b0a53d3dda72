/*
 * Fetches a list of picture addresses when the component wakes and swaps the downloaded pictures
 * in for the scene's own. Awake publishes the instance in `sb` and, with content online, starts
 * GetSoildBox, which stores the decoded reply in imageData and then starts three coroutines that
 * read it. These pass an address to Download and store the result if a picture came, so a failed
 * download leaves the earlier picture in place. SetImage reads the outcome through `sb`.
 */
#include "online/SoidBlockControl.h"

#include "online/WebApi.h"
#include "online/WebJson.h"
#include "platform/AnimatedImage.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Sprite.h"
#include "platform/SystemServices.h"

namespace online {

SoidBlockControl* SoidBlockControl::sb = nullptr;

void SoidBlockControl::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    if (f.contains("productIcon") && f["productIcon"].is_string())
        ctx.Reference(f["productIcon"].get<std::string>(), [this](pw::GameObject* o) { productIcon = pw::ObjectRef(o); });
    // A field the scene leaves out falls back to the value already there, which starts as
    // "solid_box"; `keep` stays null because a scene picture is known by name alone.
    solidBlockSpr.picture = pw::Fields::String(f, "solidBlockSpr", solidBlockSpr.picture);
    productPre.picture = pw::Fields::String(f, "productPre", productPre.picture);
}

void SoidBlockControl::Awake() {
    sb = this;
    // `sb` is set even when content is not online, so SetImage still finds the scene's picture
    // name.
    if (ContentOnline(world().engine())) StartCoroutine(GetSoildBox());
}

void SoidBlockControl::OnDestroy() {
    // If another instance has woken in the meantime, `sb` already points to it and must survive
    // this one's end.
    if (sb == this) sb = nullptr;
}

SpriteImage SoidBlockControl::ConvertToSprite(const pw::PicturePtr& texture) { return {texture->Name(), texture}; }

pw::Task SoidBlockControl::GetSoildBox() {
    std::unique_ptr<pw::HttpCall> call = SendGet(world().engine(), Paths::Images);
    while (!call->Done()) co_await NextFrame();
    const pw::HttpReply& reply = call->reply();
    if (!reply.ok) {
        LogFailure("solid-block pictures", reply);
        co_return;
    }
    try {
        imageData = Decode<ImageData>(reply.body);
    } catch (const DecodeError& e) {
        pw::Log::Warning(std::string("solid-block pictures do not decode: ") + e.what());
        co_return;
    }
    // The three coroutines dereference imageData->data without testing it, so this return has to
    // come before they start.
    if (!imageData || !imageData->data) {
        pw::Log::Warning("solid-block pictures: the reply names no pictures");
        co_return;
    }
    // The three run side by side and land in any order, each in its own field.
    StartCoroutine(GetTextureImage1());
    StartCoroutine(GetTextureImage2());
    StartCoroutine(GetTextureImage3());
}

// The coroutine runs on over many frames, so it owns its copy of `url`. `into` is a reference and
// must stay valid until the end, which holds here because the callers pass a local of their own
// and co_await the result. On failure `into` is left untouched, and a null picture is how callers
// notice.
pw::Task SoidBlockControl::Download(std::optional<std::string> url, const char* what, pw::PicturePtr& into) {
    const std::string address = url.value_or("");
    if (!pw::SystemServices::IsWebAddress(address)) {
        pw::Log::Warning(std::string(what) + ": not an absolute http(s) address: " + pw::Log::Redact(address));
        co_return;
    }
    std::unique_ptr<pw::PictureDownload> download = world().engine().pictures().Start(address);
    while (!download->Done()) co_await NextFrame();
    if (!download->picture()) {
        pw::Log::Warning(std::string(what) + " " + pw::Log::Redact(address) + " not shown: " + download->error());
        co_return;
    }
    into = download->picture();
}

pw::Task SoidBlockControl::GetTextureImage1() {
    pw::PicturePtr picture;
    co_await Download(imageData->data->image1, "product icon", picture);
    if (!picture) co_return;
    iconPicture = picture;
    // The icon is looked up after the wait, when it may be unset or gone; iconPicture keeps the
    // picture either way. An icon without a player gets one here.
    if (pw::GameObject* icon = productIcon.get()) {
        auto* player = icon->GetComponent<pw::AnimatedImage>();
        if (!player) player = icon->AddComponent<pw::AnimatedImage>();
        player->Show(picture);
    }
}

pw::Task SoidBlockControl::GetTextureImage2() {
    pw::PicturePtr picture;
    co_await Download(imageData->data->image2, "solid-block picture", picture);
    if (picture) solidBlockSpr = ConvertToSprite(picture);
}

pw::Task SoidBlockControl::GetTextureImage3() {
    pw::PicturePtr picture;
    co_await Download(imageData->data->image3, "product picture", picture);
    if (picture) productPre = ConvertToSprite(picture);
}

void SetImage::Start() {
    auto* spr = gameObject()->GetComponent<pw::SpriteRenderer>();
    // Without an instance the renderer keeps the picture it already has.
    if (spr && SoidBlockControl::sb) spr->picture = SoidBlockControl::sb->solidBlockSpr.picture;
}

}  // namespace online
