#pragma once
// Effect::OutputShaderEffect: the last step of every drawn object. It places the object's finished image
// (premultiplied RGBA) into the frame, an image composite's buffer or another image by the object's output
// view, fades it by the view's alpha and combines it with what is there by the view's blend mode. The output
// effects, the particle output, the scene changes and the script API draw through it.
//
// It owns nothing: every drawing uses the built-in shader set's 160-byte object constants and its 16-byte
// small constants, so only one drawing may be in progress at a time. All drawing runs on the video object
// worker thread, the only user of the immediate context.
//
// Effect::OutputAudioEffect is the audio counterpart: the mixing step of the audio outputs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/Direct3DService.h"
#include "media/VectorMath.h"
#include "media/resource/ResourceService.h"

namespace Media {
class AudioBuffer;
struct LightSource;
class RenderBuffer;
class ResourceBuffer;
class VertexList;
}  // namespace Media
namespace Render {
class RenderSection;
struct SectionView;
}  // namespace Render

namespace Effect {

class OutputShaderEffect : protected Resource::ShaderStateResource, protected Resource::ShaderResource {
public:
    // Blend modes of the frame drawing end below this value; 20 to 30 only reach images.
    static constexpr std::int32_t kFirstImageOnlyBlend = 20;

    // Draws the section's current object into the frame by its output view (the main path of the outputs),
    // with the section's sampler override when it has one. image may be null only when the section's custom
    // vertex list carries its own colours: nothing is then bound at t0.
    void drawObject(Render::RenderSection& section, Media::RenderBuffer& frame, Media::ResourceBuffer* image);
    void drawObject(Render::RenderSection& section, Media::RenderBuffer& frame, Media::ResourceBuffer& image) {
        drawObject(section, frame, &image);
    }
    // Draws an object into an image composite's buffer (or a script's target) with the screen projection
    // of that buffer and every blend mode including 20 to 30. list may be null (the image's own quad),
    // sampler too (the output's own choice); image may be null for a list of colours, as for drawObject.
    void drawObjectToComposite(const Render::SectionView& view, Media::ResourceBuffer& target,
                               Media::ResourceBuffer* image, const std::shared_ptr<Media::VertexList>& list,
                               const std::shared_ptr<Platform::Gpu::SamplerState>& sampler = nullptr);
    void drawObjectToComposite(const Render::SectionView& view, Media::ResourceBuffer& target,
                               Media::ResourceBuffer& image, const std::shared_ptr<Media::VertexList>& list,
                               const std::shared_ptr<Platform::Gpu::SamplerState>& sampler = nullptr) {
        drawObjectToComposite(view, target, &image, list, sampler);
    }
    // As drawObject into an image, alpha 1 and blend mode 0, without culling. An object set to face the
    // camera is turned to it here as well: off-screen drawing and motion blur keep it facing.
    void drawObjectToImage(Render::RenderSection& section, Media::ResourceBuffer& target, Media::ResourceBuffer& image);
    // The same drawing added to the image, colour and alpha, weighted: target += weight × object. Only the
    // object's own pixels are touched.
    void addObjectToImage(Render::RenderSection& section, Media::ResourceBuffer& target, Media::ResourceBuffer& image,
                          float weight);
    // Draws an image into a frame by a given view with the frame's screen projection, alpha from the
    // view, blend mode 0; unless keepBlendState, blending is off (the image replaces what is there).
    void drawViewToFrame(const Render::SectionView& view, Media::RenderBuffer& frame, Media::ResourceBuffer& image,
                         bool keepBlendState);
    // Copies the image into the frame pixel for pixel at the integer offset of the section's view, with
    // the alpha and blend mode of the output view; no rotation, scale or camera.
    void drawObjectAtOffset(Render::RenderSection& section, Media::RenderBuffer& frame, Media::ResourceBuffer& image);
    // The same for a script's vertex list (the polygons of the image, or of their own colours with image
    // null): the list is moved by the whole pixels of the section's own position minus its centre, faded
    // and blended by the output view.
    void drawListAtOffset(Render::RenderSection& section, Media::RenderBuffer& frame, Media::VertexList& list,
                          Media::ResourceBuffer* image);

    // Sampler (the override, else 0 for the image's own quad and 1 for a custom list), blend state 0 and
    // the rasterizer state, each bound only when it differs from what the service remembers.
    void setDrawStates(const std::shared_ptr<Platform::Gpu::SamplerState>& samplerOverride, bool cullBackFaces,
                       bool customVertexList);
    // Binds the image at t0 (nothing when null), lets the list draw it, then unbinds t0, t1 and the render
    // target.
    void drawWithVertexList(Media::ResourceBuffer* image, Media::VertexList& list);
    void drawWithVertexList(Media::ResourceBuffer& image, Media::VertexList& list) { drawWithVertexList(&image, list); }

