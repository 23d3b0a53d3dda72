/*
 * Keeps the text of a one-line input and the keyboard focus, which is one pointer shared by all
 * fields, so at most one field has it. Select moves the focus; Update turns the frame's typed text
 * and erase presses into a new string for the focused field and hands it to SetText, which cuts it
 * to the byte limit. Both end in Refresh, which writes what Shown returns, plus the caret, into
 * the child's label.
 */
#include "platform/InputField.h"

#include "platform/Engine.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

namespace pw {

void InputField::Configure(const nlohmann::json& f, LoadContext&) {
    placeholder = Fields::String(f, "placeholder", placeholder);
    password = Fields::Bool(f, "password", password);
    // The floor of 1 is applied before the cast, so a limit of -5 becomes 1 instead of a huge
    // size_t.
    maxLength = static_cast<size_t>(std::max(1, Fields::Int(f, "maxLength", static_cast<int>(maxLength))));
    text = Fields::String(f, "text", text);
}

namespace {
// The one field the keyboard types into.
InputField* focusedField = nullptr;
}  // namespace

void InputField::Start() {
    if (auto* button = gameObject()->GetComponent<Button>()) button->onClick.push_back([this] { Select(); });
    Refresh();
}

// Without this the next Select on another field would call Refresh through a dangling pointer.
void InputField::OnDestroy() {
    if (focusedField == this) focusedField = nullptr;
}

bool InputField::focused() const { return focusedField == this; }

void InputField::Update() {
    if (!focused()) return;
    if (!gameObject()->activeInHierarchy()) {
        focusedField = nullptr;
        Refresh();
        return;
    }
    const Input& input = world().engine().input();
    if (input.typed.empty() && input.erased == 0) return;
    std::string next = text;
    // Erasing comes before typing: an erase and an "x" in the same frame replace the last
    // character with "x".
    for (int i = 0; i < input.erased && !next.empty(); ++i) {
        // One character back, all of its UTF-8 bytes.
        while (!next.empty() && (static_cast<unsigned char>(next.back()) & 0xC0) == 0x80) next.pop_back();
        if (!next.empty()) next.pop_back();
    }
    for (const char c : input.typed)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) next += c;
    SetText(next);
}

void InputField::Select() {
    InputField* before = focusedField;
    focusedField = this;
    // The field losing the focus redraws after the pointer has moved, because Refresh asks
    // focused() whether to draw the caret.
    if (before && before != this) before->Refresh();
    Refresh();
    // Runs a copy, so a handler may add to onSelect without upsetting the loop.
    auto handlers = onSelect;
    for (auto& h : handlers) h();
}

void InputField::SetText(std::string_view value) {
    text.assign(value.substr(0, maxLength));
    // A cut in the middle of a UTF-8 sequence would leave half a character.
    size_t lead = text.size();
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0) {
        // The lead byte tells how long its sequence should be. With a limit of 4, "abc" plus the
        // two bytes C3 A9 is cut to "abc" and C3; C3 calls for 2 bytes, 1 is there, so the text
        // goes back to "abc".
        const auto first = static_cast<unsigned char>(text[lead - 1]);
        const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (text.size() - (lead - 1) < length) text.resize(lead - 1);
    }
    Refresh();
}

std::string InputField::Shown() const {
    if (text.empty()) return placeholder;
    if (!password) return text;
    // Continuation bytes are not counted, so a two-byte letter gives one dot.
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
    // The field being typed into shows a caret after its text.
    if (auto* label = shownOn->GetComponent<Text>()) label->text = focused() ? (text.empty() ? "" : Shown()) + "|" : Shown();
}

}  // namespace pw
