// Filter plug-ins through the program's own service table: the fixture libraries copied into %Plugin%
// beside a module.ini that trusts them, loaded by the installed filter plug-in service (files) and common
// plug-in service (a table), registered as effects by the installed registry, and run by the installed
// renderer on the video and audio workers.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#include "app/ProgramRun.h"
#include "component/setting/EffectItemFileControls.h"
#include "component/setting/EffectItemTextControls.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/SettingComponent.h"
#include "edit/commands/EditCommand.h"
#include "effect/Movements.h"
#include "effects/FixedMovement.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "plugin/FilterPluginFixture.h"
#include "support/CountingNew.h"
#include "support/Sanitizers.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"

namespace {

using namespace FilterPluginTesting;
using testing::HasSubstr;

TEST_F(FilterPluginTest, FilesAndACommonPluginsTableBecomeEffectsUnderTheirLabels) {
    install("fixture_filter.mbf2");
    install("fixture_filter_object.mbf2");
    install("fixture_filter_common.mbx2");
    start();
    // Files first, then the tables of common plug-ins.
    ASSERT_EQ(filters->plugins().size(), 3u);
    EXPECT_EQ(filters->plugins()[2]->name, L"Fixture common filter");
    for (const char* name : {"Fixture filter", "Fixture object", "Fixture common filter"}) {
        EXPECT_TRUE(logged(std::string("register filter plugin [") + name + "]")) << name;
        EXPECT_TRUE(logged(std::string("register effect [") + name + "]")) << name;
    }
    Effect::EffectDefine* filter = registry->tryFindEffect(L"Fixture filter");
    Effect::EffectDefine* object = registry->tryFindEffect(L"Fixture object");
    Effect::EffectDefine* common = registry->tryFindEffect(L"Fixture common filter");
    ASSERT_TRUE(filter && object && common);
    EXPECT_EQ(filter->label.value(), L"加工");
    EXPECT_EQ(object->label.value(), L"カスタムオブジェクト");
    EXPECT_EQ(common->label.value(), L"Fixture label");
    EXPECT_EQ(filter->getKind(), Effect::EffectBase::kFilter);
    EXPECT_EQ(filter->getMedia(), Effect::EffectBase::kVideoAudio);
    EXPECT_EQ(object->getKind(), Effect::EffectBase::kInput);
    // The information list has one row per plug-in, kind 8.
    const auto rowsOfList = filters->getModuleInfoList();
    ASSERT_EQ(rowsOfList.size(), 3u);
    EXPECT_STREQ(rowsOfList[0].information, L"Fixture filter information");
    EXPECT_EQ(rowsOfList[0].kind, 8);
}

// The installed registry numbers what it registers with one counter: after the built-in effects (the last
// of them 95) come the default script entries, then the filter plug-ins, then the aliases.
TEST_F(FilterPluginTest, PluginEffectsAreNumberedAfterTheScriptsAndBeforeTheAliases) {
    dir.write("script.anm2", "@揺れ幅\nx=1\n");
    install("fixture_filter.mbf2");
    dir.write("data/Alias/保存.effect", "");
    start();
    const std::pair<const wchar_t*, std::int32_t> numbers[] = {
        {L"フィルタオブジェクト", 95}, {L"揺れ幅", 96}, {L"Fixture filter", 97}};
    for (const auto& [name, number] : numbers) {
        const Effect::EffectDefine* define = registry->tryFindEffect(name);
        ASSERT_NE(define, nullptr) << System::wideToUtf8(name);
        EXPECT_EQ(define->order.defaultValue, number) << System::wideToUtf8(name);
    }
    ASSERT_EQ(registry->aliases.size(), 1u);
    EXPECT_EQ(registry->aliases[0]->name, L"保存");
    EXPECT_EQ(registry->aliases[0]->order.defaultValue, 98);
    EXPECT_EQ(registry->sequence, 99u);
}

// Trusted files directly in %Plugin% first, then those of its first-level folders; a file two levels down
// or one the trust list does not name is never loaded, and two files of the same effect name both are.
TEST_F(FilterPluginTest, TheScanLoadsTrustedFilesOfThePluginFolderAndItsFirstLevelFolders) {
    install("fixture_filter.mbf2", "sub");
    install("fixture_filter_object.mbf2", "sub/deeper");
    install("fixture_filter.mbf2");
    const std::filesystem::path untrusted = dir.path() / "data" / "Plugin" / "untrusted.mbf2";
    std::filesystem::copy_file(PluginTesting::fixtureFile("fixture_filter_object.mbf2"), untrusted);
    start();
    ASSERT_EQ(filters->plugins().size(), 2u);
    for (const auto& plugin : filters->plugins()) EXPECT_EQ(plugin->name, L"Fixture filter");
    const auto loads = [&](const std::string& tail) {
        return logged("LoadLibrary: " + (dir.path() / "data" / "Plugin").string() + tail);
    };
    EXPECT_TRUE(loads("/fixture_filter.mbf2"));
    EXPECT_TRUE(loads("/sub/fixture_filter.mbf2"));
    EXPECT_FALSE(logged("untrusted.mbf2"));
    EXPECT_FALSE(logged("deeper"));
}

// The label an entry starts with: the table's label text whenever the table gives one, an empty text
// included; without one the group of its kind; a label the settings file already holds stays.
TEST_F(FilterPluginTest, TheTablesLabelTextDecidesTheDefaultLabel) {
    dir.write("data/mobrix2.ini", "[Effect.Stored label]\r\nlabel=mine\r\n[Effect.Stored order]\r\norder=3\r\n");
    start();
    void* noItems[] = {nullptr};
    struct Case {
        std::uint32_t flag;
        const char16_t* name;
        const char16_t* label;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {5, u"No label object", nullptr, L"カスタムオブジェクト"},
        {1, u"No label filter", nullptr, L"加工"},
        {1, u"Empty label", u"", L""},
        {5, u"Own label", u"Tools/Mine", L"Tools/Mine"},
        {1, u"Stored label", u"Tools", L"mine"},
        {1, u"Stored order", u"Tools", L"Tools"},
    };
    std::vector<FILTER_PLUGIN_TABLE> tables;
    for (const Case& c : cases) tables.push_back({c.flag, c.name, c.label, u"", noItems, nullptr, nullptr});
    for (const FILTER_PLUGIN_TABLE& table : tables) filters->registerPlugin(&table, nullptr);
    ASSERT_EQ(filters->plugins().size(), std::size(cases));
    // Tables without an information text have no row in the information list.
    EXPECT_TRUE(filters->getModuleInfoList().empty());
    Plugin::registerFilterPluginEffects(*registry);
    for (const Case& c : cases) {
        const std::wstring name = Plugin::fromUtf16(c.name);
        const Effect::EffectDefine* define = registry->tryFindEffect(name);
        ASSERT_NE(define, nullptr) << System::wideToUtf8(name);
        EXPECT_EQ(define->label.value(), c.expected) << System::wideToUtf8(name);
    }
}

TEST_F(FilterPluginTest, BrokenFilesAreReportedAndTheOthersStillLoad) {
    install("fixture_filter_bad_flag.mbf2");
    install("fixture_filter_no_table.mbf2");
    install("fixture_filter_unknown.mbf2");
    install("fixture_filter_no_items.mbf2");
    start();
    EXPECT_TRUE(logged("invalid filter plugin flag"));
    EXPECT_TRUE(logged("GetFilterPluginTable"));
    EXPECT_TRUE(logged("Failed to register filter plugin."));
    // The unknown item type fails the effect, not the plug-in.
    EXPECT_TRUE(logged("invalid item type"));
    EXPECT_EQ(registry->tryFindEffect(L"Fixture unknown item"), nullptr);
    // A null item array is an effect without items.
    Effect::EffectDefine* empty = registry->tryFindEffect(L"Fixture no items");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(registry->createEffect(L"Fixture no items")->items.empty());
    ASSERT_EQ(filters->plugins().size(), 2u);
}

// Flags to kind, media and the filter-object flag; the tables live in the test and are registered as a
// common plug-in's would be.
TEST_F(FilterPluginTest, TheFlagDecidesKindMediaAndFilterObjectUse) {
    start();
    std::vector<std::string> errors;
    Plugin::FilterPluginService::errorReporter() = [&errors](const std::string& text) { errors.push_back(text); };
    struct Case {
        std::uint32_t flag;
        bool accepted;
        std::uint8_t kind, media;
        bool filterObject;
    };
    const Case cases[] = {
        {0, false, 0, 0, false}, {4, false, 0, 0, false}, {8, false, 0, 0, false}, {12, false, 0, 0, false},
        {1, true, 3, 1, false},  {2, true, 3, 2, false},  {3, true, 3, 3, false},  {5, true, 1, 1, false},
        {9, true, 3, 1, true},   {13, true, 1, 1, false}, {11, true, 3, 3, true},
    };
    Plugin::FilterPluginService service(false);
    for (const Case& c : cases) {
        void* noItems[] = {nullptr};
        FILTER_PLUGIN_TABLE table{c.flag, u"flag table", nullptr, u"", noItems, nullptr, nullptr};
        errors.clear();
        const std::size_t before = service.plugins().size();
        service.registerPlugin(&table, nullptr);
        if (!c.accepted) {
            EXPECT_EQ(service.plugins().size(), before) << c.flag;
            ASSERT_EQ(errors.size(), 1u) << c.flag;
            EXPECT_THAT(errors[0], HasSubstr("Failed to register filter plugin.\n\n"));
            EXPECT_THAT(errors[0], HasSubstr("invalid filter plugin flag"));
            continue;
        }
        ASSERT_EQ(service.plugins().size(), before + 1) << c.flag;
        const Plugin::FilterPlugin& plugin = *service.plugins().back();
        EXPECT_EQ(plugin.kind, c.kind) << c.flag;
        EXPECT_EQ(plugin.media, c.media) << c.flag;
        EXPECT_EQ(plugin.filterObject, c.filterObject) << c.flag;
        EXPECT_EQ(Plugin::FilterPluginEffect(service.plugins().back()).filterObjectUsable, c.filterObject ? 1 : 0);
    }
    // A table that cannot be read is this plug-in's registration error, not a crash.
    errors.clear();
    service.registerPlugin(reinterpret_cast<const FILTER_PLUGIN_TABLE*>(std::uintptr_t{16}), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("Failed to register filter plugin."));
    EXPECT_THAT(errors[0], HasSubstr("[Plugin]\nFILTER_PLUGIN_TABLE"));
    // A readable table whose item array is not: the report names the plug-in by the table's name.
    errors.clear();
    FILTER_PLUGIN_TABLE brokenItems{
        1, u"Broken items", nullptr, u"", reinterpret_cast<void**>(std::uintptr_t{16}), nullptr, nullptr};
    service.registerPlugin(&brokenItems, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("[Plugin]\nBroken items"));
    Plugin::FilterPluginService::errorReporter() = nullptr;
}

// The registration error box counts characters: a report naming a plug-in of a long non-ASCII name is
// shown whole after the box's own first line, as the exception text has it.
TEST_F(FilterPluginTest, TheRegistrationErrorBoxCountsCharactersNotBytes) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    start();
    const std::u16string name(400, u'長');
    FILTER_PLUGIN_TABLE table{1,       name.c_str(), nullptr, u"", reinterpret_cast<void**>(std::uintptr_t{16}),
                              nullptr, nullptr};
    // The report that the table gives, as the plug-in's own registration makes it.
    std::string report;
    try {
        Plugin::FilterPlugin(std::shared_ptr<void>()).initializeFilterPlugin(&table);
    } catch (const std::exception& error) {
        report = error.what();
    }
    ASSERT_THAT(report, HasSubstr("[Plugin]\n長長"));
    (void)Platform::Ui::Testing::takeMessageBoxes();
    filters->registerPlugin(&table, nullptr);
    std::vector<std::wstring> shown;
    for (const auto& box : Platform::Ui::Testing::takeMessageBoxes()) shown.push_back(box.request.text);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], L"Failed to register filter plugin.\n\n" + System::utf8ToWide(report));
}

