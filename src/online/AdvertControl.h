#pragma once
// The advertisement pop-up, made from its template after a sign-in or a score upload whose
// reply offers one. It shows a still picture or plays an animated GIF from the descriptor's
// address, with a loading indicator until the picture is there; tapping the picture opens
// the descriptor's link in the browser (only a well-formed http(s) address), and the close
// button removes the pop-up.

#include <memory>
#include <string>

#include "platform/GameObject.h"
#include "platform/PictureDownloads.h"

namespace online {

class AdvertControl : public pw::Component {
public:
    pw::ObjectRef popupAdd;  // the picture, also the button that opens the link
    pw::ObjectRef gifImage;  // where an animated picture plays
    pw::ObjectRef loading;
    pw::ObjectRef closeBtn;
    std::string url;       // opened on tap
    std::string imageUrl;  // the picture's address

    // Makes the pop-up from `templatePath` under `parent` and hands it the descriptor's link
    // and picture. Null (logged) when the template cannot be made.
    static AdvertControl* Create(pw::World& world, const std::string& templatePath, pw::GameObject* parent,
                                 const std::string& link, const std::string& image);

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;

    void SetUrlImage(const std::string& _url, const std::string& _imageUrl);
    void ClickAdd();
    void CloseAdd();
    // Whether a picture (still or animated) is shown.
    bool Shown() const { return shown; }

private:
    pw::Task GetTexture();
    void Arrived(bool ok);
    bool shown = false;
};

}  // namespace online
