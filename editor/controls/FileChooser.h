// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's own file chooser, for program files where no system dialog exists: a panel over the window
// (the frame's modal view, with the keyboard) showing the current folder's sub-folders and its files of one
// extension, the typed path, a message line and OK / Cancel. A click chooses a row, a double-click opens a
// folder or takes a file; the keys type the path (Backspace deletes), Up / Down / Page Up / Page Down move
// through the rows, Return takes the path (a folder opens) and Escape cancels. A path that cannot be used is
// answered on the message line and nothing else happens. CT.
#pragma once

#include "editor/controls/FolderListing.h"
#include "toolkit/CView.h"

#include <functional>
#include <string>
#include <vector>

class FileChooser : public CView {
public:
    // Called once with the accepted path; not on cancel nor when the window closes first.
    using Accepted = std::function<void(const std::string& path)>;

    FileChooser(const CRect& window, const std::string& title, const std::string& folder,
                std::string extension, bool save, std::size_t maxLength, Accepted accepted);

    // Puts the chooser over `frame`'s window (the frame owns it from then on) and gives it the keys.
    void show(CFrame& frame);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    std::int32_t onKeyDown(CKeyCode& key) override;
    bool hitTest(const CPoint& where) const override;

    // What it shows, for tests.
    const std::string& getFolder() const { return folder; }
    const std::string& getTypedPath() const { return typed; }
    const std::string& getMessage() const { return message; }
    const std::vector<kuvaro::FolderEntry>& getEntries() const { return entries; }
    int getSelectedRow() const { return selected; }
    // Geometry in editor pixels: the list's first row, the path field and the two buttons.
    static constexpr int kRows = 12;
    static constexpr int kRowHeight = 16;
    static CRect rowRect(int visibleRow);
    static constexpr CRect kPathField{52, 290, 483, 306};
    static constexpr CRect kOkButton{364, 324, 418, 340};
    static constexpr CRect kCancelButton{426, 324, 483, 340};

private:
    void openFolder(const std::string& path);
    void choose(int row);
    void activate(int row);
    void accept();
    // Leaves the window; the chooser is deleted once the event that ended it is handled.
    void finish();

    std::string title;
    std::string folder;
    std::string extension;
    bool save;
    std::size_t maxLength;
    Accepted accepted;
    std::vector<kuvaro::FolderEntry> entries;
    std::string typed;
    std::string message;
    int selected = -1;
    int firstVisible = 0;
    int lastClickRow = -1;
    std::uint32_t lastClickTime = 0;
    bool finished = false;
};