// A check value or a group's open byte is any byte a plug-in stored: only 0 is unchecked or closed.
TEST_F(FilterPluginTest, AnyByteButZeroChecksTheBoxAndOpensTheGroup) {
    start();
    Plugin::FilterPluginService service(false);
    for (const std::uint8_t byte : {0, 1, 2, 0x80, 0xFF}) {
        SCOPED_TRACE(int(byte));
        FILTER_ITEM_CHECK check{u"check", u"On", false};
        FILTER_ITEM_GROUP group{u"group", u"Rows", false};
        std::memcpy(&check.value, &byte, 1);
        std::memcpy(&group.open, &byte, 1);
        void* items[] = {&check, &group, nullptr};
        FILTER_PLUGIN_TABLE table{1, u"byte table", nullptr, u"", items, nullptr, nullptr};
        service.registerPlugin(&table, nullptr);
        ASSERT_FALSE(service.plugins().empty());
        Plugin::FilterPluginEffect effect(service.plugins().back());
        ASSERT_EQ(effect.ownItems().size(), 2u);
        EXPECT_EQ(effect.ownItems()[0]->to<Effect::EffectItemCheck>().value, byte ? 1 : 0);
        EXPECT_EQ(effect.ownItems()[1]->folded, byte ? 0 : 1);
    }
}

