// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CTextEdit.h"

#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"
#include "toolkit/draw/FontRaster.h"
#include "vst/AEffEditor.h"

#include <cstring>

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int tag, const char* initial,
                     CBitmap* background, int style)
    : CParamDisplay(size, background, style) {
    setListener(listener);
    setTag(tag);
    setText(initial);
}

void CTextEdit::setText(const char* newText) {
    text = newText ? std::string(newText).substr(0, maxLength) : std::string();
    setDirty();
}

void CTextEdit::getText(char* out) const {
    if (!out) {
        return;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
}

void CTextEdit::setTextEditConvert(CTextEditConvert convert, void* userData) {
    editConvert = convert;
    editConvertData = userData;
}

void CTextEdit::draw(CDrawContext* context) {
    if (!editing) {
        drawText(context, text.c_str(), background);
        setDirty(false);
        return;
    }
    drawText(context, editText.c_str(), background);
    // The selection shows inverted colours behind the text; the caret is a one-pixel bar.
    context->setFont(fontId, fontSize, fontStyle);
    const int width = context->getStringWidth(editText.c_str());
    int left = size.left + textInset;
    if (horiAlign == kCenterText) {
        left = size.left + textInset + (size.width() - 2 * textInset - width) / 2;
    } else if (horiAlign == kRightText) {
        left = size.right - textInset - width;
    }
    if (allSelected && !editText.empty()) {
        CRect selection(left - 1, size.top + 1, left + width + 1, size.bottom - 1);
        context->setFillColor(fontColor);
        context->fillRect(selection);
        context->setFontColor(backColor);
        CRect textRect = size;
        textRect.left += textInset;
        textRect.right -= textInset;
        context->drawString(editText.c_str(), textRect, false, horiAlign);
    } else {
        const int x =
            left + context->getStringWidth(editText.substr(0, static_cast<std::size_t>(caret)).c_str());
        context->setFrameColor(fontColor);
        context->drawLine({x, size.top + 2}, {x, size.bottom - 3});
    }
    setDirty(false);
}

int CTextEdit::caretAt(int x) const {
    const int width =
        kuvaro::textWidth(fontStyle & kBoldFace ? kuvaro::FontWeight::bold : kuvaro::FontWeight::regular,
                          fontSize, editText.c_str());
    int left = size.left + textInset;
    if (horiAlign == kCenterText) {
        left = size.left + textInset + (size.width() - 2 * textInset - width) / 2;
    } else if (horiAlign == kRightText) {
        left = size.right - textInset - width;
    }
    const auto weight = fontStyle & kBoldFace ? kuvaro::FontWeight::bold : kuvaro::FontWeight::regular;
    for (int i = 0; i < static_cast<int>(editText.size()); ++i) {
        const int before =
            kuvaro::textWidth(weight, fontSize, editText.substr(0, static_cast<std::size_t>(i)).c_str());
        const int after =
            kuvaro::textWidth(weight, fontSize, editText.substr(0, static_cast<std::size_t>(i) + 1).c_str());
        if (x < left + (before + after) / 2) {
            return i;
        }
    }
    return static_cast<int>(editText.size());
}

void CTextEdit::mouse(CDrawContext* context, CPoint& where) {
    if (!mouseEnabled || !(context->getMouseButtons() & kLButton)) {
        return;
    }
    if (!editing) {
        if (frame) {
            frame->setFocusView(this);
        } else {
            takeFocus();
        }
    } else {
        allSelected = false;
        caret = caretAt(where.x);
    }
    redraw();
}

void CTextEdit::takeFocus() {
    if (editing) {
        return;
    }
    editing = true;
    editText = text;
    caret = static_cast<int>(editText.size());
    allSelected = true;
    setDirty();
}

void CTextEdit::looseFocus() {
    endEdit(true);
}

void CTextEdit::endEdit(bool keep) {
    if (!editing) {
        return;
    }
    editing = false;
    if (keep) {
        char input[maxLength + 1] = {};
        std::memcpy(input, editText.c_str(), editText.size());
        if (editConvert) {
            char converted[256] = {};
            editConvert(input, converted, editConvertData);
            converted[255] = 0;
            setText(converted);
        } else {
            setText(input);
        }
    }
    setDirty();
    if (frame && frame->getFocusView() == this) {
        frame->setFocusView(nullptr);
    }
    redraw();
    if (keep) {
        notifyListener(nullptr);
    }
}

std::int32_t CTextEdit::onKeyDown(VstKeyCode& key) {
    if (!editing) {
        return -1;
    }
    const auto removeSelection = [this] {
        if (allSelected) {
            editText.clear();
            caret = 0;
            allSelected = false;
            return true;
        }
        return false;
    };
    switch (key.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
        endEdit(true);
        return 1;
    case VKEY_ESCAPE:
        endEdit(false);
        return 1;
    case VKEY_BACK:
        if (!removeSelection() && caret > 0) {
            editText.erase(static_cast<std::size_t>(caret - 1), 1);
            --caret;
        }
        break;
    case VKEY_DELETE:
        if (!removeSelection() && caret < static_cast<int>(editText.size())) {
            editText.erase(static_cast<std::size_t>(caret), 1);
        }
        break;
    case VKEY_LEFT:
        caret = allSelected ? 0 : std::max(0, caret - 1);
        allSelected = false;
        break;
    case VKEY_RIGHT:
        caret = allSelected ? static_cast<int>(editText.size())
                            : std::min(static_cast<int>(editText.size()), caret + 1);
        allSelected = false;
        break;
    case VKEY_HOME:
        caret = 0;
        allSelected = false;
        break;
    case VKEY_END:
        caret = static_cast<int>(editText.size());
        allSelected = false;
        break;
    default:
        if (key.virt == 0 || key.virt == VKEY_SPACE) {
            const int c = key.virt == VKEY_SPACE ? ' ' : key.character;
            if (c < 32 || c > 255 || c == 127) {
                return -1;
            }
            removeSelection();
            if (static_cast<int>(editText.size()) < maxLength) {
                editText.insert(editText.begin() + caret, static_cast<char>(c));
                ++caret;
            }
            break;
        }
        return -1;
    }
    redraw();
    return 1;
}
