#pragma once
// Objects whose input is a registry effect (text, figure, model), drawn by 標準描画 through the render
// service of the drawing fixture.

#include <fstream>
#include <string>

#include "DrawingFixture.h"

namespace DrawTest {

// The item sources as the media services offer them: the built-in figures and two installed fonts.
inline const ::testing::Environment* const kInputSources = DeclarationTest::installSourcesForAllTests(
    std::make_shared<DeclarationTest::FakeSources>(DeclarationTest::FakeSources::Lists{
        {L"DejaVu Sans", L"IPAexGothic"},
        {L"背景", L"円", L"四角形", L"三角形", L"五角形", L"六角形", L"星型", L"ハート"}}));

class InputDrawing : public Drawing {
protected:
    // A new object on layer 0 over frames 0 to 99 with the registry's input and 標準描画, and filters.
    template <typename T>
    std::shared_ptr<T> addInput(const wchar_t* name, std::vector<std::shared_ptr<Effect::EffectBase>> filters = {}) {
        object = scene().createEmptyObject(0, 0, 99);
        auto input = std::dynamic_pointer_cast<T>(make(name));
        EXPECT_NE(input, nullptr);
        object->effects.push_back(input);
        object->effects.push_back(make(L"標準描画"));
        for (auto& filter : filters) object->effects.push_back(std::move(filter));
        refreshLanes();
        return input;
    }

    // A file of the given bytes in the registry's temporary folder; its path.
    std::wstring writeFile(const std::string& name, const std::string& bytes) {
        const auto path = registry->dir.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.wstring();
    }

    // The frame with a w × h image centred on the frame's centre (the unmoved object).
    Image centred(const Image& image) {
        return placedOver(backgroundImage(), image, int(kWidth / 2) - int(image.width / 2),
                          int(kHeight / 2) - int(image.height / 2));
    }

    // The number of frame pixels that differ from the background by more than a tenth on any channel.
    int changedPixels(const Image& frame) const {
        int n = 0;
        for (std::uint32_t y = 0; y < frame.height; ++y)
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                const float* p = frame.at(x, y);
                for (int c = 0; c < 4; ++c)
                    if (std::abs(p[c] - background[c]) > 0.1f) {
                        ++n;
                        break;
                    }
            }
        return n;
    }

    std::shared_ptr<Edit::Object> object;
};

}  // namespace DrawTest