TEST_F(FilterPluginTest, ItemsAreHostItemsWithTheDeclaredDefaultsAndTextsRoundTrip) {
    install("fixture_filter.mbf2");
    start();
    std::shared_ptr<Effect::EffectBase> effect = registry->createEffect(L"Fixture filter");
    ASSERT_NE(effect, nullptr);
    const std::vector<Effect::EffectItem*>& items = effect->items;
    ASSERT_EQ(items.size(), 12u);
    const std::pair<const wchar_t*, std::uint8_t> expected[] = {
        {L"Amount", 1}, {L"Enabled", 5}, {L"Tint", 10},  {L"Mode", 11}, {L"Empty", 11},    {L"Note", 7},
        {L"Title", 8},  {L"Source", 9},  {L"Place", 23}, {L"Blob", 21}, {L"Details", 203}, {L"Press", 202},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->name, expected[i].first) << i;
        EXPECT_EQ(items[i]->type, expected[i].second) << i;
    }
    EXPECT_EQ(items[0]->to<Effect::EffectItemNumber>().pointValue(0), 25.0);
    EXPECT_EQ(items[1]->to<Effect::EffectItemCheck>().value, 1);
    EXPECT_EQ(items[2]->to<Effect::EffectItemColor>().rgb(), 0x123456u);
    const auto& select = items[3]->to<Effect::EffectItemSelect>();
    EXPECT_EQ(select.value, 2);
    EXPECT_EQ(select.list->byValue.size(), 3u);
    EXPECT_EQ(select.list->valueOf(L"Nine"), 9);
    EXPECT_TRUE(items[4]->to<Effect::EffectItemSelect>().list->empty());
    EXPECT_EQ(items[5]->to<Effect::EffectItemText>().text, L"first line\nsecond");
    EXPECT_EQ(items[6]->to<Effect::EffectItemString>().text(), L"hello");
    EXPECT_EQ(items[8]->to<Effect::EffectItemFolder>().path(), L"/tmp");
    EXPECT_EQ(items[9]->to<Effect::EffectItemData>().bytes(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(items[10]->folded, 1);  // a closed group starts folded
    EXPECT_EQ(items[10]->notSaved, 1);
    // Texts leave and come back through the project text unchanged.
    for (std::size_t i : {5u, 6u, 9u}) {
        const std::string saved = items[i]->toString();
        std::unique_ptr<Effect::EffectItem> copy = items[i]->clone();
        copy->fromString(saved);
        EXPECT_TRUE(copy->equals(*items[i])) << i;
    }
    // The first file item's filter decides which dropped files it takes (case of the extension ignored).
    EXPECT_TRUE(effect->canDropFile({L"/x/picture.bmp"}));
    EXPECT_TRUE(effect->canDropFile({L"/x/PICTURE.PNG"}));
    EXPECT_FALSE(effect->canDropFile({L"/x/sound.wav"}));
}

TEST_F(FilterPluginTest, TheRendererRunsTheVideoCallWithTheItemsAndSummariesOfTheFrame) {
    install("fixture_filter.mbf2");
    start();
    std::shared_ptr<Effect::EffectBase> effect = registry->createEffect(L"Fixture filter");
    effect->items[0]->to<Effect::EffectItemNumber>().setValue(40, 0);
    effect->items[6]->to<Effect::EffectItemString>().setText(L"changed");
    const std::shared_ptr<Edit::Object> object = addObject({effect});

    mode(0, 0);
    const GpuTest::Image untouched = renderFrame(0);
    ASSERT_EQ(untouched.width, kWidth);
    EXPECT_EQ(seen().videoCalls, 1);
    EXPECT_EQ(seen().track, 40.0);
    EXPECT_EQ(Plugin::fromUtf16(seen().string), L"changed");
    EXPECT_EQ(seen().color, 0x123456u);
    EXPECT_EQ(seen().select, 2);
    EXPECT_EQ(seen().videoObject.width, 4);
    EXPECT_EQ(seen().videoObject.height, 2);
    EXPECT_EQ(seen().videoObject.frame, 0);
    EXPECT_EQ(seen().videoObject.frame_num, 10);
    EXPECT_EQ(seen().videoObject.effect_id, static_cast<std::int64_t>(effect->instanceNumber));
    EXPECT_EQ(seen().videoObject.id, static_cast<std::int64_t>(object->id));
    EXPECT_EQ(seen().videoObject.flag, 0);
    EXPECT_EQ(seen().videoScene.width, static_cast<int>(kWidth));
    EXPECT_EQ(seen().videoScene.rate, 30);
    EXPECT_EQ(seen().videoScene.sample_rate, 48000);
    renderFrame(9);
    EXPECT_EQ(seen().videoObject.frame, 9);
    EXPECT_DOUBLE_EQ(seen().videoObject.time, 9.0 / 30.0);

    // The picture sits in the middle of the frame, pixel on pixel.
    const std::uint32_t left = (kWidth - 4) / 2, top = (kHeight - 2) / 2;
    const auto at = [&](const GpuTest::Image& image, std::uint32_t x, std::uint32_t y) {
        const float* p = image.at(left + x, top + y);
        return std::array<float, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_NEAR(at(untouched, 0, 0)[0], 1.0f, 0.02f);
    EXPECT_NEAR(at(untouched, 2, 0)[2], 1.0f, 0.02f);
    EXPECT_NEAR(at(untouched, 3, 1)[0], 0.25f, 0.02f);

    // Read, swap red and blue, write back: every pixel of the asymmetric picture changes as it should.
    mode(2, 0);
    const GpuTest::Image swapped = renderFrame(0);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            const auto before = at(untouched, x, y), after = at(swapped, x, y);
            EXPECT_NEAR(after[0], before[2], 0.02f) << x << "," << y;
            EXPECT_NEAR(after[1], before[1], 0.02f) << x << "," << y;
            EXPECT_NEAR(after[2], before[0], 0.02f) << x << "," << y;
        }

    // No result: nothing is drawn.
    mode(1, 0);
    EXPECT_NEAR(at(renderFrame(0), 0, 0)[3], 0.0f, 0.02f);

    // A 320 x 240 image, made and then uploaded into: it covers the frame, red on the left, yellow on the
    // right.
    mode(3, 0);
    const GpuTest::Image resized = renderFrame(0);
    EXPECT_EQ(seen().videoObject.width, 4);
    EXPECT_NEAR(channel(resized, 5, 5, 0), 1.0f, 0.02f);
    EXPECT_NEAR(channel(resized, 5, 5, 1), 0.0f, 0.02f);
    EXPECT_NEAR(channel(resized, kWidth - 5, 5, 1), 1.0f, 0.02f);

    // Impossible sizes are refused with a warning and leave the image as it was.
    mode(4, 0);
    const GpuTest::Image kept = renderFrame(0);
    EXPECT_NEAR(at(kept, 1, 0)[1], at(untouched, 1, 0)[1], 0.02f);
    EXPECT_TRUE(logged("invalid image size (0 x 10)"));
    EXPECT_TRUE(logged("invalid image size (20000 x 10)"));
}

// A track-bar script may give any number: the plug-in gets it in single precision when that holds it, 0
// for one that is no number, and the nearer end of the item's range (0 to 100) for one beyond single
// precision, infinities included.
TEST_F(FilterPluginTest, ATrackMovedPastWhatSinglePrecisionHoldsReachesThePluginAsTheRangesEnd) {
    install("fixture_filter.mbf2");
    start();
    std::shared_ptr<Effect::EffectBase> effect = registry->createEffect(L"Fixture filter");
    addObject({effect});
    mode(0, 0);
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        double moved;
        double seen;
    } cases[] = {
        {"inside the range", 12.5, 12.5},
        {"past the range, held by single precision", -250.0, -250.0},
        {"no number", std::nan(""), 0.0},
        {"infinite", inf, 100.0},
        {"minus infinite", -inf, 0.0},
        {"beyond single precision", 1e300, 100.0},
        {"far below single precision", -1e39, 0.0},
    };
    std::vector<std::unique_ptr<FilterTest::FixedMovement>> movements;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        movements.push_back(std::make_unique<FilterTest::FixedMovement>(c.moved));
        effect->items[0]->to<Effect::EffectItemNumber>().assignMovement(*movements.back());
        const int calls = seen().videoCalls;
        renderFrame(0);
        ASSERT_EQ(seen().videoCalls, calls + 1);
        EXPECT_EQ(seen().track, c.seen);
    }
    effect->items[0]->to<Effect::EffectItemNumber>().assignMovement(Effect::Movements::noMove());
}

// A fault in the plug-in fails that frame's object with the guarded call's error, and the next frame is
// drawn again.
TEST_F(FilterPluginTest, AFaultingVideoCallFailsItsFrameAndTheNextOneIsDrawn) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    install("fixture_filter.mbf2");
    start();
    addObject({registry->createEffect(L"Fixture filter")});
    const std::uint32_t left = (kWidth - 4) / 2, top = (kHeight - 2) / 2;
    ::Test::LogCapture capture;
    mode(7, 0);
    renderFrame(0);
    EXPECT_EQ(seen().videoCalls, 1);
    bool reported = false;
    for (const auto& line : capture.ofType("ERROR"))
        reported = reported || (line.message.find("table.func_proc_video() structured exception in "
                                                  "Plugin::FilterPluginEffect::filterVideo()") != std::string::npos &&
                                line.message.find("Code: 0xC0000005") != std::string::npos &&
                                line.message.find("Module: fixture_filter.mbf2 Plugin: Fixture filter information]") !=
                                    std::string::npos);
    EXPECT_TRUE(reported);
    mode(0, 0);
    const GpuTest::Image next = renderFrame(0);
    EXPECT_EQ(seen().videoCalls, 2);
    ASSERT_EQ(next.width, kWidth);
    EXPECT_NEAR(channel(next, left, top, 0), 1.0f, 0.02f);
    EXPECT_NEAR(channel(next, left, top, 3), 1.0f, 0.02f);
}

