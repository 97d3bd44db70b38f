// SPDX-License-Identifier: GPL-2.0-or-later
// An editable text field. A click gives it the frame's focus (all its text selected); typing replaces the
// selection or inserts at the caret; Backspace, Delete, Left, Right, Home and End edit and move; Enter or a
// click elsewhere ends the edit, Escape drops it. At the end of an edit the text-edit-convert callback turns
// the typed text into the final one, and the listener is told. CT.
#pragma once

#include "toolkit/CParamDisplay.h"

#include <string>

// Gets the typed text in `input` and writes the text to keep into `text` (room for 256 characters).
using CTextEditConvert = void (*)(char* input, char* text, void* userData);

class CTextEdit : public CParamDisplay {
public:
    static constexpr int maxLength = 255;

    CTextEdit(const CRect& size, CControlListener* listener, int tag, const char* text = nullptr,
              CBitmap* background = nullptr, int style = 0);

    void setText(const char* text);
    // Copies the text (at most 256 bytes with its NUL) into `text`.
    void getText(char* text) const;
    const char* getTextPointer() const { return text.c_str(); }
    void setTextEditConvert(CTextEditConvert convert, void* userData = nullptr);

    bool isEditing() const { return editing; }
    // The text being typed and the caret position while editing.
    const std::string& getEditText() const { return editText; }
    int getCaret() const { return caret; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where) override;
    std::int32_t onKeyDown(CKeyCode& key) override;
    void takeFocus() override;
    void looseFocus() override;

private:
    int prefixWidth(std::size_t count) const;
    int editTextLeft() const;
    int caretAt(int x) const;
    void endEdit(bool keep);

    std::string text;
    std::string editText;
    int caret = 0;
    bool allSelected = false;
    bool editing = false;
    CTextEditConvert editConvert = nullptr;
    void* editConvertData = nullptr;
};
