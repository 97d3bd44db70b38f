// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/FileChooser.h"

#include "toolkit/CFrame.h"
#include "toolkit/KitTypes.h"

#include <algorithm>

namespace {

constexpr CRect kPanel{40, 30, 495, 350};
constexpr CRect kFolderLine{52, 50, 483, 64};
constexpr CRect kMessageLine{52, 308, 483, 322};
constexpr CColor kPanelColour{37, 38, 42, 0};
constexpr CColor kEdge{120, 122, 130, 0};
constexpr CColor kListColour{21, 22, 25, 0};
constexpr CColor kChosenColour{87, 87, 89, 0};
constexpr CColor kText{228, 228, 228, 0};
constexpr CColor kFolderText{246, 164, 46, 0};
constexpr CColor kMessageText{255, 110, 90, 0};
// With 12 rows of 16 pixels the list ends at 260, above the path field at 290. Changing the row
// count or height must keep that gap.
constexpr int kListTop = 68;

// The folder entry for the folder above, listed first where there is one.
const char* const kUp = "..";

} // namespace

FileChooser::FileChooser(const CRect& window, const std::string& title, const std::string& startFolder,
                         std::string extension, bool save, std::size_t maxLength, Accepted accepted)
    : CView(window), title(title), extension(std::move(extension)), save(save), maxLength(maxLength),
      accepted(std::move(accepted)) {
    // The listing needs extension and save, so it runs in the body, after the members are set. The
    // chooser is therefore filled before show() is called.
    openFolder(startFolder.empty() ? std::string("/") : startFolder);
}

// Counts from the top of the visible list, not from the first entry: visible row 2 spans 100 to
// 116 wherever the list is scrolled. Drawing and clicking share it, so they agree on the rows.
CRect FileChooser::rowRect(int visibleRow) {
    const int top = kListTop + visibleRow * kRowHeight;
    return {52, top, 483, top + kRowHeight};
}

void FileChooser::show(CFrame& parent) {
    parent.addView(this);
    parent.setModalView(this);
    parent.setFocusView(this);
    setDirty();
}

bool FileChooser::hitTest(const CPoint& where) const {
    // The view covers the whole rectangle it was built with, not just the panel, so clicks beside
    // the panel end here too.
    return size.pointInside(where);
}

void FileChooser::openFolder(const std::string& path) {
    // accept() passes typed itself as the path. It is copied before typed is overwritten below,
    // and path must not be read after that.
    folder = path;
    entries = kuvaro::listFolder(folder, extension);
    // A folder that is its own parent, such as "/", gets no entry for going up.
    if (kuvaro::parentFolder(folder) != folder) {
        entries.insert(entries.begin(), kuvaro::FolderEntry{kUp, true});
    }
    selected = -1;
    firstVisible = 0;
    // When saving, the path ends in a separator ("/a" becomes "/a/"), ready for a file name to be
    // typed after it.
    typed = save ? kuvaro::joinPath(folder, "") : folder;
    message.clear();
    setDirty();
}

void FileChooser::choose(int row) {
    // Callers rely on this check: in an empty list the keys ask for row -1.
    if (row < 0 || row >= static_cast<int>(entries.size())) {
        return;
    }
    selected = row;
    // Scrolls only as far as needed to show the row. For row 20 the first visible row may be 9 to
    // 20, so a list standing at 0 moves to 9.
    firstVisible = std::clamp(firstVisible, std::max(0, row - kRows + 1), row);
    const kuvaro::FolderEntry& entry = entries[static_cast<std::size_t>(row)];
    // Going up is resolved to the parent's real path, so ".." does not pile up in the typed path.
    typed = entry.name == kUp ? kuvaro::parentFolder(folder) : kuvaro::joinPath(folder, entry.name);
    message.clear();
    setDirty();
}

void FileChooser::activate(int row) {
    choose(row);
    accept();
}

// The typed path decides, not the selected row; the two differ once the user edits the text.
void FileChooser::accept() {
    std::string text;
    switch (kuvaro::checkTypedPath(typed, save, maxLength, text)) {
    case kuvaro::PathVerdict::folder:
        openFolder(typed);
        return;
    case kuvaro::PathVerdict::file: {
        // Both are copied because finish() takes the chooser out of the frame, and the callback
        // runs after that, when the window is no longer modal.
        const std::string path = typed;
        const Accepted done = accepted;
        finish();
        if (done) {
            done(path);
        }
        return;
    }
    // The verdicts left over all come with a text for the user, and the chooser stays open.
    default:
        message = text;
        setDirty();
        return;
    }
}

void FileChooser::finish() {
    // Makes a second call harmless, as well as one before show() when there is no frame yet.
    if (finished || !frame) {
        return;
    }
    // The mouse and key handlers look at this afterwards to skip drawing a view that has left the
    // window.
    finished = true;
    CFrame* parent = frame;
    if (parent->getFocusView() == this) {
        parent->setFocusView(nullptr);
    }
    parent->setModalView(nullptr);
    parent->removeView(this, true);
}