// A plug-in that draws with OpenGL on the image's texture and leaves state of its own behind: the host
// reads back what it drew, and its own next draw (another object) is still right.
TEST_F(FilterPluginTest, ATextureClearedThroughOpenGlIsWhatTheHostDrawsAndItsStateDoesNotLeak) {
    install("fixture_filter.mbf2");
    start();
    auto cleared = addObject({registry->createEffect(L"Fixture filter")});
    for (Effect::EffectItem* item : cleared->effects[1]->items)
        if (item->name == L"X") item->to<Effect::EffectItemNumber>().setValue(-20, 0);
    addObject({}, true, L"標準描画", 1);
    mode(6, 0);
    const GpuTest::Image frame = renderFrame(0);
    if (seen().track != 4.0) GTEST_SKIP() << "this build's fixture has no OpenGL";
    const std::uint32_t left = (kWidth - 4) / 2, top = (kHeight - 2) / 2;
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            const float* blue = frame.at(left - 20 + x, top + y);
            EXPECT_NEAR(blue[0], 0.0f, 0.02f);
            EXPECT_NEAR(blue[2], 1.0f, 0.02f);
            EXPECT_NEAR(blue[3], 1.0f, 0.02f);
        }
    const float* red = frame.at(left, top);
    const float* last = frame.at(left + 3, top + 1);
    EXPECT_NEAR(red[0], 1.0f, 0.02f);
    EXPECT_NEAR(red[1], 0.0f, 0.02f);
    EXPECT_NEAR(last[0], 0.25f, 0.02f);
    EXPECT_NEAR(last[2], 1.0f, 0.02f);
}

// A plug-in that draws with OpenGL and leaves its state behind (a 1 x 1 scissor, a green-only mask) before it
// reads the image and writes it back: the host's read and write each draw the whole image as they would
// without the plug-in's state.
TEST_F(FilterPluginTest, TheImageIsReadAndWrittenWholeAfterThePluginsOwnDrawing) {
    install("fixture_filter.mbf2");
    start();
    addObject({registry->createEffect(L"Fixture filter")});
    mode(10, 0);
    const GpuTest::Image frame = renderFrame(0);
    if (seen().track != 4.0) GTEST_SKIP() << "this build's fixture has no OpenGL";
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(seen().readBack[i], 255) << i;
    const std::uint32_t left = (kWidth - 4) / 2, top = (kHeight - 2) / 2;
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            const float* green = frame.at(left + x, top + y);
            EXPECT_NEAR(green[0], 0.0f, 0.02f) << x << "," << y;
            EXPECT_NEAR(green[1], 1.0f, 0.02f) << x << "," << y;
            EXPECT_NEAR(green[2], 0.0f, 0.02f) << x << "," << y;
            EXPECT_NEAR(green[3], 1.0f, 0.02f) << x << "," << y;
        }
}

// A plug-in that draws the image into the frame buffer holds both texture records at once: each keeps
// describing its own texture. An input effect, which has no image, gets neither.
TEST_F(FilterPluginTest, TheImageAndFrameBufferTexturesAreTwoRecords) {
    install("fixture_filter.mbf2");
    install("fixture_filter_object.mbf2");
    start();
    addObject({registry->createEffect(L"Fixture filter")});
    addObject({registry->createEffect(L"Fixture object")}, false, L"標準描画", 1);
    mode(8, 0);
    mode(8, 0, "fixture_filter_object.mbf2");
    renderFrame(0);
    const Seen& filter = seen();
    ASSERT_EQ(filter.videoCalls, 1);
    EXPECT_EQ(filter.framebufferTexture[0], static_cast<int>(kWidth));
    EXPECT_EQ(filter.framebufferTexture[1], static_cast<int>(kHeight));
    EXPECT_EQ(filter.imageTexture[0], 4);
    EXPECT_EQ(filter.imageTexture[1], 2);
    const Seen& input = seen("fixture_filter_object.mbf2");
    ASSERT_EQ(input.videoCalls, 1);
    EXPECT_EQ(input.framebufferTexture[0], -1);
    EXPECT_EQ(input.imageTexture[0], -1);
}

// An input effect has no image, so both texture functions give null; asking for them still hands the GL
// context to the plug-in, and what it leaves behind (a 1 x 1 scissor, a green-only mask) does not reach the
// object drawn after it.
TEST_F(FilterPluginTest, ATextureAskedForWithoutAnImageStillLetsThePluginUseTheContext) {
    install("fixture_filter_object.mbf2");
    start();
    const std::string file = "fixture_filter_object.mbf2";
    addObject({registry->createEffect(L"Fixture object")}, false);
    addObject({}, true, L"標準描画", 1);
    mode(9, 0, file);
    const GpuTest::Image frame = renderFrame(0);
    ASSERT_EQ(seen(file).videoCalls, 1);
    if (seen(file).imageTexture[0] == 0) GTEST_SKIP() << "this build's fixture has no OpenGL";
    EXPECT_EQ(seen(file).imageTexture[0], -1);
    EXPECT_EQ(seen(file).framebufferTexture[0], -1);
    ASSERT_EQ(frame.width, kWidth);
    const std::uint32_t left = (kWidth - 4) / 2, top = (kHeight - 2) / 2;
    const GpuTest::Image picture = asymmetric();
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(channel(frame, left + x, top + y, c), picture.at(x, y)[c], 0.02f);
}

TEST_F(FilterPluginTest, TheAudioCallSeesTheBlockAndItsWritesAreWhatIsMixed) {
    install("fixture_filter.mbf2");
    start();
    std::shared_ptr<Effect::EffectBase> effect = registry->createEffect(L"Fixture filter");
    addObject({effect}, true, L"音声再生");
    EXPECT_TRUE(registry->tryFindEffect(L"音声再生"));

    mode(0, 2);
    const std::vector<float> passed = renderSound(3, 1);
    ASSERT_EQ(passed.size(), 1600u);
    EXPECT_EQ(seen().audioObject.sample_count, 1600);
    EXPECT_EQ(seen().audioObject.channel_num, 2);
    EXPECT_EQ(seen().audioObject.sample_index, 3 * 1600);
    EXPECT_EQ(seen().audioObject.sample_num, 10 * 1600);
    // Channel 5 reads the second channel.
    const float* second = control<float* (*)(int)>("fixture_filter.mbf2", "fixture_samples")(1);
    for (std::uint32_t i = 0; i < 1600; i += 97) EXPECT_FLOAT_EQ(second[i], -TestSource::tone(3 * 1600 + i)) << i;

    mode(0, 3);
    const std::vector<float> ramp = renderSound(3, 0);
    ASSERT_EQ(ramp.size(), 1600u);
    for (std::uint32_t i = 0; i < 1600; i += 131) EXPECT_NEAR(ramp[i], i / 48000.0f, 1e-6f) << i;

    mode(0, 1);
    const std::vector<float> none = renderSound(3, 0);
    for (float sample : none) ASSERT_EQ(sample, 0.0f);
}

// In a filter object the summaries name the filter object, carry the section's flag and count frames,
// seconds and samples from the filter object's own start, not from the scene's.
TEST_F(FilterPluginTest, InAFilterObjectTheSummariesNameItAndCountFromItsStart) {
    install("fixture_filter.mbf2");
    start();
    addObject({}, true, L"音声再生");
    const std::shared_ptr<Edit::Object> control = scene().createEmptyObject(1, 2, 9);
    control->effects.push_back(registry->createEffect(L"フィルタオブジェクト"));
    control->effects.push_back(registry->createEffect(L"Fixture filter"));
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.refreshLanes = 1;
    }
    mode(0, 0);

    renderFrame(5);
    ASSERT_EQ(seen().videoCalls, 1);
    const OBJECT_INFO& video = seen().videoObject;
    EXPECT_EQ(video.id, static_cast<std::int64_t>(control->id));
    EXPECT_EQ(video.flag, 1);
    EXPECT_EQ(video.frame, 3);
    EXPECT_EQ(video.frame_num, 8);
    EXPECT_DOUBLE_EQ(video.time, 3.0 / 30.0);
    EXPECT_DOUBLE_EQ(video.time_total, 8.0 / 30.0);
    // The filter object works on the whole frame.
    EXPECT_EQ(video.width, static_cast<int>(kWidth));
    EXPECT_EQ(video.height, static_cast<int>(kHeight));

    renderSound(5, 0);
    ASSERT_EQ(seen().audioCalls, 1);
    const OBJECT_INFO& audio = seen().audioObject;
    EXPECT_EQ(audio.id, static_cast<std::int64_t>(control->id));
    EXPECT_EQ(audio.flag, 1);
    EXPECT_EQ(audio.frame, 3);
    EXPECT_EQ(audio.sample_index, 3 * 1600);
    // 48000 samples a second over frames 2 to 9 at 30 frames a second.
    EXPECT_EQ(audio.sample_num, 16000 - 3200);
    EXPECT_EQ(audio.sample_count, 1600);
    EXPECT_EQ(audio.channel_num, 2);
}

