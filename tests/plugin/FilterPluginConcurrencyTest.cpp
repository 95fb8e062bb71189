// Filter plug-in calls from the render workers and the main thread at once, through the installed
// program (run under ThreadSanitizer).
#include "plugin/FilterPluginFixture.h"

namespace {

using namespace FilterPluginTesting;

// A media-3 filter on both workers while the button is pressed: the plug-in is never entered twice at
// once, because every call holds the plug-in's mutex from the writing of its items to its return.
TEST_F(FilterPluginTest, VideoAudioAndButtonCallsNeverOverlapInsideThePlugin) {
    install("fixture_filter.mbf2");
    start();
    std::shared_ptr<Effect::EffectBase> effect = registry->createEffect(L"Fixture filter");
    auto object = addObject({effect});
    addObject({registry->createEffect(L"Fixture filter")}, true, L"音声再生", 1);
    scene().setFocusObjectValue(object);
    mode(0, 2);
    for (std::int32_t frame = 0; frame < 8; ++frame) {
        render().video().requestRenderingFrame(Render::kTaskOther, scene().id, frame,
                                               [](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) {});
        render().audio().requestRenderingAudio(Render::kTaskOther, scene().id, frame,
                                               [](std::int32_t, Media::AudioBuffer&) {});
        effect->items[11]->to<Effect::EffectItemButton>().press();
    }
    render().video().flush();
    render().audio().flush();
    EXPECT_GE(seen().videoCalls, 1);
    EXPECT_GE(seen().audioCalls, 1);
    EXPECT_EQ(seen().buttonCalls, 8);
    EXPECT_EQ(seen().overlap, 0);
}

}  // namespace
