// The program's item sources: installed while the service lives, scenes of the edit service's project or
// of an open scene scope, the YUV names of the colour tables, the built-in figures, and the lists that
// later services hand over.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "app/ServiceTable.h"
#include "edit/EffectItemSourceService.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSources.h"
#include "media/YUVformat.h"
#include "system/IniFile.h"
#include "system/Singleton.h"

namespace {

using Sources = Effect::EffectItemSources;
using Items = std::vector<Effect::EffectItem*>;

// Checks what Effect::EffectItemSources::current() answers while an Edit::EffectItemSourceService
// lives, and what items make of those answers. The guard creates the service before SetUp runs,
// SetUp hands in the program's sources, and the tests then set or clear providers through
// service(). The current source is program-wide, so what a test sees depends on which service,
// scope or provider is alive at that moment. The last test works without the fixture because it
// has to look at the source before any service exists.
class EffectItemSourceServiceTest : public ::testing::Test {
protected:
    System::Singleton<Edit::EffectItemSourceService> guard;
    // What the program hands over beside the edit model.
    void SetUp() override { App::installItemSources(service()); }
    Edit::EffectItemSourceService& service() { return *System::Singleton<Edit::EffectItemSourceService>::instance(); }
    // Passed to the items the tests build. It holds plain pointers and owns nothing; the items are
    // locals of the tests.
    Items items;
};

TEST_F(EffectItemSourceServiceTest, ScenesComeFromTheEditServiceOrTheOpenScope) {
    EXPECT_EQ(Sources::current().findScene(L"Root"), -1) << "no edit service, no scope: no scenes";
    {
        EditTest::Services services;
        Edit::Project& project = services.edit().project;
        project.findOrCreateScene(0)->name = L"Root";
        project.findOrCreateScene(7)->name = L"同名";
        // The larger id is named first, so a search that took the first scene created would answer
        // 7 instead of 4.
        project.findOrCreateScene(4)->name = L"同名";
        EXPECT_EQ(Sources::current().sceneName(0), L"Root");
        EXPECT_EQ(Sources::current().findScene(L"同名"), 4) << "the smallest id of a name";
        EXPECT_TRUE(Sources::current().hasScene(7));
        EXPECT_FALSE(Sources::current().hasScene(5));
        EXPECT_EQ(Sources::current().findScene(L""), -1);

        Edit::Project other;
        other.findOrCreateScene(3)->name = L"読み込み中";
        {
            // The scope redirects lookups only while this object lives, so it needs a name: an
            // unnamed temporary would end at the semicolon.
            const Edit::EffectItemSourceService::SceneScope scope(other);
            EXPECT_EQ(Sources::current().findScene(L"読み込み中"), 3);
            EXPECT_EQ(Sources::current().findScene(L"Root"), -1) << "the scope's project only";
            Effect::EffectItemMediaFile media(items, L"ファイル");
            media.fromString("読み込み中");
            EXPECT_EQ(media.scene, 3);
            EXPECT_EQ(media.toString(), "読み込み中");
        }
        EXPECT_EQ(Sources::current().findScene(L"読み込み中"), -1) << "the scope ended";
        EXPECT_EQ(Sources::current().sceneName(7), L"同名");
    }
    // The item source service is still alive here; without a project behind it, a scene id gives
    // an empty name instead of a failure.
    EXPECT_EQ(Sources::current().sceneName(0), L"") << "the edit service is gone";
}

TEST_F(EffectItemSourceServiceTest, YuvNamesAreThoseOfTheColourTables) {
    System::IniFile conf;
    // BT.709 has a row only in YUV2RGB and is still expected, so a name does not need a row in
    // both sections.
    conf.loadMemory(
        "[YUV2RGB]\n0=BT.601,0,1,0,1.402,1,-0.344136,-0.714136,1,1.772,0\n"
        "1=BT.709,720,1,0,1.5748,1,-0.187324,-0.468124,1,1.8556,0\n"
        "[RGB2YUV]\n0=BT.601,0,0.299,0.587,0.114,-0.168736,-0.331264,0.5,0.5,-0.418688,-0.081312\n");
    Media::YUVformat::InitializeColorTable(conf);
    EXPECT_EQ(Sources::current().yuvFormatNames(), (std::vector<std::wstring>{L"BT.601", L"BT.709"}));
}

TEST_F(EffectItemSourceServiceTest, BuiltinFiguresUntilTheRenderResourcesGiveTheirList) {
    const auto figures = Sources::current().figureList();
    ASSERT_EQ(figures->byValue.size(), 8u);
    // The position is the figure's id: 0 is 背景, 1 is 円 and 7 is ハート.
    const wchar_t* const names[] = {L"背景", L"円", L"四角形", L"三角形", L"五角形", L"六角形", L"星型", L"ハート"};
    for (std::int32_t i = 0; i < 8; ++i) EXPECT_EQ(std::wstring(figures->nameOf(i)), names[i]);
    Effect::EffectItemFigureSelect figure(items, L"図形の種類");
    EXPECT_EQ(figure.toString(), "円");

    auto own = Effect::EffectItemSelect::SharedList::create();
    own->add(0, L"背景");
    own->add(1, L"moon");
    service().setFigureList([own] { return own; });
    Effect::EffectItemMaskSelect mask(items, L"マスクの種類");
    // Only the list handed over has this name, so the answer 1 shows that the mask looked there
    // and not in the built-in figures.
    mask.fromString("moon");
    EXPECT_EQ(mask.figure, 1);
    // An empty function takes the provider away, and the built-in list answers again.
    service().setFigureList({});
    EXPECT_EQ(Sources::current().figureList(), Edit::EffectItemSourceService::builtinFigureList());
}

TEST_F(EffectItemSourceServiceTest, FontsAndMediaTypesOfLaterServices) {
    Effect::EffectItemFontSelect before(items, L"フォント");
    EXPECT_EQ(before.toString(), "Yu Gothic UI") << "no font registry yet: the default family is kept";
    EXPECT_EQ(Sources::current().mediaFileFilter(), L"");

    // The registry comes after the first font item: the list follows it.
    service().setFontFamilies([] { return std::vector<std::wstring>{L"Mono", L"Yu Gothic UI"}; });
    service().setMediaFileFilter([] { return std::wstring(L"*.png;*.mp4"); });
    Effect::EffectItemFontSelect after(items, L"フォント", L"Mono");
    EXPECT_EQ(after.toString(), "Mono");
    // In the list Mono, Yu Gothic UI the default family stands at 1, although the item built just
    // before chose Mono at 0.
    EXPECT_EQ(Effect::EffectItemFontSelect::getDefaultFontIndex(), 1);
    Effect::EffectItemMediaFile media(items, L"ファイル");
    EXPECT_EQ(media.fileFilter, L"*.png;*.mp4");
    service().setFontFamilies({});
    service().setMediaFileFilter({});
}

TEST(EffectItemSourceServiceRelease, PutsTheDefaultsBack) {
    const Sources* defaults = &Sources::current();
    {
        System::Singleton<Edit::EffectItemSourceService> guard;
        EXPECT_NE(&Sources::current(), defaults);
        // installItemSources is not called in this test, so the eight figures come from the
        // service itself.
        EXPECT_EQ(Sources::current().figureList()->byValue.size(), 8u);
    }
    EXPECT_TRUE(Sources::current().figureList()->empty());
}

}  // namespace
