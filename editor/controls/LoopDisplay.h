// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's round display (tag 370): the selected slot's sample as a ring round a disc, one turn for the
// whole sample clockwise from the top, the loop's start and end markers on the rim, the disc outside the loop
// darkened, a fading sweep at the play position, and a grid background with as many divisions as the grid
// has steps. The user drags the markers round the rim; the listener hears of every change during a drag and
// reads getStart / getEnd. The control value is not used.
//
// What does not move between redraws (background, disc, sector, sweep, ring) is kept in a static picture,
// built by the next draw after something it shows changed; a draw copies it and puts the two markers on.
// All operations CT (the host's user-interface thread).
#pragma once

#include "editor/controls/MarkerDrag.h"
#include "editor/controls/WaveRing.h"
#include "toolkit/CControl.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class BitmapSet;
class CBitmap;
class COffscreenContext;

namespace kuvaro::layout {
struct DisplayLayout;
}

class LoopDisplay : public CControl {
public:
    static constexpr int kGridCount = 6;
    // The construction record's six colours, by use.
    enum Colour : int {
        kRingInside,    // the waveform ring inside the loop
        kDisc,          //
        kRingOutside,   // the waveform ring outside the loop
        kSectorOutside, // the part of the disc outside the loop
        kSweepHead,     // the play sweep at the position
        kSweepTail,     // the play sweep at its far end
        kColourCount
    };
    static constexpr int kDiscRadius = 120;
    static constexpr int kMarkerRadius = 130;
    static constexpr int kMarkerCell = 52;
    static constexpr int kMarkerColumns = 10;
    // The play sweep: 0.05 turn in eight triangles, fading from the position to its tail.
    static constexpr double kSweepTurns = 0.05;
    static constexpr int kSweepTriangles = 8;
    // The play-position redraw of the editor's idle comes at most once per this many milliseconds.
    static constexpr std::uint32_t kSweepInterval = 50;

    // `record` names the bitmaps (looked up in `bitmaps`, which must hold them; the display keeps its own
    // references), the marker films' frame count and the six colours. Created empty: no sample, start 0,
    // end 1, grid on at 1/8 bar over one bar, no play position.
    LoopDisplay(const CRect& size, CControlListener* listener, int tag,
                const kuvaro::layout::DisplayLayout& record, const BitmapSet& bitmaps);
    ~LoopDisplay() override;

    // The ring from 16-bit audio (channel data as a loaded sample lays it out: `length` frames from each
    // pointer; the same pointer twice for mono); no data gives the thinnest ring. The centre is in view
    // pixels, normally half the view's size.
    void setWaveform(const std::int16_t* channel0, const std::int16_t* channel1, std::int32_t length,
                     int centreX, int centreY);

    // Markers in turns, limited to 0..1 (NaN gives 0); a start of 1 becomes 0 and an end of 0 becomes 1.
    void setStart(float turn);
    void setEnd(float turn);
    float getStart() const { return start; }
    float getEnd() const { return end; }
    // Moves one marker to its nearest grid point (gridLength steps over barCount bars round the circle).
    void snapToGrid(kuvaro::LoopMarker marker);

    // The play position in turns, -1 (or anything not finite) for none. Only switching the sweep on or off
    // redraws at once; the editor's idle moves it (refreshSweep).
    void setPlayPosition(float turn);
    float getPlayPosition() const { return playPosition; }

