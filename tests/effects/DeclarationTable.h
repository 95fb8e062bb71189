#pragma once
// What the declaration tests of the built-in effects share: the sources the choice items take their lists
// from, the table of expected item rows and its check, the round trip of every item through the parameter
// text, and a registry in a temporary program folder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSources.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace DeclarationTest {

// The built-in figures of the render resources, in their order (values 0 to 7).
inline std::vector<const wchar_t*> builtinFigureNames() {
    return {L"背景", L"円", L"四角形", L"三角形", L"五角形", L"六角形", L"星型", L"ハート"};
}

// A figure list with the given names as values 0, 1, 2, ...
inline std::shared_ptr<const Effect::EffectItemSelect::SharedList> figureList(
    const std::vector<const wchar_t*>& names) {
    auto list = Effect::EffectItemSelect::SharedList::create();
    for (std::size_t i = 0; i < names.size(); ++i) list->add(static_cast<int>(i), names[i]);
    return list;
}

// Fonts, figures, media types and YUV formats as the media services would offer them. What a test leaves
// empty answers as the defaults do (no fonts, no filter, no formats). The figure list is made once, so
// every item sees the very same list.
class FakeSources : public Effect::EffectItemSources {
public:
    struct Lists {
        std::vector<std::wstring> fonts = {};
        std::vector<const wchar_t*> figures = {};
        std::wstring mediaFilter = {};
        std::vector<std::wstring> yuvFormats = {};
    };
    explicit FakeSources(Lists lists)
        : lists_(std::move(lists)), figures_(DeclarationTest::figureList(lists_.figures)) {}

    std::vector<std::wstring> fontFamilies() const override { return lists_.fonts; }
    std::shared_ptr<const Effect::EffectItemSelect::SharedList> figureList() const override { return figures_; }
    std::wstring mediaFileFilter() const override { return lists_.mediaFilter; }
    std::vector<std::wstring> yuvFormatNames() const override { return lists_.yuvFormats; }

private:
    Lists lists_;
    std::shared_ptr<const Effect::EffectItemSelect::SharedList> figures_;
};

// Installs the sources before any test of the program runs (lists such as the fonts are built once, at
// their first use) and puts the defaults back at the end.
inline const ::testing::Environment* installSourcesForAllTests(
    std::shared_ptr<const Effect::EffectItemSources> sources) {
    class Environment : public ::testing::Environment {
    public:
        explicit Environment(std::shared_ptr<const Effect::EffectItemSources> s) : sources_(std::move(s)) {}
        void SetUp() override { Effect::EffectItemSources::install(sources_); }
        void TearDown() override { Effect::EffectItemSources::install(nullptr); }

    private:
        std::shared_ptr<const Effect::EffectItemSources> sources_;
    };
    return ::testing::AddGlobalTestEnvironment(new Environment(std::move(sources)));
}

// Item type codes as the project files and the setting window know them.
constexpr std::uint8_t kInteger = 0, kNumber = 1, kPosition = 2, kDisplayNumber = 3, kSpeed = 4, kCheck = 5,
                       kCheckButton = 6, kText = 7, kFile = 9, kColor = 10, kSelect = 11, kSelectButton = 12,
                       kScene = 13, kLayerRange = 14, kFigure = 15, kColorOrNone = 16, kMaskSelect = 17, kFont = 18,
                       kYuv = 20, kMediaFile = 22, kHiddenInteger = 200, kGroup = 201, kButton = 202, kLabel = 203;

enum RowFlags : unsigned { kPlain = 0, kNotify = 1, kNoRow = 2 };

// One expected item. text: the declared value's file text; lo, hi: the range of number and integer
// items; step: the declared resolution of number items.
struct Row {
    const wchar_t* name;
    std::uint8_t type;
    const char* text;
    double lo = 0;
    double hi = 0;
    double step = 0;
    unsigned flags = kPlain;
};

using Maker = std::function<std::shared_ptr<Effect::EffectBase>()>;

template <typename T>
Maker maker() {
    return [] { return std::shared_ptr<Effect::EffectBase>(std::make_shared<T>()); };
}

inline bool hasRow(const Effect::EffectItem& item) { return item.controlKind() != Effect::ControlKind::None; }

// Labels and buttons show no value of their own.
inline bool holdsValue(const Effect::EffectItem& item) { return item.type != kLabel && item.type != kButton; }

