/*
 * Shows one message panel whose buttons act by the status word stored with the text. SetupText
 * records the word, sets the label and lays out the buttons; Ok later reads the word to choose
 * between starting a deletion, signing out and merely hiding the panel. Start has to run before
 * SetupText, since it records where OK sits and hides the panel.
 */
#include "online/PopupMsg.h"

#include "online/WebApi.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

namespace online {

namespace {

void Show(const pw::ObjectRef& ref, bool shown) {
    if (pw::GameObject* o = ref.get()) o->SetActive(shown);
}

}  // namespace

void PopupMsg::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("popup", popup);
    ref("textValue", textValue);
    ref("okBtn", okBtn);
    ref("cancelBtn", cancelBtn);
    ref("closeBtn", closeBtn);
    ref("userControl", userControl);
    ref("deleteManager", deleteManager);
}

void PopupMsg::Start() {
    auto wire = [this](const pw::ObjectRef& ref, void (PopupMsg::*action)()) {
        if (pw::GameObject* o = ref.get())
            if (auto* b = o->GetComponent<pw::Button>()) b->onClick.push_back([this, action] { (this->*action)(); });
    };
    wire(okBtn, &PopupMsg::Ok);
    wire(cancelBtn, &PopupMsg::Close);
    wire(closeBtn, &PopupMsg::ClosePopup);
    // Read before any message moves the button: SetupText overwrites this position with 0 when OK
    // stands alone, and the scene's own value would be lost.
    if (pw::GameObject* ok = okBtn.get()) okBeside = ok->rect.anchoredPosition.x;
    Show(popup, false);
}

void PopupMsg::Update() {
    if (!Shown()) return;
    pw::Input& input = world().engine().input();
    // The message takes the key: the panel under it, or the start screen, must not read it as
    // their own back (which would close the settings or leave the game).
    if (!input.TakeKeyRelease(pw::Key::Back)) return;
    if (ststus == Status::Success) ClosePopup();
    else Close();
}

void PopupMsg::SetupText(const std::string& text, const std::string& status) {
    ststus = status;
    if (pw::GameObject* o = textValue.get())
        if (auto* label = o->GetComponent<pw::Text>()) label->text = text;
    // A question can be declined; the news of a deletion can only be left, home.
    Show(cancelBtn, status == Status::Delete);
    Show(closeBtn, status == Status::Success);
    // If the scene puts OK at x = 120, the deletion question shows it at 120 and the other
    // messages at 0.
    if (pw::GameObject* ok = okBtn.get()) ok->rect.anchoredPosition.x = status == Status::Delete ? okBeside : 0;
    Show(popup, true);
}

void PopupMsg::Close() { Show(popup, false); }

void PopupMsg::Ok() {
    if (ststus == Status::Delete) {
        // Hidden before the deleter is called, so a message put up during CallDelete is not hidden
        // again straight afterwards.
        Show(popup, false);
        if (AccountDeleter* deleter = Deleter()) deleter->CallDelete();
        else pw::Log::Warning("PopupMsg: nothing in this scene deletes an account");
    } else if (ststus == Status::Success) {
        // The keys go first, so that "main" starts without the deleted account.
        AccountStore(world().engine()).RemoveAccountKeys();
        world().engine().LoadScene("main");
    } else {
        Show(popup, false);
    }
}

void PopupMsg::ClosePopup() { world().engine().LoadScene("main"); }

bool PopupMsg::Shown() const {
    const pw::GameObject* o = popup.get();
    return o && o->activeInHierarchy();
}

std::string PopupMsg::Text() const {
    const pw::GameObject* o = textValue.get();
    const auto* label = o ? o->GetComponent<pw::Text>() : nullptr;
    return label ? label->text : std::string();
}

// `deleteManager` is tried before `userControl`. An object that carries no AccountDeleter is
// passed over like an empty reference, and null means that neither has one, which Ok logs.
AccountDeleter* PopupMsg::Deleter() const {
    for (const pw::ObjectRef* ref : {&deleteManager, &userControl})
        if (pw::GameObject* o = ref->get())
            if (auto* deleter = o->GetComponent<AccountDeleter>()) return deleter;
    return nullptr;
}

}  // namespace online
