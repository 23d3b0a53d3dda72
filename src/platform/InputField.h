#pragma once
// A one-line text input under a canvas. It shows its text (or, empty, its placeholder) in
// the Text of its child "Text"; a password field shows one dot a character. Scripts and,
// in a window, the keyboard fill it; `onSelect` runs when it is chosen for typing.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"

namespace pw {

class InputField : public Component {
public:
    std::string text;
    std::string placeholder;
    bool password = false;
    size_t maxLength = 128;  // in bytes; longer input is cut
    std::vector<std::function<void()>> onSelect;

    void Configure(const nlohmann::json& fields, LoadContext& ctx) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // Chooses this field for the keyboard (a click on it does the same) and runs onSelect.
    void Select();
    bool focused() const;
    void SetText(std::string_view value);
    // What the field shows: the dots of a password, never the password itself.
    std::string Shown() const;

private:
    void Refresh();
};

}  // namespace pw