// Checks the effect's items against the rows, in order: name, kind, declared text, notify flag, whether
// the item is saved, whether it has a row before any visibility rule ran, and the range and resolution
// of number and integer items.
inline void expectItemsMatchRows(const Effect::EffectBase& effect, const std::vector<Row>& rows) {
    ASSERT_EQ(effect.items.size(), rows.size());
    std::set<std::wstring> names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const Effect::EffectItem& item = *effect.items[i];
        SCOPED_TRACE(System::wideToUtf8(row.name));
        EXPECT_EQ(item.name, row.name);
        // Files find items by name: a second item of the same name could never be read back.
        EXPECT_TRUE(names.insert(item.name).second);
        EXPECT_EQ(item.type, row.type);
        EXPECT_EQ(item.toString(), row.text);
        EXPECT_EQ(item.notifyOnChange != 0, (row.flags & kNotify) != 0);
        EXPECT_EQ(item.notSaved != 0, row.type == kLabel);
        // Labels are made by the window; groups have no row of their own.
        if (row.type != kLabel && row.type != kGroup) {
            EXPECT_EQ(hasRow(item), (row.flags & kNoRow) == 0);
        }

        if (const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(&item)) {
            const double scale = std::round(1.0 / row.step);
            EXPECT_EQ(number->scale(), static_cast<std::int32_t>(scale));
            EXPECT_EQ(number->minimum(), std::round(row.lo * scale));
            EXPECT_EQ(number->maximum(), std::round(row.hi * scale));
        } else if (const auto* integer = dynamic_cast<const Effect::EffectItemInteger*>(&item)) {
            EXPECT_EQ(integer->minimum, row.lo);
            EXPECT_EQ(integer->maximum, row.hi);
        }
    }
}

// The effect's section lines as a project file holds them, each ended by eol.
inline std::string parameterLines(const Effect::EffectBase& effect, const char* eol = "\r\n") {
    std::string text;
    for (const Effect::IniLine& line : effect.iniSectionLines()) text += line.key + "=" + line.value + eol;
    return text;
}

using ValueChange = std::function<void(Effect::EffectItem&)>;

// Gives every item of a new instance a value other than its declared one (change), folds the last row,
// writes the section and reads it into another new instance: every value and the fold read back, with no
// warning.
inline void expectItemsSurviveParameterText(const Maker& make, const ValueChange& change) {
    const std::shared_ptr<Effect::EffectBase> saved = make();
    const std::shared_ptr<Effect::EffectBase> fresh = make();
    for (Effect::EffectItem* item : saved->items) change(*item);
    for (std::size_t i = 0; i < saved->items.size(); ++i) {
        if (holdsValue(*saved->items[i])) {
            EXPECT_FALSE(saved->items[i]->equals(*fresh->items[i]))
                << System::wideToUtf8(saved->items[i]->name) << " was not changed";
        }
    }
    if (!saved->items.empty()) saved->items.back()->folded = 1;

    const std::string text = "[effect]\r\n" + parameterLines(*saved);
    System::IniFile document;
    document.loadMemory(text);

    ::Test::LogCapture log;
    const std::shared_ptr<Effect::EffectBase> loaded = make();
    loaded->loadIniSectionParameter(document.getSection("effect"));
    EXPECT_EQ(log.count("WARN"), 0u) << "every value written must read back\n" << text;
    for (std::size_t i = 0; i < saved->items.size(); ++i) {
        SCOPED_TRACE(System::wideToUtf8(saved->items[i]->name));
        EXPECT_TRUE(loaded->items[i]->equals(*saved->items[i])) << text;
        EXPECT_EQ(loaded->items[i]->toString(), saved->items[i]->toString());
        EXPECT_EQ(loaded->items[i]->folded, saved->items[i]->folded);
    }
}

// A registry in a temporary program folder (with an empty data folder), its configuration document in
// memory and its registration failures collected in errors instead of shown. Without a catalogue it
// registers what the program registers.
class TestRegistry {
public:
    explicit TestRegistry(std::optional<Effect::EffectService::Catalogue> catalogue = std::nullopt) {
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(dir.path().wstring(), (dir.path() / "data").wstring());
        if (catalogue) {
            Effect::EffectService::setCatalogue(*catalogue);
        } else {
            Effect::EffectCatalogue::install();
        }
        Effect::EffectService::setErrorReporter([this](const std::string& text) { errors.push_back(text); });
        config_.emplace();
        service_ = std::make_unique<Effect::EffectService>();
    }
    ~TestRegistry() {
        service_.reset();
        config_.reset();
        Effect::EffectService::setErrorReporter({});
        Effect::EffectService::setCatalogue({});
        System::FileName::clearVariableList();
    }
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;

    Effect::EffectService& service() { return *service_; }

    ::Test::TempDir dir;
    std::vector<std::string> errors;

private:
    std::optional<System::Config::DocumentReference> config_;
    std::unique_ptr<Effect::EffectService> service_;
};

}  // namespace DeclarationTest
