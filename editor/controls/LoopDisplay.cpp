// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/LoopDisplay.h"

#include "editor/EditorLayout.h"
#include "editor/controls/DiscGeometry.h"
#include "toolkit/BitmapSet.h"
#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"
#include "toolkit/MouseTracker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

using namespace kuvaro;

namespace {

// Keeps the loop markers, grid and play position in turns of the circle and paints them in two
// stages. Setters limit their input and call invalidate when something visible changed; the next
// draw then rebuilds the static picture, copies it to a working picture and adds the markers
// there. A press goes through beginDrag, which fixes the marker and the starting state, and each
// pointer move through dragTo, which stores the new markers before telling the listener. The play
// position is the exception: moving it changes nothing on screen until refreshSweep is called.
static_assert(std::extent_v<decltype(layout::DisplayLayout::colours)> == LoopDisplay::kColourCount);
// The constructor copies colours and backgrounds by index, so the layout's arrays must have
// exactly these lengths.
static_assert(std::extent_v<decltype(layout::DisplayLayout::gridBackgrounds)> == LoopDisplay::kGridCount);

// Powers of two, which a float holds exactly; getQuantize relies on that when it compares with ==.
constexpr float kGridLengths[LoopDisplay::kGridCount] = {1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};
constexpr int kDiscPoints = 60;
// The sector's rim runs in steps of about 5.9 degrees.
constexpr double kSectorStep = 0.10300302;
// Room for any sector: even a full turn at this step needs 62 points.
constexpr int kSectorRimPoints = 64;
constexpr int kBackgroundAlpha = 128;
// Marker hit zones: the band of the disc's rim (radius 120..130) and the one outside it (130..140), with
// angles in 35ths of half a turn either side of the marker.
constexpr std::int64_t kRimInner = 120 * 120;
constexpr std::int64_t kRimMiddle = 130 * 130;
constexpr std::int64_t kRimOuter = 140 * 140;
// About 5.1 degrees, or some 12 pixels along the rim at radius 130.
constexpr double kHitUnit = disc::kTwoPi / 70.0;

// `v` limited to 0..1; NaN gives 0.
float unitRange(float v) {
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// The index of the highest set bit of trunc(v), -1 when that is 0; values beyond 2^30 count as 2^30.
int highestBit(float v) {
    // Written as a negation so that NaN also gives -1.
    if (!(v >= 1.0f)) {
        return -1;
    }
    // The limit keeps the conversion to unsigned in range. For 8 the bit width is 4, so the result
    // is 3.
    const auto whole = static_cast<unsigned>(std::min(v, 1073741824.0f));
    return std::bit_width(whole) - 1;
}

bool within(double v, double low, double high) {
    return v >= low && v <= high;
}

// c4 at k = 0 towards c5, k / 8 of the way per channel.
CColor sweepColour(const CColor& head, const CColor& tail, int k) {
    auto mix = [k](std::uint8_t a, std::uint8_t b) {
        // The difference is taken as int and may be negative: from 200 to 40 at k = 4 gives 120.
        // The last triangle has k = 7, so the tail colour itself is not quite reached.
        return static_cast<std::uint8_t>(a + (b - a) * k / LoopDisplay::kSweepTriangles);
    };
    return {mix(head.red, tail.red), mix(head.green, tail.green), mix(head.blue, tail.blue), 0};
}

void fill(COffscreenContext& picture, const CPoint* points, int count, const CColor& colour) {
    picture.setFillColor(colour);
    picture.fillPolygon(points, count);
}

// Takes the display's own reference, which the destructor gives back with forget; null passes
// through.
CBitmap* remembered(CBitmap* bitmap) {
    if (bitmap) {
        bitmap->remember();
    }
    return bitmap;
}

} // namespace

LoopDisplay::LoopDisplay(const CRect& size, CControlListener* listener, int tag,
                         const layout::DisplayLayout& record, const BitmapSet& bitmaps)
    : CControl(size, listener, tag), startFilm(remembered(bitmaps[record.startMarker])),
      endFilm(remembered(bitmaps[record.endMarker])), markerFrames(record.markerFrames),
      centre(size.width() / 2, size.height() / 2) {
    for (int i = 0; i < kGridCount; ++i) {
        backgrounds[static_cast<std::size_t>(i)] = remembered(bitmaps[record.gridBackgrounds[i]]);
    }
    std::copy(std::begin(record.colours), std::end(record.colours), colours.begin());
    ring.compute(nullptr, nullptr, 0, centre);
    // The starting grid of 1/8 bar over one bar gives index 3.
    backgroundIndex = chooseBackground();
}

LoopDisplay::~LoopDisplay() {
    for (CBitmap* bitmap : backgrounds) {
        if (bitmap) {
            bitmap->forget();
        }
    }
    for (CBitmap* film : {startFilm, endFilm}) {
        if (film) {
            film->forget();
        }
    }
}

void LoopDisplay::setWaveform(const std::int16_t* channel0, const std::int16_t* channel1, std::int32_t length,
                              int centreX, int centreY) {
    // Set before the ring is computed, because the ring is laid out round this centre.
    centre = {centreX, centreY};
    ring.compute(channel0, channel1, length, centre);
    invalidate();
}

// The shading of ring and sector depends on the markers, so a change drops the static picture as
// well. Unlike dragTo, the setters do not tell the listener.
void LoopDisplay::setStart(float turn) {
    const float value = disc::startAtTop(unitRange(turn));
    if (value != start) {
        start = value;
        invalidate();
    }
}

void LoopDisplay::setEnd(float turn) {
    const float value = disc::endAtTop(unitRange(turn));
    if (value != end) {
        end = value;
        invalidate();
    }
}

// One bar at 1/8 gives 8 steps. setGrid refuses lengths that are not positive, so the divisor is
// never 0.
double LoopDisplay::gridSteps() const {
    return static_cast<double>(barCount) / gridLength;
}

void LoopDisplay::snapToGrid(LoopMarker marker) {
    const double steps = gridSteps();
    // The result goes through the setters so that the rule for the top of the circle still holds:
    // an end snapped to 0 becomes 1.
    if (marker == LoopMarker::start) {
        setStart(static_cast<float>(disc::snapToSteps(start, steps)));
    } else {
        setEnd(static_cast<float>(disc::snapToSteps(end, steps)));
    }
}

void LoopDisplay::setPlayPosition(float turn) {
    const float value = std::isfinite(turn) ? turn : -1.0f;
    // -1 is compared exactly as the mark for "no position"; other finite values are stored without
    // being limited to 0..1.
    const bool switched = (value == -1.0f) != (playPosition == -1.0f);
    playPosition = value;
    if (switched) {
        invalidate();
    }
}

void LoopDisplay::setQuantize(float value) {
    // 0.5 gives trunc(3.495) = 3, a quarter bar. The factor stays below 7 so that 1.0 gives 6, the
    // last entry of the table.
    const int g = static_cast<int>(unitRange(value) * 6.99f);
    gridOn = g > 0;
    if (gridOn) {
        setGrid(kGridLengths[g - 1]);
    }
}

float LoopDisplay::getQuantize() const {
    if (!gridOn) {
        return 0.0f;
    }
    for (std::size_t g = 0; g < std::size(kGridLengths); ++g) {
        if (kGridLengths[g] == gridLength) {
            // setQuantize turns this value back into the same step: 5 / 6 × 6.99 is 5.825, which
            // truncates to 5.
            return static_cast<float>(g + 1) / 6.0f;
        }
    }
    return 0.0f;
}

void LoopDisplay::setGrid(float length) {
    // The negated test also refuses NaN. The length is a divisor in gridSteps and
    // chooseBackground, so it must stay positive.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return;
    }
    gridLength = length;
    updateBackground();
}

