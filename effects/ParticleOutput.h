#pragma once
// パーティクル出力: draws the object's image as a stream of particles emitted from its position, each
// flying, spinning, growing and fading for a lifetime. Every frame recomputes the live particles from
// the object's time, so any frame renders the same on its own. Placed by its position row, 拡大率 and
// 回転角.

#include <cstdint>
#include <memory>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/MoveEffect.h"
#include "effects/BlendModes.h"
#include "effects/BuiltinEffect.h"
#include "effects/OutputShaderEffect.h"

namespace Effect {

class ParticleOutput : public BuiltinEffect<ParticleOutput, MoveEffect>, public OutputShaderEffect {
public:
    static constexpr wchar_t registryName[] = L"パーティクル出力";
    static constexpr char typeName[] = "class Effect::ParticleOutput";

    ParticleOutput();

    // The particles are figures unless the user chooses otherwise: 図形 is put before this output when it
    // is chosen for a new object. Null while the registry does not exist.
    const EffectDefine* getDefaultInputEffect() const override;

    // Emits the live particles of the section's time into one vertex list and draws it once. At most
    // kMaxParticles are considered, newest first. Each particle is a copy of the image's quad, or of the
    // section's own vertex list when a script gave one (with or without an image).
    void outputVideo(Render::RenderSection& section, Media::RenderBuffer& frame,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // The section's view moved by the position row (unless already placed), with the blend mode and the
    // fade marker of 透過率.
    void getOutputView(OutputView& out, Render::RenderSection& section) override;
    // Replaces the section's vertex list by the particles of its time, f per second, each a copy of the
    // template.
    void emitParticles(Render::RenderSection& section, const std::shared_ptr<Media::VertexList>& templateList,
                       double f);
    // Appends particle k, emitted at frame te and aged age seconds, to the section's list; nothing when it
    // has died, faded out or shrunk away.
    void emitParticle(Render::RenderSection& section, const std::shared_ptr<Media::VertexList>& templateList,
                      std::int64_t k, double te, double age);

    // The generator: the start value of particle k for the seed, the next value, and a number in 0..1.
    static std::uint64_t seedOf(std::int32_t layer, std::int32_t startFrame);
    static std::uint64_t startValue(std::uint64_t k, std::uint64_t seed);
    static std::uint64_t nextValue(std::uint64_t x);
    static float uniform(std::uint64_t x);

    static constexpr std::int32_t kMaxParticles = 10000;

    // Items in declaration order; units in the comments.
    EffectItemGroupLabel particles{items, L"パーティクル"};
    EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
    EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
    EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
    EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
    EffectItemNumber rate{items, L"出力頻度", 20, 0, 500, 0.1};              // particles per second
    EffectItemNumber speed{items, L"出力速度", 400, 0, 20000, 0.1};          // pixels per second
    EffectItemNumber acceleration{items, L"加速度", 0, -20000, 20000, 0.1};  // pixels per second²
    EffectItemNumber direction{items, L"出力方向", 0, -3600, 3600, 0.01};    // degrees
    EffectItemNumber spread{items, L"拡散角度", 30, 0, 360, 0.01};           // degrees
    EffectItemNumber transparency{items, L"透過率", 0, 0, 100, 0.01};        // percent
    EffectItemNumber fadeSpeed{items, L"透過速度", 0, -200, 200, 0.01};      // percent per second
    EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};           // percent
    EffectItemNumber zoomSpeed{items, L"拡大速度", 0, -1000, 1000, 0.001};   // percent per second
    EffectItemNumber angle{items, L"回転角", 0, -3600, 3600, 0.01};          // degrees
    EffectItemNumber spin{items, L"回転速度", 0, -10, 10, 0.01};             // turns per second
    EffectItemNumber gravity{items, L"重力", 0, -2000, 2000, 0.01};          // pixels per second²
    EffectItemNumber lifetime{items, L"生存時間", 0, 0, 600, 0.1};           // seconds, 0 = unlimited
    EffectItemNumber endAdjust{items, L"出力終了調整", 0, 0, 600, 0.1};      // seconds
    EffectItemSelect blend{items, L"合成モード", BlendModes::kNormal, BlendModes::optionList()};
    EffectItemCheck randomPosition{items, L"移動範囲の座標からランダムに出力", false};
    EffectItemCheck directionAlongPath{items, L"出力方向の基準を移動方向にする", false};
    EffectItemCheck angleAlongPath{items, L"回転角の基準を移動方向にする", false};
    EffectItemCheck randomRotation3D{items, L"3Dランダム回転", false};
};

}  // namespace Effect