// The host's share of a call allocates nothing once the first call has sized its buffers: the texts the
// plug-in's items point at are written into the buffers of the call before, also when they are long.
TEST_F(FilterPluginTest, AnAudioCallAllocatesNothingThePluginDidNotAskFor) {
    install("fixture_filter.mbf2");
    start();
    std::shared_ptr<Effect::EffectBase> effect = registry->createEffect(L"Fixture filter");
    ASSERT_NE(effect, nullptr);
    effect->items[5]->to<Effect::EffectItemText>().text = L"a note of several words\nand a second line";
    effect->items[6]->to<Effect::EffectItemString>().setText(L"a title longer than a short text");
    Render::RenderSection section;
    section.scene = &scene();
    section.setCurrentObject(scene().createEmptyObject(1, 0, 9));
    section.sampleRange.sampleCount = 1600;
    mode(0, 0);
    std::vector<int> allocations;
    for (int call = 0; call < 3; ++call) {
        auto in = std::make_unique<Media::AudioBuffer>();
        in->allocate(1600, 2);
        std::unique_ptr<Media::AudioBuffer> out;
        tAllocations = 0;
        tCounting = true;
        effect->filterAudio(out, section, std::move(in));
        tCounting = false;
        ASSERT_NE(out, nullptr);
        allocations.push_back(tAllocations);
    }
    EXPECT_EQ(seen().audioCalls, 3);
    EXPECT_EQ(Plugin::fromUtf16(seen().string), L"a title longer than a short text");
    EXPECT_EQ(allocations[1], 0);
    EXPECT_EQ(allocations[2], 0);
}

TEST_F(FilterPluginTest, AnInputEffectMakesItsImageAndGetOnlyAudioIsSilentStereo) {
    install("fixture_filter_object.mbf2");
    start();
    const std::string file = "fixture_filter_object.mbf2";
    std::shared_ptr<Effect::EffectBase> object = registry->createEffect(L"Fixture object");
    ASSERT_NE(object, nullptr);
    addObject({object}, false);

    // Video: 320 x 240 made, then uploaded into (the same image: its size did not change); the input had
    // no image (0 x 0).
    mode(3, 0, file);
    const GpuTest::Image frame = renderFrame(0);
    ASSERT_EQ(frame.width, kWidth);
    EXPECT_EQ(seen(file).videoObject.width, 0);
    EXPECT_NE(seen(file).madeTexture[0], 0u);
    EXPECT_EQ(seen(file).madeTexture[1], seen(file).madeTexture[0]);
    EXPECT_NEAR(channel(frame, 5, 5, 0), 1.0f, 0.02f);
    EXPECT_NEAR(channel(frame, kWidth - 5, 5, 1), 1.0f, 0.02f);
    // Untouched and true: no image, nothing drawn.
    mode(0, 0, file);
    EXPECT_NEAR(channel(renderFrame(0), 5, 5, 3), 0.0f, 0.02f);

    // Audio: untouched and true is no block; reading only gives a silent two-channel block.
    Render::RenderSection section;
    section.scene = &scene();
    section.setCurrentObject(scene().createEmptyObject(1, 0, 9));
    section.sampleRange.sampleCount = 1600;
    std::unique_ptr<Media::AudioBuffer> block;
    object->inputAudio(block, section);
    EXPECT_EQ(block, nullptr);
    mode(0, 4, file);
    object->inputAudio(block, section);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->channels, 2u);
    EXPECT_EQ(block->samples, 1600u);
    for (std::uint32_t i = 0; i < block->samples; ++i) ASSERT_EQ(block->getChannel(1)[i], 0.0f);
}

// An input effect of picture and sound has a sound track: its object's sound goes to an object of its own
// below it, as a movie's does, and the picture stays.
TEST_F(FilterPluginTest, TheSoundOfAPictureAndSoundInputEffectCanBeSeparated) {
    install("fixture_filter_object.mbf2");
    start();
    const std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"Fixture object", 0, 0);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->effects.size(), 2u);
    EXPECT_EQ(object->effects[1]->media, Effect::EffectBase::kVideoAudio);
    ASSERT_TRUE(Edit::EditCommand::canSeparateAudio());
    Edit::EditCommand::separateAudioObject();
    const std::shared_ptr<Edit::Object> sound = scene().getLayerLane(1).findObject(object->start);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->effects.size(), 2u);
    EXPECT_EQ(std::wstring(sound->effects[0]->name), L"Fixture object");
    EXPECT_EQ(std::wstring(sound->effects[1]->name), L"音声再生");
    EXPECT_EQ(std::wstring(object->effects[1]->name), L"標準描画");
}

TEST_F(FilterPluginTest, AButtonRunsItsCallbackWithTheFocusObjectsValuesInOneEdit) {
    install("fixture_filter.mbf2");
    start();
    std::shared_ptr<Effect::EffectBase> effect = registry->createEffect(L"Fixture filter");
    effect->items[0]->to<Effect::EffectItemNumber>().setValue(70, 0);
    auto object = addObject({effect});
    const auto press = [&] { effect->items[11]->to<Effect::EffectItemButton>().press(); };
    // Without a focus object nothing is called.
    press();
    EXPECT_EQ(seen().buttonCalls, 0);
    scene().setFocusObjectValue(object);
    press();
    EXPECT_EQ(seen().buttonCalls, 1);
    EXPECT_EQ(seen().buttonTrackSeen, 70);
}

// New instances start from the declared values even after the instance that last wrote the items died.
TEST_F(FilterPluginTest, ANewInstanceTakesTheDeclaredDefaultsAfterTheLastOneWentAway) {
    install("fixture_filter.mbf2");
    start();
    Render::RenderSection section;
    section.scene = &scene();
    section.setCurrentObject(scene().createEmptyObject(0, 0, 9));
    {
        std::shared_ptr<Effect::EffectBase> first = registry->createEffect(L"Fixture filter");
        first->items[5]->to<Effect::EffectItemText>().text = L"gone soon";
        first->items[0]->to<Effect::EffectItemNumber>().setValue(99, 0);
        // The plug-in's items now point into this instance.
        auto& filter = dynamic_cast<Plugin::FilterPluginEffect&>(*first);
        std::lock_guard lock(filter.owner()->mutex);
        filter.updateTableItems(section);
    }
    std::shared_ptr<Effect::EffectBase> next = registry->createEffect(L"Fixture filter");
    EXPECT_EQ(next->items[5]->to<Effect::EffectItemText>().text, L"first line\nsecond");
    EXPECT_EQ(next->items[0]->to<Effect::EffectItemNumber>().pointValue(0), 25.0);
}

// Runs call with a deeper stack than its caller's, so that anything the call keeps on the stack lands
// elsewhere than it did from the caller.
[[gnu::noinline]] void fromDeeperDown(const std::function<void()>& call) {
    volatile char pad[16384];
    pad[0] = 1;
    call();
    pad[sizeof(pad) - 1] = pad[0];
}

