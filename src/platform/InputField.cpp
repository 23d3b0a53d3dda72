#include "platform/InputField.h"

#include "platform/Prefab.h"
#include "platform/Widgets.h"

namespace pw {

void InputField::Configure(const nlohmann::json& f, LoadContext&) {
    placeholder = Fields::String(f, "placeholder", placeholder);
    password = Fields::Bool(f, "password", password);
    maxLength = static_cast<size_t>(std::max(1, Fields::Int(f, "maxLength", static_cast<int>(maxLength))));
    text = Fields::String(f, "text", text);
}

void InputField::Start() { Refresh(); }

void InputField::Select() {
    auto handlers = onSelect;
    for (auto& h : handlers) h();
}

void InputField::SetText(std::string_view value) {
    text.assign(value.substr(0, maxLength));
    // A cut in the middle of a UTF-8 sequence would leave half a character.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0xC0) text.pop_back();
    Refresh();
}

std::string InputField::Shown() const {
    if (text.empty()) return placeholder;
    if (!password) return text;
    size_t characters = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    std::string dots;
    for (size_t i = 0; i < characters; ++i) dots += "\xe2\x80\xa2";
    return dots;
}

void InputField::Refresh() {
    GameObject* shownOn = gameObject()->Find("Text");
    if (!shownOn) return;
    if (auto* label = shownOn->GetComponent<Text>()) label->text = Shown();
}

}  // namespace pw