void LoopDisplay::setBarCount(float bars) {
    barCount = bars > 0.0f && std::isfinite(bars) ? bars : 0.0f;
    updateBackground();
}

float LoopDisplay::barCountOf(float tempo, std::int32_t frames, std::int32_t sampleRate) {
    const double rate = sampleRate > 0 ? sampleRate : 44100.0;
    // Tempo is in beats per minute with four beats to a bar: 352800 frames at 44100 Hz last 8
    // seconds, which at 120 is 16 beats or 4 bars.
    const double bars = static_cast<double>(tempo) / 60.0 * frames / rate / 4.0;
    return std::isfinite(bars) ? static_cast<float>(std::max(1.0, std::nearbyint(bars))) : 1.0f;
}

void LoopDisplay::setReverse(bool on) {
    if (on != reverse) {
        reverse = on;
        // Direction affects the sweep alone, so nothing needs redrawing while no sweep is shown.
        if (playPosition != -1.0f) {
            invalidate();
        }
    }
}

int LoopDisplay::chooseBackground() const {
    // As many divisions as the grid has steps round the circle, up to 32.
    const int n = highestBit(1.0f / gridLength) + highestBit(barCount);
    // 1/8 bar over 4 bars gives 3 + 2 = 5, the 32-division background. Bar counts between powers
    // of two round down, and the clamp takes in the -1 that highestBit gives for values below 1.
    return std::clamp(n, 0, kGridCount - 1);
}