void FileChooser::draw(CDrawContext* context) {
    context->setFillColor(kPanelColour);
    context->setFrameColor(kEdge);
    context->drawRect(kPanel, kDrawFilledAndStroked);
    context->setFont(kNormalFont, 0, kBoldFace);
    context->setFontColor(kFolderText);
    context->drawString(title.c_str(), {52, 34, 483, 50}, false, kLeftText);
    context->setFont(kNormalFontSmaller);
    context->setFontColor(kText);
    context->drawString(folder.c_str(), kFolderLine, false, kLeftText);

    const CRect list(52, kListTop, 483, kListTop + kRows * kRowHeight);
    context->setFillColor(kListColour);
    context->fillRect(list);
    context->setFont(kNormalFontSmall);
    for (int i = 0; i < kRows && firstVisible + i < static_cast<int>(entries.size()); ++i) {
        const int row = firstVisible + i;
        const kuvaro::FolderEntry& entry = entries[static_cast<std::size_t>(row)];
        CRect r = rowRect(i);
        if (row == selected) {
            context->setFillColor(kChosenColour);
            context->fillRect(r);
        }
        r.left += 4;
        context->setFontColor(entry.folder ? kFolderText : kText);
        const std::string name = entry.folder && entry.name != kUp ? entry.name + "/" : entry.name;
        context->drawString(name.c_str(), r, false, kLeftText);
    }

    // The typed path, its end kept in view, with the caret after it.
    context->setFillColor(kWhiteCColor);
    context->setFrameColor(kBlackCColor);
    context->drawRect(kPathField, kDrawFilledAndStroked);
    context->setFont(kNormalFontSmall);
    context->setFontColor(kBlackCColor);
    std::size_t from = 0;
    const int room = kPathField.width() - 10;
    // Drops characters from the front until the rest fits in 421 pixels, so the end being typed
    // stays visible.
    while (from < typed.size() && context->getStringWidth(typed.c_str() + from) > room) {
        ++from;
    }
    CRect text = kPathField;
    text.left += 3;
    context->drawString(typed.c_str() + from, text, false, kLeftText);
    const int caret = text.left + context->getStringWidth(typed.c_str() + from) + 1;
    context->drawLine({caret, kPathField.top + 3}, {caret, kPathField.bottom - 4});

    context->setFont(kNormalFontSmaller);
    context->setFontColor(kMessageText);
    context->drawString(message.c_str(), kMessageLine, false, kLeftText);

    for (const auto& [button, label] :
         {std::pair{kOkButton, save ? "Save" : "Open"}, std::pair{kCancelButton, "Cancel"}}) {
        context->setFillColor(kChosenColour);
        context->setFrameColor(kEdge);
        context->drawRect(button, kDrawFilledAndStroked);
        context->setFont(kNormalFontSmall, 0, kBoldFace);
        context->setFontColor(kText);
        context->drawString(label, button);
    }
    setDirty(false);
}

void FileChooser::mouse(CDrawContext* context, CPoint& where) {
    if (finished || !(context->getMouseButtons() & kLButton)) {
        return;
    }
    // accept() and finish() may make the frame drop the chooser. This extra reference keeps it
    // alive until forget(), after which no member may be touched.
    remember();
    if (kOkButton.pointInside(where)) {
        accept();
    } else if (kCancelButton.pointInside(where)) {
        finish();
    } else {
        for (int i = 0; i < kRows; ++i) {
            const int row = firstVisible + i;
            if (!rowRect(i).pointInside(where) || row >= static_cast<int>(entries.size())) {
                continue;
            }
            const std::uint32_t now = frame ? frame->getTicks() : 0;
            // The unsigned difference stays right when the tick counter wraps past its end. A slow
            // second click counts as a new first one.
            const bool twice =
                row == lastClickRow && frame && now - lastClickTime <= frame->getDoubleClickTime();
            // Forgetting the row after a double-click keeps a third quick click from counting as
            // another one.
            lastClickRow = twice ? -1 : row;
            lastClickTime = now;
            twice ? activate(row) : choose(row);
            break;
        }
    }
    if (!finished) {
        redraw();
    }
    forget();
}

bool FileChooser::onWheel(CDrawContext*, const CPoint&, float distance) {
    // The highest first row that still fills the list: 8 for 20 entries, 0 when all of them fit. A
    // distance of 1 moves three rows, and fractions of a row are cut off.
    const int last = std::max(0, static_cast<int>(entries.size()) - kRows);
    firstVisible = std::clamp(firstVisible - static_cast<int>(distance * 3), 0, last);
    redraw();
    return true;
}

std::int32_t FileChooser::onKeyDown(CKeyCode& key) {
    if (finished) {
        return -1;
    }
    remember();
    const int count = static_cast<int>(entries.size());
    switch (key.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
        accept();
        break;
    case VKEY_ESCAPE:
        finish();
        break;
    case VKEY_BACK:
        if (!typed.empty()) {
            typed.pop_back();
        }
        message.clear();
        break;
    case VKEY_UP:
        // With nothing selected (-1), Up takes the first row; Down gets there by adding 1.
        choose(selected <= 0 ? 0 : selected - 1);
        break;
    case VKEY_DOWN:
        choose(std::min(selected + 1, count - 1));
        break;
    case VKEY_PAGEUP:
        choose(std::max(0, selected - kRows));
        break;
    case VKEY_PAGEDOWN:
        choose(std::min(count - 1, selected + kRows));
        break;
    default:
        // Takes single-byte characters from the space up, without the delete code 127. The
        // selection is left alone, as the typed path is what counts.
        if (key.virt == 0 && key.character >= 32 && key.character < 256 && key.character != 127) {
            typed.push_back(static_cast<char>(key.character));
            message.clear();
        }
        break;
    }
    if (!finished) {
        redraw();
    }
    forget();
    // Unused keys are also reported as handled while the chooser is open.
    return 1;
}
