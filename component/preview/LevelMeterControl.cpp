/*
 * Turns linear audio levels into decibels and draws them as two vertical bars with lit zones,
 * markers and, at times, a scale. setLevels only stores a record, and procPaint draws the one
 * stored last; LevelData is the locked record from which other threads' levels can be copied.
 * procMove computes the layout that painting reads, so changed thresholds show only after the next
 * move. Heights count upwards from the bottom, and the paint methods flip them against the
 * control's height.
 */
#include "component/preview/LevelMeterControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/RenderService.h"
#include "window/control/ControlText.h"

namespace Component {

namespace {

constexpr std::size_t kLevelMeterFormat = 6;

}  // namespace

float LevelMeterControl::toDecibels(float level) {
    // A level that is no number (a script's sound may hold one) is silence, not a value the meter cannot place.
    if (!(level > 0.0f)) return -60.0f;
    // A level of 0.5 gives about -6 dB. 0.0001 would give -80 and is held at -60, while 2.0 keeps
    // its +6 and is cut to the bar's top only in levelHeight.
    return std::clamp(20.0f * std::log10(level), -60.0f, 60.0f);
}

std::int32_t LevelMeterControl::levelHeight(float decibels, std::int32_t meterHeight) {
    // clamp passes a NaN through, and lround has no defined result for one, so it has to leave
    // here.
    if (std::isnan(decibels)) return 0;
    // In a meter 300 pixels high, -20 dB gives 40/60 and so a height of 200; 0 dB and anything
    // louder gives the full 300.
    const float fraction = std::clamp((decibels + 60.0f) / 60.0f, 0.0f, 1.0f);
    return static_cast<std::int32_t>(std::lround(meterHeight * fraction));
}

void LevelMeterControl::LevelData::set(float leftPeak, float leftRms, float rightPeak, float rightRms) {
    // The logarithms are taken before the lock, so a reader of the record waits only for the two
    // assignments.
    const float lp = toDecibels(leftPeak), lr = toDecibels(leftRms);
    const float rp = toDecibels(rightPeak), rr = toDecibels(rightRms);
    std::lock_guard lock(mutex);
    left = {lp, lr, lp, lr};
    right = {rp, rr, rp, rr};
}

Render::MoviePlayer::LevelRecord LevelMeterControl::LevelData::snapshot() const {
    std::lock_guard lock(mutex);
    // The cast picks the base part, because the mutex cannot be copied. The returned copy is
    // complete before the lock is released.
    return static_cast<const Render::MoviePlayer::LevelRecord&>(*this);
}

LevelMeterControl::Layout LevelMeterControl::layoutFor(std::int32_t width, std::int32_t height, std::int32_t yellowDb,
                                                       std::int32_t redDb) {
    Layout out;
    out.meterHeight = std::max(height, 1);
    // Six columns stay free: two at the left edge, two between the bars and two at the right. A
    // width of 40 gives bars of 17, at 2 to 19 and at 21 to 38.
    out.barWidth = std::max((width - 6) / 2, 1);
    out.leftX = 2;
    out.rightX = out.barWidth + 4;
    // The marker is thicker than 3 pixels only from a height of 800 upwards.
    out.marker = std::max(height / 200, 3);
    const auto thresholdHeight = [&](std::int32_t t) {
        t = std::clamp(t, -60, 0);
        return static_cast<std::int32_t>(std::lround(out.meterHeight * (t + 60) / 60.0));
    };
    out.yellow = thresholdHeight(yellowDb);
    out.red = thresholdHeight(redDb);
    return out;
}

LevelMeterControl::LevelMeterControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y,
                                     std::int32_t w, std::int32_t h)
    : WindowControlRenderTarget(container, x, y, w, h) {}

void LevelMeterControl::reset() {
    levels_ = {};
    procPaint();
}

// Unlike reset, this does not repaint; the new levels show at the next paint.
void LevelMeterControl::setLevels(const Render::MoviePlayer::LevelRecord& record) { levels_ = record; }

void LevelMeterControl::procMove() {
    const Render::MoviePlayer* p = moviePlayer;
    // Without a player the thresholds fall back to -20 and -3 dB.
    layout_ = layoutFor(controlRect.width, controlRect.height, p ? p->levelMeterThresholdYellow : -20,
                        p ? p->levelMeterThresholdRed : -3);
}

void LevelMeterControl::procPaint() {
    const std::int32_t w = controlRect.width, h = controlRect.height;
    if (!visible || !brushSet || !target || w < 1 || h < 1) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + w, controlRect.top + h, true);
    origin = {controlRect.left, controlRect.top};
    fillRect(Control::brushOf(brushSet->Background));
    paintBar(layout_.leftX, levels_.left);
    paintBar(layout_.rightX, levels_.right);
    const Render::MoviePlayer* p = moviePlayer;
    // Painted last so that the numbers lie over both bars.
    if (hovered && p && p->isPlaying()) paintScale();
}