// Different grids can share a background: 1/8 over two bars and 1/16 over one both give 4, and
// then nothing is rebuilt.
void LoopDisplay::updateBackground() {
    const int chosen = chooseBackground();
    if (chosen != backgroundIndex) {
        backgroundIndex = chosen;
        invalidate();
    }
}

void LoopDisplay::dropStaticPicture() {
    staticValid = false;
}

void LoopDisplay::invalidate() {
    dropStaticPicture();
    setDirty();
}

bool LoopDisplay::refreshSweep(std::uint32_t now) {
    // Unsigned differences stay right when the millisecond clock wraps.
    const std::uint32_t since = now - lastSweepRedraw;
    // An unmoved position leaves the kept time alone, so the first move after a standstill is
    // drawn without waiting.
    if (since <= kSweepInterval || playPosition == drawnPosition) {
        return false;
    }
    // Advancing by the interval keeps the average pace when calls come late: after a redraw at 60
    // the kept time is 50, so one at 101 is already due. After a long pause it restarts at `now`
    // to avoid a burst of redraws.
    lastSweepRedraw = since > 2 * kSweepInterval ? now : lastSweepRedraw + kSweepInterval;
    invalidate();
    redraw();
    return true;
}

// The centre is in view pixels, so the view's corner has to come off as well.
CPoint LoopDisplay::offsetOf(const CPoint& where) const {
    return {where.x - size.left - centre.x, where.y - size.top - centre.y};
}

std::optional<MarkerDrag> LoopDisplay::beginDrag(const CPoint& where) const {
    const CPoint offset = offsetOf(where);
    // Widened to 64 bits so that the squares cannot overflow for a distant pointer.
    const std::int64_t dx = offset.x;
    const std::int64_t dy = offset.y;
    const std::int64_t d2 = dx * dx + dy * dy;
    const double angle = disc::angleOf(dx, dy);
    // Wrapped to half a turn either way, so a marker near the top can be hit from both sides of
    // the 0 angle.
    const double toStart = disc::wrapPi(angle - start * disc::kTwoPi);
    const double toEnd = disc::wrapPi(angle - end * disc::kTwoPi);
    const bool rim = d2 >= kRimInner && d2 <= kRimMiddle;
    const bool outside = d2 > kRimMiddle && d2 <= kRimOuter;
    // The start's handle lies clockwise of its position and the end's anticlockwise, as the films draw them.
    const bool hitsStart = (rim && within(toStart, -kHitUnit, 2 * kHitUnit)) ||
                           (outside && within(toStart, kHitUnit, 2 * kHitUnit));
    const bool hitsEnd = (rim && within(toEnd, -2 * kHitUnit, -kHitUnit)) ||
                         (outside && within(toEnd, -2 * kHitUnit, kHitUnit));
    // The start wins where both zones are hit, and it is also the marker that moves when lock is
    // on and the press hits neither.
    LoopMarker moving = LoopMarker::start;
    if (!hitsStart) {
        if (hitsEnd) {
            moving = LoopMarker::end;
        } else if (!lock) {
            return std::nullopt;
        }
    }
    // The drag holds the markers and angle as they were at the press, and a step count of 0 when
    // the grid is off.
    return MarkerDrag(moving, {start, end}, angle, lock, gridOn ? gridSteps() : 0.0);
}

