#pragma once
// The object drawing as the program runs it: the GPU service, the shared render resources, the effect
// registry with the program's catalogue, the edit service and the render service; frames of a small scene
// rendered through the video worker and read back as images. The objects' images come from PictureInput,
// a test input that uploads a fixed picture; their outputs and filters are the registry's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DeclarationTable.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "media/Direct3DFixture.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/GpuTestUtil.h"
#include "render/AnchorControl.h"
#include "render/AnchorList.h"
#include "render/ControlMatrices.h"
#include "render/RenderSection.h"
#include "render/RenderService.h"
#include "render/ViewMatrices.h"
#include "system/EventService.h"
#include "system/Singleton.h"

namespace DrawTest {

using GpuTest::Image;
using Px = std::array<float, 4>;

inline Image picture(std::uint32_t w, std::uint32_t h, const std::function<Px(std::uint32_t, std::uint32_t)>& f) {
    Image image(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const Px p = f(x, y);
            image.set(x, y, p[0], p[1], p[2], p[3]);
        }
    return image;
}

inline Image uniform(std::uint32_t w, std::uint32_t h, const Px& p) {
    return picture(w, h, [&](std::uint32_t, std::uint32_t) { return p; });
}

inline Px pixelOf(const Image& image, std::uint32_t x, std::uint32_t y) {
    const float* p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Four columns of distinct colours, two rows.
inline Image columns() {
    return picture(4, 2, [](std::uint32_t x, std::uint32_t y) {
        const float v = 0.125f * float(x + 1);
        return Px{v, 1 - v, y ? 0.5f : 0.25f, 1};
    });
}

// The columns turned a quarter clockwise (y grows downwards): column i becomes row i, the picture's
// bottom row the left-hand column.
inline Image turnedColumns() {
    const Image c = columns();
    return picture(2, 4, [&](std::uint32_t x, std::uint32_t y) {
        const float* p = c.at(y, 1 - x);
        return Px{p[0], p[1], p[2], p[3]};
    });
}

inline Image checker(std::uint32_t w, std::uint32_t h) {
    return picture(w, h, [](std::uint32_t x, std::uint32_t y) {
        return (x + y) % 2 ? Px{1, 1, 1, 1} : Px{0, 0, 0.5f, 1};
    });
}

// Premultiplied over: o + d (1 - o.a).
inline Px over(const Px& o, const Px& d) {
    return {o[0] + d[0] * (1 - o[3]), o[1] + d[1] * (1 - o[3]), o[2] + d[2] * (1 - o[3]), o[3] + d[3] * (1 - o[3])};
}

inline Px times(const Px& p, float k) { return {p[0] * k, p[1] * k, p[2] * k, p[3] * k}; }

// One box of radius 1 along an axis, edge pixels repeated.
inline Image repeatedEdgeBox1(const Image& in, bool vertical) {
    Image out = in;
    for (std::uint32_t y = 0; y < in.height; ++y)
        for (std::uint32_t x = 0; x < in.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int d = -1; d <= 1; ++d) {
                const int sx = vertical ? int(x) : std::clamp(int(x) + d, 0, int(in.width) - 1);
                const int sy = vertical ? std::clamp(int(y) + d, 0, int(in.height) - 1) : int(y);
                const float* p = in.at(std::uint32_t(sx), std::uint32_t(sy));
                for (int c = 0; c < 4; ++c) sum[c] += p[c];
            }
            out.set(x, y, sum[0] / 3, sum[1] / 3, sum[2] / 3, sum[3] / 3);
        }
    return out;
}

// The frame that shows `image` over `background` with its top-left pixel at (left, top), faded by k.
inline Image placedOver(const Image& background, const Image& image, int left, int top, float k = 1) {
    Image out = background;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const int fx = left + int(x), fy = top + int(y);
            if (fx < 0 || fy < 0 || fx >= int(out.width) || fy >= int(out.height)) continue;
            const Px p = over(times(pixelOf(image, x, y), k), pixelOf(out, fx, fy));
            out.set(fx, fy, p[0], p[1], p[2], p[3]);
        }
    return out;
}