// A plug-in may keep the host's tables and summaries between calls: every call of the thread hands it the
// same ones, also from elsewhere on the stack. Used outside a call, the functions read and write nothing,
// and the summaries still hold what the last call saw.
TEST_F(FilterPluginTest, TheHostTablesStayPutBetweenCallsAndDoNothingOutsideOne) {
    install("fixture_filter.mbf2");
    start();
    std::shared_ptr<Effect::EffectBase> effect = registry->createEffect(L"Fixture filter");
    ASSERT_NE(effect, nullptr);
    Render::RenderSection section;
    section.scene = &scene();
    section.frame = 4;
    section.time = 4;
    section.setCurrentObject(scene().createEmptyObject(1, 0, 9));
    section.sampleRange.sampleCount = 1600;
    mode(0, 0);
    const auto callBoth = [&] {
        std::unique_ptr<Media::ResourceBuffer> image;
        effect->inputVideo(image, section);
        auto in = std::make_unique<Media::AudioBuffer>();
        in->allocate(1600, 2);
        std::unique_ptr<Media::AudioBuffer> out;
        effect->filterAudio(out, section, std::move(in));
    };
    callBoth();
    const Seen first = seen();
    fromDeeperDown(callBoth);
    ASSERT_EQ(seen().videoCalls, 2);
    ASSERT_EQ(seen().audioCalls, 2);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(seen().videoTable[i], first.videoTable[i]) << i;
        ASSERT_EQ(seen().audioTable[i], first.audioTable[i]) << i;
    }

    unsigned char* pixels = control<unsigned char* (*)()>("fixture_filter.mbf2", "fixture_pixels")();
    float* left = control<float* (*)(int)>("fixture_filter.mbf2", "fixture_samples")(0);
    std::memset(pixels, 0x5a, 8 * 8 * 4);
    std::fill(left, left + 1600, 0.5f);
    EXPECT_EQ(control<int (*)()>("fixture_filter.mbf2", "fixture_use_kept_tables")(), 4);
    for (std::size_t i = 0; i < 8 * 8 * 4; ++i) ASSERT_EQ(pixels[i], 0x5a) << i;
    for (std::size_t i = 0; i < 1600; ++i) ASSERT_EQ(left[i], 0.5f) << i;
}

// The first row of that class in the setting window's block of the effect.
template <typename Row>
Row* rowOf(const Component::SettingComponent& window, const std::wstring& effect) {
    for (const auto& block : window.blocks)
        if (std::wstring(block->effect->name) == effect)
            for (const auto& row : block->itemControls)
                if (auto* found = dynamic_cast<Row*>(row.get())) return found;
    return nullptr;
}

// The plug-in's group starts folded and holds the button: opened, and the window laid out again.
void unfoldFixtureFilter(Component::SettingComponent& window) {
    for (const auto& block : window.blocks) {
        if (std::wstring(block->effect->name) != L"Fixture filter") continue;
        for (Effect::EffectItem* item : block->effect->items)
            if (auto* label = dynamic_cast<Effect::EffectItemGroupLabel*>(item)) label->folded = 0;
        block->createItemControls();
    }
    window.relayout();
    Platform::Ui::processPendingMessages();
}

// A click on the fixture filter's button row, scrolled into view, as the mouse gives it.
void clickFixtureButton(Component::SettingComponent& window, Platform::Ui::WindowHandle mainWindow) {
    namespace Ui = Platform::Ui;
    const auto* row = rowOf<Component::EffectItemButtonControl>(window, L"Fixture filter");
    ASSERT_NE(row, nullptr);
    window.scrollTo(row->fullRect.top - window.blockArea.top + window.scrollPosition());
    const auto& button = rowOf<Component::EffectItemButtonControl>(window, L"Fixture filter")->button;
    const int x = button.controlRect.left + button.controlRect.width / 2;
    const int y = button.controlRect.top + button.controlRect.height / 2;
    using Ui::Testing::MouseEventKind;
    Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, y, Ui::Testing::NoButton, 0);
    Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, y, Ui::Testing::LeftButton, 0);
    Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x, y, Ui::Testing::LeftButton, 0);
    Ui::processPendingMessages();
}

// Runs the program as installed with the fixture filter on a figure that has the focus, so that the setting
// window shows the filter's block; steps gets the window and the main window.
void runWithFixtureFilterShown(
    const std::function<void(Component::SettingComponent& window, Platform::Ui::WindowHandle mainWindow)>& steps) {
    Platform::Ui::WindowHandle mainWindow{};
    const int result = ProgramTest::runProgramWith([&] {
        mainWindow = Window::WindowService::mainWindowHandle();
        auto* window = System::Singleton<Component::SettingComponent>::instance();
        ASSERT_NE(window, nullptr);
        if (window->isHidden()) System::Singleton<Window::WindowService>::instance()->toggleClient(window);
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(object);
        Edit::EditCommand::setEffect(object, L"Fixture filter", nullptr, false);
        System::Singleton<Edit::EditService>::instance()->setFocusObject(object);
        steps(*window, mainWindow);
    });
    EXPECT_EQ(result, 0);
    ::Test::endProgramRun(mainWindow);
}

// The installed setting window: resting the pointer on the filter's file or folder field shows the whole
// path, which the field cuts to its last name.
TEST_F(FilterPluginTest, RestingOnTheFileAndFolderFieldsShowsTheirWholePaths) {
    using FileRow = Component::EffectItemFileControl;
    using FolderRow = Component::EffectItemFolderControl;
    install("fixture_filter.mbf2");
    const std::wstring picture = dir.path().wstring() + L"/pictures/deep/sky.png";
    const std::wstring place = dir.path().wstring() + L"/renders/final";
    std::vector<std::pair<std::wstring, std::wstring>> shown;  // field text, tooltip
    runWithFixtureFilterShown([&](Component::SettingComponent& shownWindow, Platform::Ui::WindowHandle mainWindow) {
        namespace Ui = Platform::Ui;
        Component::SettingComponent* window = &shownWindow;
        ASSERT_NE(rowOf<FileRow>(*window, L"Fixture filter"), nullptr);
        ASSERT_NE(rowOf<FolderRow>(*window, L"Fixture filter"), nullptr);
        rowOf<FileRow>(*window, L"Fixture filter")->updateFile(picture);
        rowOf<FolderRow>(*window, L"Fixture filter")->setFolder(place);
        // The hover as the dispatcher delivers it, on each field scrolled into view.
        const auto restOn = [&](const Component::EffectItemBaseControl& row,
                                const Control::TextClearButtonControl& field) {
            Window::ToolTips::hide();
            window->scrollTo(row.fullRect.top - window->blockArea.top + window->scrollPosition());
            const int x = field.controlRect.left + field.controlRect.width / 2;
            const int y = field.controlRect.top + field.controlRect.height / 2;
            Ui::sendMessage(mainWindow, Ui::Message::MouseMove, 0, Ui::packPoint(x, y));
            Ui::sendMessage(mainWindow, Ui::Message::MouseHover, 0, Ui::packPoint(x, y));
            shown.emplace_back(field.text, Window::ToolTips::isVisible() ? Window::ToolTips::text() : L"");
        };
        const FileRow& file = *rowOf<FileRow>(*window, L"Fixture filter");
        restOn(file, file.field);
        const FolderRow& folder = *rowOf<FolderRow>(*window, L"Fixture filter");
        restOn(folder, folder.field);
    });
    using Shown = std::pair<std::wstring, std::wstring>;
    EXPECT_THAT(shown, testing::ElementsAre(Shown{L"sky.png", picture}, Shown{L"final", place}));
}