bool LoopDisplay::dragTo(const MarkerDrag& drag, const CPoint& where, CDrawContext* context) {
    const CPoint offset = offsetOf(where);
    const LoopMarkers markers = drag.at(disc::angleOf(offset.x, offset.y));
    if (markers == LoopMarkers{start, end}) {
        return false;
    }
    // Both markers are stored together, before the single notification, so a listener calling
    // getStart and getEnd sees a matching pair.
    start = markers.start;
    end = markers.end;
    invalidate();
    notifyListener(context);
    return true;
}

void LoopDisplay::mouse(CDrawContext* context, CPoint& where) {
    // Left button only.
    if (!frame || !(context->getMouseButtons() & kLButton)) {
        return;
    }
    const std::optional<MarkerDrag> drag = beginDrag(where);
    if (!drag) {
        return;
    }
    MouseTracker::Steps steps;
    // The drag is captured by value because the gesture outlives this call.
    steps.moved = [this, marker = *drag](MouseTracker& tracker, CDrawContext* step) {
        dragTo(marker, tracker.where(), step);
    };
    frame->track(this, kLButton, std::move(steps));
}

void LoopDisplay::preparePictures() {
    const int width = size.width();
    const int height = size.height();
    // Both pictures are made together, so checking the size of one is enough. A new static picture
    // has no content yet, hence the cleared flag.
    if (staticPicture && staticPicture->getWidth() == width && staticPicture->getHeight() == height) {
        return;
    }
    staticPicture = std::make_unique<COffscreenContext>(frame, width, height);
    workingPicture = std::make_unique<COffscreenContext>(frame, width, height);
    staticValid = false;
}

void LoopDisplay::draw(CDrawContext* context) {
    preparePictures();
    if (!staticValid) {
        buildStaticPicture();
    }
    const CRect whole(0, 0, size.width(), size.height());
    // copyFrom copies out of the picture it is called on. The markers go on the working copy, so
    // the static picture stays free of them and can be reused when only a redraw is needed.
    staticPicture->copyFrom(workingPicture.get(), whole);
    drawMarker(*workingPicture, startFilm, start);
    drawMarker(*workingPicture, endFilm, end);
    workingPicture->copyFrom(context, size);
    setDirty(false);
}

void LoopDisplay::buildStaticPicture() {
    COffscreenContext& picture = *staticPicture;
    CBitmap* background = currentBackground();
    const CRect whole(0, 0, picture.getWidth(), picture.getHeight());
    // Black fills whatever a missing or too small background would leave uncovered.
    if (!background || background->getWidth() < whole.width() || background->getHeight() < whole.height()) {
        picture.setFillColor(kBlackCColor);
        picture.fillRect(whole);
    }
    const CRect backgroundRect =
        background ? CRect(0, 0, background->getWidth(), background->getHeight()) : CRect();
    if (background) {
        background->draw(&picture, backgroundRect);
    }

    std::array<CPoint, kDiscPoints> discPoints;
    for (int k = 0; k < kDiscPoints; ++k) {
        discPoints[static_cast<std::size_t>(k)] =
            disc::pointAt(centre, kDiscRadius, k * disc::kTwoPi / kDiscPoints);
    }
    // From here on each layer paints over the one before: disc, sector, sweep, then ring.
    fill(picture, discPoints.data(), kDiscPoints, colours[kDisc]);
    fillSector(picture);
    fillSweep(picture);

    // Turns become segment indices 0 to 512; a start of 0.25 gives 128. Neighbouring parts share
    // their boundary index, so no gap shows between them.
    const int lower = static_cast<int>(WaveRing::kSegments * std::min(start, end));
    const int higher = static_cast<int>(WaveRing::kSegments * std::max(start, end));
    // When the start is not before the end, the loop runs through the top and the middle part is
    // the one outside it. Equal markers make the middle part empty and the whole ring counts as
    // inside.
    const bool loopBetween = start < end;
    const CColor& inside = colours[kRingInside];
    const CColor& outside = colours[kRingOutside];
    fillRingPart(picture, 0, lower, loopBetween ? outside : inside);
    fillRingPart(picture, lower, higher, loopBetween ? inside : outside);
    fillRingPart(picture, higher, WaveRing::kSegments, loopBetween ? outside : inside);

    if (background) {
        // The background goes on a second time, translucent, so that the grid shows through the
        // disc and ring.
        background->drawAlphaBlend(&picture, backgroundRect, {}, kBackgroundAlpha);
    }
    // refreshSweep compares against this to tell whether the sweep has moved since it was painted.
    drawnPosition = playPosition;
    staticValid = true;
    ++staticBuilds;
}