// An input that makes its object's image from a fixed picture; onInput runs on the object thread first.
class PictureInput : public Effect::EffectBase {
public:
    explicit PictureInput(Image image) : image_(std::move(image)) {
        kind = kInput;
        media = kVideo;
        subMedia = kVideo;
        name = L"テスト画像";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override {
        if (onInput) {
            out = onInput(section);
            return;
        }
        out = MediaTest::makeBuffer(image_);
    }
    // When set, gives the image instead of the picture.
    std::function<std::unique_ptr<Media::ResourceBuffer>(Render::RenderSection&)> onInput;

private:
    Image image_;
};

// A filter that hands its image to a callback (object thread) and passes it on.
class WatchFilter : public Effect::EffectBase {
public:
    explicit WatchFilter(std::function<void(Media::ResourceBuffer&, Render::RenderSection&)> watch)
        : watch_(std::move(watch)) {
        kind = kFilter;
        media = kVideo;
        subMedia = kVideo;
        name = L"テスト監視";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override {
        if (in) watch_(*in, section);
        out = std::move(in);
    }

private:
    std::function<void(Media::ResourceBuffer&, Render::RenderSection&)> watch_;
};

// A group control that moves what it holds 10 pixels to the right.
class ShiftingGroup : public Effect::EffectBase, public Render::GroupMatrices {
public:
    ShiftingGroup() {
        kind = kControl;
        media = kVideo;
        subMedia = kVideo;
        name = Render::EffectNames::kGroupControl;
        placement = Media::Matrix4::translation(10, 0, 0);
        layers = std::make_unique<Effect::EffectItemInteger>(items, L"レイヤー数", 0, 0, 100);
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    Effect::EffectItemInteger* getLayerRange() override { return layers.get(); }
    const Media::Matrix4& groupPlacement() const override { return placement; }
    const Media::Matrix4& groupProjection() const override { return projection; }
    std::int32_t enclosingGroupLayer() const override { return enclosing; }
    void setEnclosingGroupLayer(std::int32_t layer) override { enclosing = layer; }

    Media::Matrix4 placement;
    Media::Matrix4 projection;
    std::int32_t enclosing = -1;
    std::unique_ptr<Effect::EffectItemInteger> layers;
};

inline Image readBack(Media::RenderBuffer& frame) {
    // A multi-sampled frame is resolved first; a single-sampled one is copied as it is.
    std::unique_ptr<Media::ResourceBuffer> copy = frame.copyToResource(true);
    return MediaTest::readImage(*copy);
}

class Drawing : public ::testing::Test {
protected:
    static constexpr std::uint32_t kWidth = 64, kHeight = 36;

    void SetUp() override {
        MediaTest::direct3D();
        resources = std::make_unique<Resource::ResourceService>();
        registry.emplace();
        events.emplace();
        undo.emplace();
        editGuard.emplace();
        Render::RenderVideoWorker::Settings settings;
        settings.temporaryImageBudget = budget;
        render = std::make_unique<Render::RenderService>(edit(), settings);
        scene().width = kWidth;
        scene().height = kHeight;
        scene().background = background;
    }
    void TearDown() override {
        render.reset();
        editGuard.reset();
        undo.reset();
        events.reset();
        registry.reset();
        resources.reset();
    }

    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::instance(); }
    Edit::Scene& scene() { return *edit().currentScene; }

    // A new object of the picture and a registry effect as its output (and filters in between).
    std::shared_ptr<Edit::Object> addObject(std::int32_t layer, const Image& image, const wchar_t* output = L"標準描画",
                                            std::vector<std::shared_ptr<Effect::EffectBase>> filters = {}) {
        auto object = scene().createEmptyObject(layer, 0, 99);
        auto input = std::make_shared<PictureInput>(image);
        inputs.push_back(input);
        object->effects.push_back(input);
        object->effects.push_back(make(output));
        for (auto& filter : filters) object->effects.push_back(std::move(filter));
        refreshLanes();
        return object;
    }

