// The text input: what the keyboard types reaches the chosen field only, a password shows as
// dots, and the bound keeps whole characters.
#include "platform/InputField.h"

#include "platform/Engine.h"
#include "platform/Widgets.h"

#include <gtest/gtest.h>

namespace {

// Builds fields with a button and a label, feeds them keyboard input one frame at a time and
// checks both the stored text and what the label shows. Type fills the engine's input and runs a
// frame, in which the field chosen last, by Click or Select, takes the text. The label follows in
// the same frame, so it is read after Type and not right after a change.
struct InputFieldTest : ::testing::Test {
    pw::Engine engine{pw::EngineOptions{}};
    pw::InputField* Field(const std::string& name, bool password = false) {
        pw::GameObject* o = engine.world().CreateObject(name);
        o->AddComponent<pw::Button>();
        auto* field = o->AddComponent<pw::InputField>();
        field->password = password;
        field->placeholder = "name";
        // The label is created after the field, so the field has to find it later and not when it
        // is added.
        pw::GameObject* label = engine.world().CreateObject("Text", o);
        label->AddComponent<pw::Text>();
        return field;
    }
    static std::string Label(pw::InputField* f) { return f->gameObject()->Find("Text")->GetComponent<pw::Text>()->text; }
    void Type(const std::string& text, int erased = 0) {
        // Both values are set on every call, so nothing is left over from the call before.
        engine.input().typed = text;
        engine.input().erased = erased;
        engine.RunFrame();
    }
};

TEST_F(InputFieldTest, TheKeyboardTypesIntoTheFieldLastChosen) {
    pw::InputField* name = Field("Name");
    pw::InputField* pass = Field("Pass", true);
    engine.RunFrame();
    EXPECT_EQ(Label(name), "name");
    // No field has been chosen yet, so this text goes nowhere.
    Type("ignored");
    EXPECT_EQ(name->text, "");
    name->gameObject()->GetComponent<pw::Button>()->Click();
    // The control character is dropped, leaving "ann@ex". One erase makes it "ann@e", and the next
    // text completes the address without its newline.
    Type("ann\x01@ex");
    Type("", 1);
    Type("xample.com\n");
    EXPECT_EQ(name->text, "ann@example.com");
    // The bar at the end marks the chosen field and is only in the label, never in the text.
    EXPECT_EQ(Label(name), "ann@example.com|");
    pass->Select();
    Type("p\xc3\xa9ss");
    EXPECT_EQ(name->text, "ann@example.com");
    EXPECT_EQ(Label(name), "ann@example.com");
    EXPECT_EQ(pass->text, "p\xc3\xa9ss");
    // Four dots for five bytes: the accented letter takes two bytes but counts as one character.
    EXPECT_EQ(pass->Shown(), "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2");
    Type("", 3);  // the accented letter goes whole
    EXPECT_EQ(pass->text, "p");
    // Erasing more than is there stops at the empty text.
    Type("", 5);
    EXPECT_EQ(pass->text, "");
}

TEST_F(InputFieldTest, TheBoundCutsWholeCharacters) {
    pw::InputField* f = Field("F");
    f->maxLength = 4;
    // The bound counts bytes: "ab" and one two-byte letter fill all 4, so the second letter is
    // left out.
    f->SetText("ab\xc3\xa9\xc3\xa9");
    EXPECT_EQ(f->text, "ab\xc3\xa9");
    // Only one byte is free after "abc", so the three-byte bullet is dropped whole and not cut in
    // the middle.
    f->SetText("abc\xe2\x80\xa2");
    EXPECT_EQ(f->text, "abc");
}

}  // namespace
