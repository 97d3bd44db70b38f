// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CTextEdit.h"

#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"
#include "toolkit/KitTypes.h"
#include "toolkit/draw/FontRaster.h"

#include <cstring>

// Edits a text through a working copy. takeFocus copies text into editText and selects it all,
// mouse and onKeyDown change the copy, and endEdit either stores it back through the optional
// callback and notifies, or drops it. draw shows the copy only while editing is set. The caret is
// a byte index from 0 to the copy's size, and a selection covers everything or nothing. Drawing
// and click placement share prefixWidth and editTextLeft, so both use the same character
// positions.
CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int tag, const char* initial,
                     CBitmap* background, int style)
    : CParamDisplay(size, background, style) {
    setListener(listener);
    setTag(tag);
    setText(initial);
}

void CTextEdit::setText(const char* newText) {
    // Null clears the text. The cut at maxLength is what keeps getText within 256 bytes and
    // endEdit within its input array.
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

int CTextEdit::prefixWidth(std::size_t count) const {
    const auto weight = (fontStyle & kBoldFace) ? kuvaro::FontWeight::bold : kuvaro::FontWeight::regular;
    return kuvaro::textWidth(weight, fontSize, editText.substr(0, count).c_str());
}

int CTextEdit::editTextLeft() const {
    // Where drawString puts the text in the inset rectangle.
    const int width = prefixWidth(editText.size());
    // For example, with left 10, right 110, inset 2 and a text 40 wide, the text starts at 12 +
    // (96 - 40) / 2 = 40.
    if (horiAlign == kCenterText) {
        return size.left + textInset + (size.width() - 2 * textInset - width) / 2;
    }
    if (horiAlign == kRightText) {
        return size.right - textInset - width;
    }
    return size.left + textInset;
}

void CTextEdit::draw(CDrawContext* context) {
    if (!editing) {
        drawText(context, text.c_str(), background);
        setDirty(false);
        return;
    }
    drawText(context, editText.c_str(), background);
    // The selection shows inverted colours behind the text; the caret is a one-pixel bar.
    const int left = editTextLeft();
    // The fill covers the text drawText has just drawn, so it is drawn again on top in the back
    // colour, in the same inset rectangle. An empty text has nothing to invert and shows the caret
    // instead.
    if (allSelected && !editText.empty()) {
        context->setFillColor(fontColor);
        context->fillRect(
            CRect(left - 1, size.top + 1, left + prefixWidth(editText.size()) + 1, size.bottom - 1));
        context->setFont(fontId, fontSize, fontStyle);
        context->setFontColor(backColor);
        CRect textRect = size;
        textRect.left += textInset;
        textRect.right -= textInset;
        context->drawString(editText.c_str(), textRect, false, horiAlign);
    } else {
        const int x = left + prefixWidth(static_cast<std::size_t>(caret));
        context->setFrameColor(fontColor);
        context->drawLine({x, size.top + 2}, {x, size.bottom - 3});
    }
    setDirty(false);
}

int CTextEdit::caretAt(int x) const {
    const int left = editTextLeft();
    for (std::size_t i = 0; i < editText.size(); ++i) {
        // The boundary is the middle of each character. With left 40 and prefix widths 0, 8 and
        // 14, x = 43 gives 0, x = 44 gives 1 and x = 51 gives 2, the end.
        if (x < left + (prefixWidth(i) + prefixWidth(i + 1)) / 2) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(editText.size());
}

void CTextEdit::mouse(CDrawContext* context, CPoint& where) {
    if (!mouseEnabled || !(context->getMouseButtons() & kLButton)) {
        return;
    }
    // The first click only takes the focus and leaves everything selected; a click during the edit
    // places the caret.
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
    // Taking the focus again during an edit would overwrite the typed text with the old one.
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
    // Cleared before the focus is given up: the frame then calls looseFocus, and that nested
    // endEdit must return at once instead of storing and notifying a second time.
    editing = false;
    if (keep) {
        // The callback takes a writable buffer, so it gets a copy. The zeroed extra byte
        // terminates even a text of 255 bytes.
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
    // The check keeps this from taking the focus away from another view that already has it.
    if (frame && frame->getFocusView() == this) {
        frame->setFocusView(nullptr);
    }
    redraw();
    if (keep) {
        notifyListener(nullptr);
    }
}

std::int32_t CTextEdit::onKeyDown(CKeyCode& key) {
    if (!editing) {
        return -1;
    }
    // Returns whether there was a selection, so that Backspace and Delete then clear it without
    // also erasing a neighbouring character.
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
        // With everything selected, Left drops the selection to the start and Right to the end,
        // instead of moving by one.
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
            // Control characters and 127 are reported as unhandled; the rest, up to 255, are
            // stored as one byte each.
            if (c < 32 || c > 255 || c == 127) {
                return -1;
            }
            // The selection goes before the length check, so typing can replace a full text of 255
            // bytes. At the limit without a selection the key counts as handled but adds nothing.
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
