// Property test: random values, points, flags, parameters, curves and modes written as text and read
// back into a fresh item of the same declaration give an equal item, and the text is stable.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effect/Movements.h"

namespace {

using Effect::EffectItem;
using Effect::EffectItemNumber;
using Items = std::vector<EffectItem*>;

// Parameters and curve values are written with six decimals; random ones are drawn on that grid.
double sixDecimals(std::mt19937& random, double low, double high) {
    // Scaling by 1e6, rounding and dividing back drops the digits a six-decimal text cannot hold:
    // 12.34567891 becomes 12345678.91, then 12345679, then 12.345679. Without it the value read
    // back would differ from the one set and equals would fail.
    return std::round(std::uniform_real_distribution<double>(low, high)(random) * 1e6) / 1e6;
}

// The fixed seed repeats the same draws on the same standard library, so the round number in a
// failure message leads back to the failing item.
TEST(EffectItemProperty, NumberItemsSurviveTheirText) {
    std::mt19937 random(20240611);
    const double steps[] = {1, 0.1, 0.01, 0.001, 0.5, 0.25, 0.3, 2, 5};
    const auto& modes = Effect::Movements::builtin();
    for (int round = 0; round < 3000; ++round) {
        const double step = steps[random() % std::size(steps)];
        const double minimum = -std::uniform_real_distribution<double>(0, 20000)(random);
        const double maximum = std::uniform_real_distribution<double>(0, 20000)(random);
        const Effect::MovementBase& movement = *modes[random() % modes.size()];

        EffectTest::TestObject object{0, 300, {}};
        const int sections = 1 + static_cast<int>(random() % 6);
        // The midpoints split the 300 frames evenly: four sections give 75, 150 and 225, and one
        // section adds none. Counts from 1 to 6 divide 300 exactly, so no rounding occurs.
        for (int k = 1; k < sections; ++k) object.midpoints.push_back(k * 300 / sections);

        Items items;
        EffectItemNumber item(items, L"値", 0, minimum, maximum, step);
        item.chooseMovement(movement, object.frames());
        // 移動無し writes its one value alone; choosing it clears every flag, so only other modes get
        // flags of their own.
        if (&movement != &Effect::Movements::noMove() && random() % 3 == 0) {
            item.flags = static_cast<std::uint32_t>(random() % 8);
            item.setSectionCount(static_cast<std::uint32_t>(sections));
        }
        for (std::size_t i = 0; i < item.values().size(); ++i) {
            // The draw reaches a tenth beyond both ends, so a range of -100 to 200 is tried with
            // -110 to 220. The text is compared with what the item holds after setValue, so the
            // test does not depend on whether that call limits the value.
            item.setValue(std::uniform_real_distribution<double>(minimum * 1.1, maximum * 1.1)(random),
                          static_cast<std::int32_t>(i));
        }
        for (double& p : item.params) p = sixDecimals(random, -100, 100);
        // Only modes with time control get a curve of their own, of four or eight numbers, and
        // about half of those rounds skip it, so both cases are covered.
        if (movement.timeControl && random() % 2) {
            item.timeCurve.resize(random() % 2 ? 4 : 8);
            for (double& c : item.timeCurve) c = sixDecimals(random, 0, 1);
        }

        const std::string text = item.toString();
        EffectItemNumber read(items, L"値", 0, minimum, maximum, step);
        // The reader is told nothing about mode, flags or number of values: all of that has to
        // come out of the text.
        read.fromString(text);
        ASSERT_TRUE(read.equals(item)) << "round " << round << ": " << text << " -> " << read.toString();
        ASSERT_EQ(read.toString(), text) << "round " << round;
    }
}

// Builds 0 to 23 characters. About one draw in forty gives a character above 0xFFFF, and another
// one a line break where allowed; with lineBreaks false that draw falls through to the alphabet.
// The cast keeps the large character whole only where wchar_t has 32 bits.
std::wstring randomText(std::mt19937& random, bool lineBreaks) {
    // The backslash and the n are two separate characters here, so a random text can contain what
    // looks like an escape sequence and must still come back unchanged.
    static const wchar_t alphabet[] = L"ab \\n=,|;[]%漢字テスト\t";
    std::wstring text;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) {
        const unsigned pick = random() % 40;
        if (lineBreaks && pick == 0) {
            text += L'\n';
        } else if (pick == 1) {
            text += static_cast<wchar_t>(0x1F600 + random() % 16);
        } else {
            text += alphabet[random() % (std::size(alphabet) - 1)];
        }
    }
    return text;
}