    // The clip-space transform of the frame drawing: group matrix, then camera (or screen) matrix.
    static Media::Matrix4 placementMatrix(const Render::SectionView& view);
    // The part of it before the camera: the object into the world (turned to the camera when it faces it).
    static Media::Matrix4 modelMatrix(const Render::SectionView& view);

    // --- drawing under a camera: a depth test in the pixel programs through unordered-access buffers, so
    // that the blend modes keep working in 3-D. The buffers belong to the frame.
    // The frame as render target with depth (u1), transparent colour (u2) and transparent depth (u3).
    void bindDepthBuffers(Media::RenderBuffer& frame);
    // Draws the object's list into one light's shadow map (nearest depth and its square), placed by the
    // view's model matrix and the light's view-projection. The object constants must already be bound.
    void drawShadow(const Media::LightSource& light, const Render::SectionView& view, Media::ResourceBuffer& shadowMap,
                    Media::ResourceBuffer* image, Media::VertexList& list,
                    const std::shared_ptr<Platform::Gpu::SamplerState>& samplerOverride, bool customVertexList);
    // Puts the transparent layer over the frame where it lies in front of the opaque surface.
    void composeTransparentLayer(Media::RenderBuffer& frame);
    // The deferred lighting of the frame and of the transparent layer by the frame's first eight lights.
    // cornerRays: the unit rays towards the eye from the top-left, top-right, bottom-right and bottom-left
    // corners. view names the camera.
    void applyLighting(const Render::SectionView& view, Media::RenderBuffer& frame,
                       const std::array<float, 12>& cornerRays);
    // Depth of field around the focus point (world space) at the given level (深度ぼけ).
    void applyFocusBlur(const Render::SectionView& view, Media::RenderBuffer& frame, const Media::Float4& focusPoint,
                        float level);

protected:
    OutputShaderEffect() = default;
    ~OutputShaderEffect() = default;

private:
    Media::Direct3DService& service() const;
    Shader::BuiltinShaderList& shaders() const;
    Shader::BlendStateList& blends() const;
    Shader::SamplerStateList& samplers() const;
    Shader::RasterizerStateList& rasterizers() const;
    // Fills and binds the object constants at vertex and pixel slot b0; the lit drawing also gives the
    // normal matrix (the inverse of the model matrix) and the shininess.
    void uploadObjectConstants(const Media::Matrix4& matrix, float alpha, std::int32_t blend,
                               const Media::Matrix4* normalWorld = nullptr, float shine = 0);
    // drawObjectToImage and addObjectToImage: the object at the alpha constant, with a blend-list entry.
    void drawObjectInto(Render::RenderSection& section, Media::ResourceBuffer& target, Media::ResourceBuffer& image,
                        float alpha, std::size_t blendState);
    // Step 9 of drawObject under a camera: the depth-tested draw, lit when the frame has lights, and the
    // shadows of the lights that cast them.
    void drawUnderCamera(Render::RenderSection& section, const Render::SectionView& view, Media::RenderBuffer& frame,
                         Media::ResourceBuffer* image, Media::VertexList& list,
                         const std::shared_ptr<Platform::Gpu::ShaderResourceView>& frameCopy);
};

// The gains that reach an object's audio block: the output's own (volume and pan already applied), an
// enclosing audio group's factors and an inherited pair, each multiplied in.
struct AudioGains {
    float left = 1;
    float right = 1;
};

class OutputAudioEffect {
public:
    // Multiplies gains by the group's and the inherited factors (null when there are none) and adds the
    // object's block into the scene's block over the shorter of the two sample counts. A product past any
    // float is held at the largest float, and one that is no number is 0.
    static void mixAudio(AudioGains gains, const AudioGains* group, const AudioGains* inherited,
                         Media::AudioBuffer& scene, const Media::AudioBuffer& object);

protected:
    OutputAudioEffect() = default;
    ~OutputAudioEffect() = default;
};

}  // namespace Effect

namespace Effect {

struct OutputView;

// Sets the view's blend mode from an output's 合成モード selection (kept within 0 to 30); 通常 leaves
// the mode as it was, so one that a script set survives.
void applyBlendSelection(OutputView& out, std::int32_t selected);
// Fades the view's alpha by an output's 透明度 (percent). A script may move it past 100: that is fully
// transparent, never a negative alpha, which an image composite would take as a weight below zero and
// subtract the object's colours from what it covers; below 0 it is opaque, never an alpha above one.
void applyTransparency(OutputView& out, double transparency);

// What an image composite offers the outputs of the objects it gathers: the buffer an object is drawn
// into, big enough for an image of width × height placed by the object's output view. A composite effect
// that does not offer it leaves its objects drawn into the frame.
class ObjectCompositeTarget {
public:
    virtual Media::ResourceBuffer* compositeBuffer(Render::RenderSection& section, const Render::SectionView& view,
                                                   float width, float height) = 0;

protected:
    ~ObjectCompositeTarget() = default;
};

// The view's enclosing image composite when it offers a target, else null.
ObjectCompositeTarget* compositeTargetOf(const Render::SectionView& view);

}  // namespace Effect