// The installed setting window with a plug-in of two file and two folder items: only the first file field
// and the first folder field show their whole paths; resting on the others shows nothing.
TEST_F(FilterPluginTest, OnlyTheFirstFileAndTheFirstFolderFieldShowTheirPaths) {
    using FileRow = Component::EffectItemFileControl;
    using FolderRow = Component::EffectItemFolderControl;
    install("fixture_filter_two_paths.mbf2");
    const std::wstring base = dir.path().wstring();
    const std::wstring paths[] = {base + L"/pictures/sky.png", base + L"/renders/final", base + L"/masks/edge.png",
                                  base + L"/backup/old"};
    std::vector<std::pair<std::wstring, std::wstring>> shown;  // field text, tooltip
    runWithFixtureFilterShown([&](Component::SettingComponent& window, Platform::Ui::WindowHandle mainWindow) {
        namespace Ui = Platform::Ui;
        std::vector<FileRow*> files;
        std::vector<FolderRow*> folders;
        for (const auto& block : window.blocks)
            if (std::wstring(block->effect->name) == L"Fixture filter")
                for (const auto& row : block->itemControls) {
                    if (auto* file = dynamic_cast<FileRow*>(row.get())) files.push_back(file);
                    if (auto* folder = dynamic_cast<FolderRow*>(row.get())) folders.push_back(folder);
                }
        ASSERT_EQ(files.size(), 2u);
        ASSERT_EQ(folders.size(), 2u);
        files[0]->updateFile(paths[0]);
        folders[0]->setFolder(paths[1]);
        files[1]->updateFile(paths[2]);
        folders[1]->setFolder(paths[3]);
        const auto restOn = [&](const Component::EffectItemBaseControl& row,
                                const Control::TextClearButtonControl& field) {
            Window::ToolTips::hide();
            window.scrollTo(row.fullRect.top - window.blockArea.top + window.scrollPosition());
            const int x = field.controlRect.left + field.controlRect.width / 2;
            const int y = field.controlRect.top + field.controlRect.height / 2;
            Ui::sendMessage(mainWindow, Ui::Message::MouseMove, 0, Ui::packPoint(x, y));
            Ui::sendMessage(mainWindow, Ui::Message::MouseHover, 0, Ui::packPoint(x, y));
            shown.emplace_back(field.text, Window::ToolTips::isVisible() ? Window::ToolTips::text() : L"");
        };
        restOn(*files[0], files[0]->field);
        restOn(*folders[0], folders[0]->field);
        restOn(*files[1], files[1]->field);
        restOn(*folders[1], folders[1]->field);
    });
    using Shown = std::pair<std::wstring, std::wstring>;
    EXPECT_THAT(shown, testing::ElementsAre(Shown{L"sky.png", paths[0]}, Shown{L"final", paths[1]},
                                            Shown{L"edge.png", L""}, Shown{L"old", L""}));
}

// The installed setting window: a click on the file item's name button opens the file dialog with the
// filter the plug-in declared for that item.
TEST_F(FilterPluginTest, TheFileButtonOffersTheFilterThePluginDeclared) {
    using FileRow = Component::EffectItemFileControl;
    install("fixture_filter.mbf2");
    runWithFixtureFilterShown([](Component::SettingComponent& shownWindow, Platform::Ui::WindowHandle mainWindow) {
        namespace Ui = Platform::Ui;
        Component::SettingComponent* window = &shownWindow;
        const FileRow* row = rowOf<FileRow>(*window, L"Fixture filter");
        ASSERT_NE(row, nullptr);
        window->scrollTo(row->fullRect.top - window->blockArea.top + window->scrollPosition());
        const auto& button = rowOf<FileRow>(*window, L"Fixture filter")->nameButton;
        const int x = button.controlRect.left + button.controlRect.width / 2;
        const int y = button.controlRect.top + button.controlRect.height / 2;
        Ui::Testing::takeFileDialogs();
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Move, x, y, Ui::Testing::NoButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Press, x, y, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Release, x, y, Ui::Testing::LeftButton, 0);
        Ui::processPendingMessages();
        const auto dialogs = Ui::Testing::takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        ASSERT_EQ(dialogs[0].request.filters.size(), 1u);
        EXPECT_EQ(dialogs[0].request.filters[0].description, L"Pictures");
        EXPECT_EQ(dialogs[0].request.filters[0].patterns, (std::vector<std::wstring>{L"*.png", L"*.BMP"}));
    });
}

// A file dropped on the filter's block goes to its file item only when the file that the drop would set
// is one the item's filter takes: a picture behind a sound file does not let the sound in.
TEST_F(FilterPluginTest, ADroppedFileGoesToTheFileItemOnlyWhenTheFileSetIsOneItsFilterTakes) {
    using FileRow = Component::EffectItemFileControl;
    install("fixture_filter.mbf2");
    const std::wstring picture = System::utf8ToWide(dir.write("drop/shot.png", "x").string());
    const std::wstring sound = System::utf8ToWide(dir.write("drop/tone.wav", "x").string());
    struct Dropped {
        bool accepted;
        std::wstring field;
    };
    std::vector<Dropped> results;
    std::wstring unset;
    runWithFixtureFilterShown([&](Component::SettingComponent& window, Platform::Ui::WindowHandle mainWindow) {
        namespace Ui = Platform::Ui;
        const Component::EffectSetting* block = nullptr;
        for (const auto& b : window.blocks)
            if (std::wstring(b->effect->name) == L"Fixture filter") block = b.get();
        ASSERT_NE(block, nullptr);
        const auto drop = [&](const std::vector<std::wstring>& paths) {
            window.scrollTo(0);
            const auto& header = *block->header;
            const int x = header.controlRect.left + header.controlRect.width / 2;
            const int y = header.controlRect.top + header.controlRect.height / 2;
            std::vector<std::wstring> urls;
            for (const std::wstring& path : paths) urls.push_back(L"file://" + path);
            Ui::Testing::dragEnter(mainWindow, urls, x, y);
            const bool over = Ui::Testing::dragMove(mainWindow, urls, x, y).accepted;
            Ui::Testing::dragDrop(mainWindow, urls, x, y);
            const FileRow* row = rowOf<FileRow>(window, L"Fixture filter");
            results.push_back({over, row ? row->field.text : L"(no row)"});
        };
        // Only the filter's rows open, so that its header sits in view.
        window.blocks.front()->toggleFoldAll();
        const_cast<Component::EffectSetting*>(block)->toggleFold();
        const FileRow* row = rowOf<FileRow>(window, L"Fixture filter");
        ASSERT_NE(row, nullptr);
        unset = row->field.text;
        drop({sound, picture});
        drop({picture, sound});
    });
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].accepted);
    EXPECT_EQ(results[0].field, unset);
    EXPECT_TRUE(results[1].accepted);
    EXPECT_EQ(results[1].field, L"shot.png");
}

// A file item whose filter is "*.*" takes a dropped file of any kind, as its dialog lists every file.
TEST_F(FilterPluginTest, AFileItemFilteredByStarDotStarTakesAnyDroppedFile) {
    using FileRow = Component::EffectItemFileControl;
    install("fixture_filter_any_file.mbf2");
    const std::wstring sound = System::utf8ToWide(dir.write("drop/tone.wav", "x").string());
    const std::wstring bare = System::utf8ToWide(dir.write("drop/README", "x").string());
    std::vector<std::pair<bool, std::wstring>> results;  // accepted over the block, field text after the drop
    runWithFixtureFilterShown([&](Component::SettingComponent& window, Platform::Ui::WindowHandle mainWindow) {
        namespace Ui = Platform::Ui;
        const Component::EffectSetting* block = nullptr;
        for (const auto& b : window.blocks)
            if (std::wstring(b->effect->name) == L"Fixture filter") block = b.get();
        ASSERT_NE(block, nullptr);
        window.blocks.front()->toggleFoldAll();
        const_cast<Component::EffectSetting*>(block)->toggleFold();
        for (const std::wstring& path : {sound, bare}) {
            window.scrollTo(0);
            const auto& header = *block->header;
            const int x = header.controlRect.left + header.controlRect.width / 2;
            const int y = header.controlRect.top + header.controlRect.height / 2;
            const std::vector<std::wstring> urls{L"file://" + path};
            Ui::Testing::dragEnter(mainWindow, urls, x, y);
            const bool over = Ui::Testing::dragMove(mainWindow, urls, x, y).accepted;
            Ui::Testing::dragDrop(mainWindow, urls, x, y);
            const FileRow* row = rowOf<FileRow>(window, L"Fixture filter");
            results.emplace_back(over, row ? row->field.text : L"(no row)");
        }
    });
    using Result = std::pair<bool, std::wstring>;
    EXPECT_THAT(results, testing::ElementsAre(Result{true, L"tone.wav"}, Result{true, L"README"}));
}