TEST(EffectItemProperty, PlainItemsSurviveTheirText) {
    std::mt19937 random(7);
    auto list = Effect::EffectItemSelect::SharedList::create(nullptr);
    for (int v = -3; v < 10; ++v) list->add(v * 7, (L"option " + std::to_wstring(v)).c_str());

    // In a round, make is called for the writer and again for the reader, while randomize touches
    // the writer alone, so the reader starts from its declared state.
    struct Kind {
        const char* label;
        std::function<std::unique_ptr<EffectItem>(Items&)> make;
        std::function<void(EffectItem&, std::mt19937&)> randomize;
    };
    const Kind kinds[] = {
        {"check", [](Items& l) { return std::make_unique<Effect::EffectItemCheck>(l, L"c", false); },
         [](EffectItem& i, std::mt19937& r) { i.to<Effect::EffectItemCheck>().value = r() % 2; }},
        {"integer", [](Items& l) { return std::make_unique<Effect::EffectItemInteger>(l, L"i", 0, 0, 10); },
         [](EffectItem& i, std::mt19937& r) {
             // The declared range is 0 to 10, but the draw covers all 32 bits, negative numbers
             // included: the text must carry values outside the declaration.
             i.to<Effect::EffectItemInteger>().value = static_cast<std::int32_t>(r());
         }},
        {"text", [](Items& l) { return std::make_unique<Effect::EffectItemText>(l, L"t"); },
         [](EffectItem& i, std::mt19937& r) { i.to<Effect::EffectItemText>().text = randomText(r, true); }},
        {"string", [](Items& l) { return std::make_unique<Effect::EffectItemString>(l, L"s"); },
         [](EffectItem& i, std::mt19937& r) { i.to<Effect::EffectItemString>().setText(randomText(r, false)); }},
        {"colour", [](Items& l) { return std::make_unique<Effect::EffectItemColor>(l, L"c", 0, 16); },
         [](EffectItem& i, std::mt19937& r) {
             auto& c = i.to<Effect::EffectItemColor>();
             c.setRgb(r() & 0xffffff);
             if (r() % 5 == 0) c.fromString("");
         }},
        {"data", [](Items& l) { return std::make_unique<Effect::EffectItemData>(l, L"d", 16); },
         [](EffectItem& i, std::mt19937& r) {
             // The 16 must match the size given to the constructor, since the bytes are indexed
             // directly.
             for (int k = 0; k < 16; ++k) i.to<Effect::EffectItemData>().data()[k] = static_cast<std::uint8_t>(r());
         }},
        {"section checks", [](Items& l) { return std::make_unique<Effect::EffectItemCheckSection>(l, L"s", false); },
         [](EffectItem& i, std::mt19937& r) {
             auto& c = i.to<Effect::EffectItemCheckSection>();
             c.values.assign(1 + r() % 8, false);
             for (std::size_t k = 0; k < c.values.size(); ++k) c.values[k] = r() % 2;
         }},
        {"select", [&list](Items& l) { return std::make_unique<Effect::EffectItemSelect>(l, L"s", 0, list); },
         [](EffectItem& i, std::mt19937& r) {
             auto& s = i.to<Effect::EffectItemSelect>();
             // Choosing by position in byValue gives a value the list really holds; an arbitrary
             // number would mostly have no name to write.
             s.value = std::next(s.list->byValue.begin(), static_cast<long>(r() % s.list->byValue.size()))->first;
         }},
    };
    for (const Kind& kind : kinds) {
        for (int round = 0; round < 500; ++round) {
            Items items;
            const auto item = kind.make(items);
            kind.randomize(*item, random);
            const std::string text = item->toString();
            const auto read = kind.make(items);
            read->fromString(text);
            ASSERT_TRUE(read->equals(*item)) << kind.label << " round " << round << ": " << text;
            ASSERT_EQ(read->toString(), text) << kind.label;
        }
    }
}

}  // namespace
