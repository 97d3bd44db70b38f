// SPDX-License-Identifier: GPL-2.0-or-later
// The text field through the headless backend: a click focuses it with its text selected, typing replaces
// or inserts, Backspace / Delete / the cursor keys edit, Enter and a click elsewhere keep the edit through
// the convert callback, Escape drops it.
#include "ToolkitFixture.h"

#include "toolkit/CTextEdit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The tempo field's rule: the typed number limited to 60 .. 240, written with two decimals.
void tempoConvert(char* input, char* text, void*) {
    const double tempo = std::clamp(std::atof(input), 60.0, 240.0);
    std::snprintf(text, 256, "%.2f", tempo);
}

class TextEdit : public HeadlessFrame {
protected:
    TextEdit() {
        field = new CTextEdit(CRect(20, 20, 80, 32), &listener, 374, "120.00", nullptr, 0);
        field->setFont(kNormalFontVerySmall);
        field->setFontColor(kBlackCColor);
        field->setBackColor(kWhiteCColor);
        field->setTextEditConvert(tempoConvert);
        frame->addView(field);
        run();
    }
    std::string text() const { return field->getTextPointer(); }

    CTextEdit* field;
};

} // namespace

TEST_F(TextEdit, TypingReplacesTheSelectionAndEnterConvertsTheText) {
    input.click({50, 26});
    run();
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(frame->getFocusView(), field);
    EXPECT_TRUE(input.hasKeyboardFocus());
    input.type("98.5");
    run();
    EXPECT_EQ(field->getEditText(), "98.5");
    EXPECT_EQ(text(), "120.00"); // not kept until the edit ends
    EXPECT_TRUE(listener.calls.empty());
    input.keyVirtual(VKEY_RETURN);
    run();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_FALSE(input.hasKeyboardFocus());
    EXPECT_EQ(text(), "98.50");
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].tag, 374);
    char copy[256];
    field->getText(copy);
    EXPECT_STREQ(copy, "98.50");
}

TEST_F(TextEdit, CursorKeysBackspaceAndDeleteEditInPlace) {
    input.click({50, 26});
    input.keyVirtual(VKEY_END);    // drop the selection, caret at the end: "120.00|"
    input.keyVirtual(VKEY_BACK);   // "120.0|"
    input.keyVirtual(VKEY_BACK);   // "120.|"
    input.keyVirtual(VKEY_LEFT);   // "120|."
    input.keyVirtual(VKEY_LEFT);   // "12|0."
    input.type("5");               // "125|0."
    input.keyVirtual(VKEY_DELETE); // "125|."
    input.keyVirtual(VKEY_HOME);
    input.type("1"); // "1125."
    run();
    EXPECT_EQ(field->getEditText(), "1125.");
    EXPECT_EQ(field->getCaret(), 1);
    input.keyVirtual(VKEY_ENTER);
    run();
    EXPECT_EQ(text(), "240.00"); // limited by the convert callback
}

TEST_F(TextEdit, EscapeDropsTheEditAndAClickElsewhereKeepsIt) {
    input.click({50, 26});
    input.type("77");
    input.keyVirtual(VKEY_ESCAPE);
    run();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(text(), "120.00");
    EXPECT_TRUE(listener.calls.empty());

    input.click({50, 26});
    input.type("61");
    input.click({150, 100}); // outside the field: the focus goes, the edit is kept
    run();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(text(), "61.00");
    EXPECT_EQ(listener.calls.size(), 1u);

    // Empty input still goes through the convert callback.
    input.click({50, 26});
    input.keyVirtual(VKEY_BACK);
    input.keyVirtual(VKEY_RETURN);
    run();
    EXPECT_EQ(text(), "60.00");
}

TEST_F(TextEdit, ClickWhileEditingPlacesTheCaretAndTextIsLimited) {
    input.click({50, 26});
    input.click({21, 26}); // far left: before the first character
    run();
    EXPECT_EQ(field->getCaret(), 0);
    input.click({79, 26}); // far right: after the last
    run();
    EXPECT_EQ(field->getCaret(), 6);
    // Control characters are not typed; the text cannot grow beyond its limit.
    input.keyDown(CKeyCode{7, 0, 0});
    std::string many(300, '9');
    input.type(many.c_str());
    run();
    EXPECT_EQ(field->getEditText().size(), static_cast<std::size_t>(CTextEdit::maxLength));
    EXPECT_EQ(field->getEditText().find('\a'), std::string::npos);
    field->setText(many.c_str());
    EXPECT_EQ(std::string(field->getTextPointer()).size(), static_cast<std::size_t>(CTextEdit::maxLength));
}
