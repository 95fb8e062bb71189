#pragma once
// An input for the whole-frame benchmarks: every object's image is a copy of one picture that stays on the
// GPU, as a cached image would, so the figures measure the drawing and not a decoder.

#include <memory>

#include "effect/EffectBase.h"
#include "media/ResourceBuffer.h"

namespace Bench {

class CopiedInput : public Effect::EffectBase {
public:
    explicit CopiedInput(Media::ResourceBuffer* picture) : picture_(picture) {
        kind = kInput;
        media = kVideo;
        subMedia = kVideo;
        name = L"ベンチマーク画像";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection&) override {
        out = picture_->clone();
    }

private:
    Media::ResourceBuffer* picture_;
};

}  // namespace Bench