    std::shared_ptr<Effect::EffectBase> make(const wchar_t* name) {
        std::shared_ptr<Effect::EffectBase> effect = registry->service().createEffect(name);
        EXPECT_NE(effect, nullptr) << System::wideToUtf8(name);
        return effect;
    }

    void refreshLanes() {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.refreshLanes = 1;
    }

    // The object's output (or another effect by index) item of that name set to a constant value.
    static void setNumber(Edit::Object& object, const wchar_t* item, double value, std::size_t effect = 1) {
        for (Effect::EffectItem* i : object.effects.at(effect)->items) {
            if (i->name == item) {
                auto* number = dynamic_cast<Effect::EffectItemNumber*>(i);
                ASSERT_NE(number, nullptr) << System::wideToUtf8(item);
                number->setValue(value, 0);
                return;
            }
        }
        ADD_FAILURE() << "no item " << System::wideToUtf8(item);
    }
    static void setBlend(Edit::Object& object, std::int32_t mode) {
        for (Effect::EffectItem* i : object.effects.at(1)->items)
            if (auto* select = dynamic_cast<Effect::EffectItemSelect*>(i); select && i->name == L"合成モード")
                select->value = mode;
    }

    // Renders a frame and reads it back on the object thread; empty when no frame came.
    Image renderFrame(std::int32_t frame = 0) {
        Image image;
        render->video().requestRenderingFrame(
            Render::kTaskOther, scene().id, frame,
            [&](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) { image = readBack(buffer); });
        render->video().flush();
        return image;
    }

    // A group control on the layer that covers every layer below it and moves them 10 pixels right; its
    // projection is the frame's screen projection, as a group control makes it.
    std::shared_ptr<ShiftingGroup> addShiftingGroup(std::int32_t layer) {
        auto group = std::make_shared<ShiftingGroup>();
        const Render::SectionView screen = Render::SectionView::initial();
        group->projection = Render::getScreenMatrix(screen, kWidth, kHeight);
        auto control = scene().createEmptyObject(layer, 0, 99);
        control->effects.push_back(group);
        refreshLanes();
        return group;
    }

    // An image composite on the layer that gathers the next `layers` layers, placed by its 標準描画.
    std::shared_ptr<Edit::Object> addComposite(std::int32_t layer, std::int32_t layers) {
        auto object = scene().createEmptyObject(layer, 0, 99);
        object->effects.push_back(make(L"画像合成(オブジェクト)"));
        object->effects.push_back(make(L"標準描画"));
        object->effects[0]->getLayerRange()->value = layers;
        object->controlsLayers = 1;  // as the edit model marks an object made with this effect
        refreshLanes();
        return object;
    }

    // The anchors of the edit-preview frame (the only frames that carry them), laid out on a display of
    // the frame's size.
    void editPreviewAnchors(Anchor::AnchorControl& control, std::int32_t frame = 0) {
        Anchor::AnchorList got;
        render->video().requestRenderingFrame(
            Render::kTaskEditPreview, scene().id, frame,
            [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) { std::swap(got.items, list.items); });
        render->video().flush();
        control.display = {0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
        control.takeAnchors(got);
    }
    // The leftmost and rightmost display x of a laid-out anchor.
    static std::pair<float, float> screenXRange(const Anchor::AnchorItem& item) {
        std::pair<float, float> range{1e9f, -1e9f};
        for (const auto& p : item.screen) {
            range.first = std::min(range.first, p.x);
            range.second = std::max(range.second, p.x);
        }
        return range;
    }

    Image backgroundImage() const { return uniform(kWidth, kHeight, background); }

    Px background = {0.25f, 0.75f, 0.5f, 1};
    std::int64_t budget = 1 << 20;
    std::unique_ptr<Resource::ResourceService> resources;
    std::optional<DeclarationTest::TestRegistry> registry;
    std::optional<System::Singleton<Event::EventService>> events;
    std::optional<System::Singleton<Undo::UndoService>> undo;
    std::optional<System::Singleton<Edit::EditService>> editGuard;
    std::unique_ptr<Render::RenderService> render;
    std::vector<std::shared_ptr<PictureInput>> inputs;
};

}  // namespace DrawTest