void LoopDisplay::fillSector(COffscreenContext& picture) {
    // Clockwise from the end marker to the start marker: the part of the disc the loop leaves out.
    const double startAngle = start * disc::kTwoPi;
    double endAngle = end * disc::kTwoPi;
    if (start < end) {
        // Brings the end below the start so that the angle can simply count up: start 0.25 and end
        // 0.75 give a sector from -0.25 to 0.25, across the top. A loop of the whole circle gives
        // equal angles and an empty sector.
        endAngle -= disc::kTwoPi;
    }
    std::array<CPoint, 3 + kSectorRimPoints> points;
    int count = 0;
    points[count++] = disc::pointAt(centre, kDiscRadius, startAngle);
    points[count++] = centre;
    points[count++] = disc::pointAt(centre, kDiscRadius, endAngle);
    for (int k = 0; k < kSectorRimPoints; ++k) {
        const double angle = endAngle + k * kSectorStep;
        // The start point is already first in the polygon, so the rim stops short of it and the
        // outline closes there.
        if (!(angle < startAngle)) {
            break;
        }
        points[static_cast<std::size_t>(count++)] = disc::pointAt(centre, kDiscRadius, angle);
    }
    fill(picture, points.data(), count, colours[kSectorOutside]);
}

void LoopDisplay::fillSweep(COffscreenContext& picture) {
    if (playPosition == -1.0f) {
        return;
    }
    // Triangle 0 touches the position; the sweep trails behind it, or ahead of it when playing backwards.
    const double width = kSweepTurns / kSweepTriangles;
    const double direction = reverse ? 1.0 : -1.0;
    for (int k = 0; k < kSweepTriangles; ++k) {
        const double near = playPosition + direction * k * width;
        const double far = playPosition + direction * (k + 1) * width;
        const CPoint triangle[3] = {centre, disc::pointAt(centre, kDiscRadius, near * disc::kTwoPi),
                                    disc::pointAt(centre, kDiscRadius, far * disc::kTwoPi)};
        fill(picture, triangle, 3, sweepColour(colours[kSweepHead], colours[kSweepTail], k));
    }
}

// Runs along the outer edge and back along the inner one, giving a single closed outline. Indices
// must stay within 0 to 512; the full range fills the shared buffer exactly, with 1026 points.
void LoopDisplay::fillRingPart(COffscreenContext& picture, int from, int to, const CColor& colour) {
    int count = 0;
    for (int i = from; i <= to; ++i) {
        polygon[static_cast<std::size_t>(count++)] = ring.outer(i);
    }
    for (int i = to; i >= from; --i) {
        polygon[static_cast<std::size_t>(count++)] = ring.inner(i);
    }
    fill(picture, polygon.data(), count, colour);
}

void LoopDisplay::drawMarker(COffscreenContext& picture, CBitmap* film, float position) {
    if (!film || markerFrames <= 0) {
        return;
    }
    // The frame nearest to the marker's angle.
    const auto frames = static_cast<float>(markerFrames);
    // The half rounds to the nearest frame and the remainder wraps the top: with 60 frames,
    // position 1 gives 60 and so frame 0.
    const int frameIndex = static_cast<int>(frames * (0.5f / frames + position)) % markerFrames;
    const double angle = position * disc::kTwoPi;
    // Angles run clockwise from the top and y grows downwards, so x takes the sine and y subtracts
    // the cosine: position 0.25 lies 130 pixels right of the centre.
    const int x = centre.x + static_cast<int>(kMarkerRadius * std::sin(angle) + 0.5);
    const int y = centre.y - static_cast<int>(kMarkerRadius * std::cos(angle) + 0.5);
    constexpr int half = kMarkerCell / 2;
    const CRect cell(x - half, y - half, x + half, y + half);
    // Frames lie row by row in the film: frame 15 is in column 5 of row 1, at offset (260, 52).
    const CPoint offset((frameIndex % kMarkerColumns) * kMarkerCell,
                        (frameIndex / kMarkerColumns) * kMarkerCell);
    film->drawTransparent(&picture, cell, offset);
}