    // The quantize parameter 0..1: trunc(v × 6.99) 0 switches the grid off and keeps its length, 1..6 switch
    // it on at 1, 1/2, 1/4, 1/8, 1/16 or 1/32 bar. Values outside 0..1 are limited to it, NaN is 0.
    void setQuantize(float value);
    // The quantize value the grid stands for: 0 with the grid off, g / 6 for the length g above; a length
    // set by setGrid that is none of them counts as off.
    float getQuantize() const;
    // The grid step in bars; a length that is not a positive number is refused.
    void setGrid(float length);
    float getGridLength() const { return gridLength; }
    bool isGridOn() const { return gridOn; }
    // The slot's length in bars; anything not a positive number counts as 0 (no grid steps to snap to).
    void setBarCount(float bars);
    float getBarCount() const { return barCount; }
    // The bars `frames` at `sampleRate` (44.1 kHz when not positive) hold at `tempo`, for setBarCount. A
    // four-bar loop shows four bars: the nearest whole number, and at least one so that the grid has steps.
    static float barCountOf(float tempo, std::int32_t frames, std::int32_t sampleRate);
    void setLock(bool on) { lock = on; }
    bool getLock() const { return lock; }
    // The direction of the sweep: it trails ahead of the position when the slot plays backwards.
    void setReverse(bool on);
    bool getReverse() const { return reverse; }

    // Forgets the static picture; the next draw builds it again.
    void dropStaticPicture();
    // How many static pictures were built so far.
    int getStaticBuilds() const { return staticBuilds; }

    // The editor idle's play-position redraw: when more than 50 ms have passed since the last one (`now` in
    // milliseconds of a clock that may wrap) and the position differs from the one last drawn, it drops the
    // static picture, redraws and returns true. The time kept advances by 50 ms, or to `now` after a pause
    // of more than 100 ms.
    bool refreshSweep(std::uint32_t now);
    float getDrawnPosition() const { return drawnPosition; }
    std::uint32_t getLastSweepRedraw() const { return lastSweepRedraw; }

    // A press at `where` (frame pixels): the drag it starts, if it hits a marker (or anywhere with lock on).
    std::optional<kuvaro::MarkerDrag> beginDrag(const CPoint& where) const;
    // One step of that drag with the pointer at `where`: true when a marker changed, and then the
    // listener has been told and the view is due to be drawn.
    bool dragTo(const kuvaro::MarkerDrag& drag, const CPoint& where, CDrawContext* context);

    void draw(CDrawContext* context) override;
    // Left button: beginDrag, then a gesture that calls dragTo at every move until the release.
    void mouse(CDrawContext* context, CPoint& where) override;

private:
    CBitmap* currentBackground() const { return backgrounds[static_cast<std::size_t>(backgroundIndex)]; }
    int chooseBackground() const;
    // Grid steps round the circle: gridLength steps over barCount bars.
    double gridSteps() const;
    void updateBackground();
    // Drops the static picture and asks for a draw.
    void invalidate();
    // The view pixel of the centre-relative offset of a frame point.
    CPoint offsetOf(const CPoint& where) const;

    void preparePictures();
    void buildStaticPicture();
    void fillSector(COffscreenContext& picture);
    void fillSweep(COffscreenContext& picture);
    // The ring between segment indices `from` and `to` (to ≥ from, 512 is the top again).
    void fillRingPart(COffscreenContext& picture, int from, int to, const CColor& colour);
    void drawMarker(COffscreenContext& picture, CBitmap* film, float position);

    std::array<CBitmap*, kGridCount> backgrounds{};
    CBitmap* startFilm = nullptr;
    CBitmap* endFilm = nullptr;
    int markerFrames;
    std::array<CColor, kColourCount> colours;

    CPoint centre;
    float start = 0.0f;
    float end = 1.0f;
    bool gridOn = true;
    bool lock = false;
    float barCount = 1.0f;
    float gridLength = 0.125f;
    bool reverse = false;
    float playPosition = -1.0f;
    kuvaro::WaveRing ring;
    int backgroundIndex = 0;

    std::unique_ptr<COffscreenContext> staticPicture;
    std::unique_ptr<COffscreenContext> workingPicture;
    bool staticValid = false;
    int staticBuilds = 0;
    float drawnPosition = -1.0f;
    std::uint32_t lastSweepRedraw = 0;
    // Room for the largest polygon: a whole ring, 513 outer and 513 inner points.
    std::array<CPoint, 2 * (kuvaro::WaveRing::kSegments + 1)> polygon;
};
