#pragma once
// Component::LevelMeterControl: the two-channel audio level meter beside a preview pane, with its level
// record (LevelData), through which the audio render thread hands the levels of a still frame to the
// window.
//
// A bar is three zones, green up to the yellow threshold, yellow up to the red one and red to the top;
// each is lit up to the peak and unlit above it. A line in the background colour crosses the bar every
// 5 dB, the held peak is a marker in its zone's colour and the root mean square one in the background
// colour. While playback runs and the pointer rests on the meter the dB scale is written beside it.
//
// LevelData::set runs on the audio render threads and takes the record's mutex; everything else runs on
// the main thread.

#include <cstdint>
#include <mutex>

#include "media/resource/ResourceService.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "window/WindowControl.h"

namespace Component {

class LevelMeterControl : public Window::WindowControlRenderTarget,
                          public Resource::FontResource,
                          public Render::MoviePlayerInstance {
public:
    // The player's record layout (frame; per channel peak, root mean square, held peak, a fourth value),
    // and the mutex of a preview window's record.
    struct LevelData : Render::MoviePlayer::LevelRecord {
        // Stores the levels of a still frame in dB. The held peak is the peak itself: a still frame keeps
        // no history, so there is nothing to hold. The frame is not touched.
        void set(float leftPeak, float leftRms, float rightPeak, float rightRms);
        // A copy taken under the mutex.
        Render::MoviePlayer::LevelRecord snapshot() const;
        mutable std::mutex mutex;
    };

    // dB of a linear level: -60 for 0 or less (or no number), else 20 log10 x within -60 .. 60.
    static float toDecibels(float level);
    // The height of a dB value in a meter M pixels high: round(M × clamp((v + 60) / 60, 0, 1)); 0 for no number.
    static std::int32_t levelHeight(float decibels, std::int32_t meterHeight);

    // The meter's layout, from its size and the player's thresholds.
    struct Layout {
        std::int32_t meterHeight = 1, barWidth = 1, leftX = 2, rightX = 5, marker = 3;
        std::int32_t yellow = 0, red = 0;  // heights of the thresholds
    };
    static Layout layoutFor(std::int32_t width, std::int32_t height, std::int32_t yellowDb, std::int32_t redDb);

    LevelMeterControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y, std::int32_t w,
                      std::int32_t h);

    // Every value -60; repaints.
    void reset();
    void setLevels(const Render::MoviePlayer::LevelRecord& record);
    const Render::MoviePlayer::LevelRecord& levels() const { return levels_; }

    void procMove() override;
    void procPaint() override;
    void procMouseEnter() override { procPaint(); }
    void procMouseLeave() override { procPaint(); }

private:
    void paintBar(std::int32_t x, const Render::MoviePlayer::ChannelLevels& channel);
    void paintScale();

    Render::MoviePlayer::LevelRecord levels_;
    Layout layout_;
};

}  // namespace Component