//   M +-----+  red unlit           Each zone is lit up to the peak p and unlit above it; heights count
//     |     |                      upwards from the bottom row.
//   R +-----+  yellow lit to p
//     |#####|
//   Y +-----+  green lit
//     |#####|
//   0 +-----+
void LevelMeterControl::paintBar(std::int32_t x, const Render::MoviePlayer::ChannelLevels& channel) {
    const std::int32_t h = controlRect.height, M = layout_.meterHeight, Y = layout_.yellow, R = layout_.red;
    const float left = static_cast<float>(x), right = static_cast<float>(x + layout_.barWidth);
    const auto band = [&](std::int32_t from, std::int32_t to, Control::Brush& brush) {
        // Dropping empty bands lets zone pass both of its parts without checking whether the peak
        // lies outside the zone.
        if (to <= from) return;
        fillRectangle(left, static_cast<float>(h - to), right, static_cast<float>(h - from), Control::brushOf(brush));
    };
    const std::int32_t p = levelHeight(channel.peak, M);
    // The red zone always starts at the red threshold: a yellow threshold set above it (the two are not
    // kept in order) leaves no yellow zone, and green reaches only up to the red one.
    const std::int32_t greenTop = std::min(Y, R), yellowTop = R;
    // clamp needs from <= to, which holds because greenTop is at most R and R is at most M. With Y
    // 200, R 285, M 300 and a peak height of 250, green is fully lit, yellow is lit from 200 to
    // 250 and unlit above, and red is unlit.
    const auto zone = [&](std::int32_t from, std::int32_t to, Control::Brush& lit, Control::Brush& unlit) {
        const std::int32_t split = std::clamp(p, from, to);
        band(from, split, lit);
        band(split, to, unlit);
    };
    zone(0, greenTop, brushSet->LevelMeterGreen0, brushSet->LevelMeterGreen1);
    zone(greenTop, yellowTop, brushSet->LevelMeterYellow0, brushSet->LevelMeterYellow1);
    zone(yellowTop, M, brushSet->LevelMeterRed0, brushSet->LevelMeterRed1);
    // Drawn after the zones so that the lines cut through them, and before the markers so that
    // those stay whole.
    for (int v = -5; v >= -55; v -= 5) {
        const std::int32_t row = h - levelHeight(static_cast<float>(v), M);
        fillRectangle(left, static_cast<float>(row), right, static_cast<float>(row + 1),
                      Control::brushOf(brushSet->Background));
    }
    const auto marker = [&](float decibels, Control::Brush& brush) {
        // The marker hangs down from the value's height. At height 0 nothing is drawn, so silence
        // shows no marker, and max keeps a low one from running below the bottom row.
        const std::int32_t k = levelHeight(decibels, M);
        if (k <= 0) return;
        fillRectangle(left, static_cast<float>(h - k), right, static_cast<float>(h - std::max(k - layout_.marker, 0)),
                      Control::brushOf(brush));
    };
    const std::int32_t held = levelHeight(channel.held, M);
    // Uses the same limits as the zones above; a value exactly on a limit takes the colour of the
    // upper zone.
    Control::Brush& heldBrush = held < greenTop    ? brushSet->LevelMeterGreen0
                                : held < yellowTop ? brushSet->LevelMeterYellow0
                                                   : brushSet->LevelMeterRed0;
    marker(channel.held, heldBrush);
    marker(channel.rms, brushSet->Background);
}

// The dB numbers at the right edge, outlined in the background colour so they read over the bars.
void LevelMeterControl::paintScale() {
    if (!textFormats) return;
    const auto format = (*textFormats)[kLevelMeterFormat].get();
    if (!format) return;
    const std::int32_t w = controlRect.width, h = controlRect.height;
    // Stops at -55 because the number for -60 would start at y = h, below the control.
    for (int v = 0; v >= -55; v -= 5) {
        const auto layout = Control::makeTextLayout(format, std::to_wstring(v));
        const Control::TextSize size = Control::textSize(*layout);
        // Right-aligned with one column kept free for the outline copy that is shifted right by 1.
        const float x = static_cast<float>(w - 1 - size.width);
        const float y = static_cast<float>(h - levelHeight(static_cast<float>(v), layout_.meterHeight));
        const float offsets[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
        // The four shifted copies come first, so the number itself lies on top of its outline.
        for (const auto& o : offsets)
            drawTextLayout(*layout, x + o[0], y + o[1], Control::brushOf(brushSet->Background));
        drawTextLayout(*layout, x, y, Control::brushOf(brushSet->Text));
    }
}

}  // namespace Component
