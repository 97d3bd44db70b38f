// SPDX-License-Identifier: GPL-2.0-or-later
// A sheet of the editor's own controls in their characteristic states, each made from the editor's layout
// tables on the real artwork: four loop displays with a sample from the demo library (a loop through the
// top, the sweep forwards and in reverse, the grid at two densities), the upper panel's faders, switches,
// menus and fields, and the lower panel's lists (a selection, a lit row, a scroll bar) and keyboard (filled,
// marked and pressed keys). CT.
#pragma once

#include "editor/EditorLayout.h"
#include "toolkit/AEffGUIEditor.h"
#include "toolkit/BitmapSet.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kuvaro {

class ControlsGallery : public AEffGUIEditor {
public:
    static constexpr int kWidth = 1170;
    static constexpr int kHeight = 610;

    // `contentFile` is the demo library the displays take their sample from.
    explicit ControlsGallery(const std::string& contentFile);
    ~ControlsGallery() override;

    // False when the content file has no sample to show (the sheet is drawn without it then).
    bool hasSample() const { return !audio.empty(); }

    bool open(void* parentWindow) override;
    void close() override;

private:
    void addDisplays();
    void addUpperPanel(CPoint at);
    // The switches of one panel, moved by `by`, with these values in table order.
    void addSwitches(layout::Panel panel, CPoint by, const float* values);
    void addLowerPanel(CPoint at);
    void addCaption(CPoint at, const char* text);
    // A view showing the window background from `area`, placed at `at`: what the controls stand on.
    void addBackdrop(const CRect& area, CPoint at);

    BitmapSet bitmaps;
    // Frames of the sample the displays show (its first channel, then its second), as a loaded sample has
    // them: each channel with one guard value before and two after.
    std::vector<std::int16_t> audio;
    std::int32_t frames = 0;
    bool stereo = false;
    float bars = 1.0f;
    // Names for the lists, as the catalogue keeps them: fields of 24 bytes.
    std::vector<std::array<char, 24>> names;
};

} // namespace kuvaro