// The filter of both media, copied from its block's menu, is pasted from the menu of the first block of a
// sound object and of another figure alike.
TEST_F(FilterPluginTest, AFilterOfBothMediaIsPastedOntoASoundAsWellAsOntoAPicture) {
    install("fixture_filter.mbf2");
    std::vector<std::vector<std::wstring>> filtersAfterPaste;
    runWithFixtureFilterShown([&](Component::SettingComponent& window, Platform::Ui::WindowHandle mainWindow) {
        namespace Ui = Platform::Ui;
        namespace T = Ui::Testing;
        auto* edit = System::Singleton<Edit::EditService>::instance();
        ASSERT_NE(edit, nullptr);
        // A right click on the block's header by the window system's own events, choosing the item.
        const auto choose = [&](std::size_t block, const std::wstring& text) {
            window.blocks.front()->toggleFoldAll();
            window.scrollTo(0);
            T::scriptPopupMenuChoice([text](const Ui::MenuItems& items) -> std::uint32_t {
                for (const Ui::MenuItem& item : items)
                    if (item.text == text && item.enabled) return item.id;
                return 0;
            });
            const Component::EffectSettingHeader& header = *window.blocks.at(block)->header;
            const int x = header.nameText.controlRect.left + 4, y = header.nameText.controlRect.top + 4;
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::RightButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::RightButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        };
        ASSERT_EQ(window.blocks.size(), 2u);
        choose(1, L"コピー");
        ASSERT_EQ(window.clipboard.size(), 1u);
        int layer = 3;
        for (const wchar_t* kind : {L"音声ファイル", L"図形"}) {
            std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(kind, layer++, 0);
            ASSERT_TRUE(object);
            edit->setFocusObject(object);
            choose(0, L"貼り付け");
            std::vector<std::wstring> filters;
            for (const auto& effect : object->effects)
                if (effect->kind == Effect::EffectBase::kFilter) filters.push_back(effect->name);
            filtersAfterPaste.push_back(filters);
        }
    });
    const std::vector<std::wstring> pasted{L"Fixture filter"};
    EXPECT_EQ(filtersAfterPaste, (std::vector<std::vector<std::wstring>>{pasted, pasted}));
}

// The button row of the installed setting window, clicked: the plug-in's callback runs; when it faults, the
// fault is shown as the callback's own, with the plug-in's module, and the editor goes on.
TEST_F(FilterPluginTest, AClickedButtonRunsTheCallbackAndItsFaultIsShownAsThePluginsOwn) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    install("fixture_filter.mbf2");
    std::vector<int> calls;
    std::vector<std::wstring> shown;
    runWithFixtureFilterShown([&](Component::SettingComponent& window, Platform::Ui::WindowHandle mainWindow) {
        namespace Ui = Platform::Ui;
        unfoldFixtureFilter(window);
        (void)Ui::Testing::takeMessageBoxes();
        const auto click = [&] {
            clickFixtureButton(window, mainWindow);
            calls.push_back(seen().buttonCalls);
            for (const auto& box : Ui::Testing::takeMessageBoxes()) shown.push_back(box.request.text);
        };
        click();
        control<void (*)(int)>("fixture_filter.mbf2", "fixture_set_button_fault")(1);
        click();
        control<void (*)(int)>("fixture_filter.mbf2", "fixture_set_button_fault")(0);
        click();
    });
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(shown.size(), 1u);
    const std::string text = System::wideToUtf8(shown.front());
    EXPECT_THAT(text, testing::StartsWith("callback() structured exception"));
    EXPECT_THAT(text, HasSubstr("Code: 0xC0000005"));
    EXPECT_THAT(text, HasSubstr("Module: fixture_filter.mbf2"));
    EXPECT_THAT(text, HasSubstr("[Place]\nPlugin::CommonPluginService::callEditSection()"));
    EXPECT_THAT(text, HasSubstr("[Plugin]\nfixture_filter.mbf2"));
}

// A click on the button hands the callback the values of the focus object at the cursor frame, with the
// track's movement applied, and counts one edit per click.
TEST_F(FilterPluginTest, AClickedButtonsCallbackSeesTheTrackAtTheCursorFrame) {
    install("fixture_filter.mbf2");
    std::vector<int> trackSeen;
    std::vector<std::uint64_t> edits;
    runWithFixtureFilterShown([&](Component::SettingComponent& window, Platform::Ui::WindowHandle mainWindow) {
        Edit::EditService& service = *System::Singleton<Edit::EditService>::instance();
        const std::shared_ptr<Edit::Object> object = service.getCurrentScene()->getFocusObject();
        ASSERT_NE(object, nullptr);
        Effect::EffectBase* filter = nullptr;
        for (const auto& effect : object->effects)
            if (std::wstring(effect->name) == L"Fixture filter") filter = effect.get();
        ASSERT_NE(filter, nullptr);
        // A straight movement from 0 on the first frame to 100 on the last.
        auto& track = filter->items[0]->to<Effect::EffectItemNumber>();
        track.setMovement(Effect::Movements::find(L"直線移動"), object->getObjectFrames());
        track.setValue(0, 0);
        track.setValue(100, 1);
        const std::int32_t first = object->start, last = object->end;
        ASSERT_GE(last - first, 4);
        unfoldFixtureFilter(window);
        for (const std::int32_t frame : {first, first + (last - first) / 4, last}) {
            service.setCurrentFrame(frame);
            const std::uint64_t before = Edit::EditService::editCounter;
            clickFixtureButton(window, mainWindow);
            edits.push_back(Edit::EditService::editCounter - before);
            trackSeen.push_back(seen().buttonTrackSeen);
        }
        EXPECT_EQ(seen().buttonCalls, 3);
        const double quarter = 100.0 * ((last - first) / 4) / (last - first);
        EXPECT_EQ(trackSeen, (std::vector<int>{0, static_cast<int>(quarter), 100}));
    });
    EXPECT_EQ(edits, (std::vector<std::uint64_t>{1, 1, 1}));
}

// The button's callback may open a dialog of the plug-in's own, whose event loop runs inside the click: the
// editor's windows are disabled while it runs and enabled again afterwards.
std::vector<bool> mainWindowEnabledInButton;
void recordMainWindowInButton() {
    mainWindowEnabledInButton.push_back(Platform::Ui::isWindowEnabled(Window::WindowService::mainWindowHandle()));
}

TEST_F(FilterPluginTest, AClickedButtonsCallbackRunsWithTheEditorsWindowsDisabled) {
    install("fixture_filter.mbf2");
    mainWindowEnabledInButton.clear();
    runWithFixtureFilterShown([&](Component::SettingComponent& window, Platform::Ui::WindowHandle mainWindow) {
        namespace Ui = Platform::Ui;
        control<void (*)(void (*)())>("fixture_filter.mbf2", "fixture_set_dialog_probe")(&recordMainWindowInButton);
        unfoldFixtureFilter(window);
        clickFixtureButton(window, mainWindow);
        control<void (*)(void (*)())>("fixture_filter.mbf2", "fixture_set_dialog_probe")(nullptr);
        EXPECT_EQ(seen().buttonCalls, 1);
        EXPECT_TRUE(Ui::isWindowEnabled(mainWindow));
    });
    EXPECT_EQ(mainWindowEnabledInButton, std::vector<bool>{false});
}

}  // namespace
