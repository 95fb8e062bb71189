#pragma once
// The engine side of scripting as the effects see it: a script language plug-in makes one run context per
// run, for an effect or for a movement, and evaluates expressions. The engines themselves live above the
// effects and are installed from the program (setFinder), so the script effects, the text object and the
// script control reach them without knowing which engine runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Media {
class ImageBuffer;
class ResourceBuffer;
class VertexList;
}  // namespace Media
namespace Render {
class RenderSection;
struct SectionTime;
struct SectionView;
}  // namespace Render
namespace Effect {
class EffectBase;
class EffectItemNumber;
class ScriptMovement;
}  // namespace Effect

namespace Plugin {

class ScriptPluginInstance;

// What a run knows of its script: the name (the place of its log lines), the folder of its file (module
// search paths, shader includes), its text, and whether it came from an old-format file.
struct ScriptSourceRecord {
    std::wstring name;
    std::wstring information;
    std::wstring folder;
    std::string text;
    bool oldFormat = false;
};

class ScriptPlugin {
public:
    ScriptPlugin(std::wstring versionText, std::string name, std::wstring libraryFile)
        : versionText(std::move(versionText)), name(std::move(name)), libraryFile(std::move(libraryFile)) {}
    virtual ~ScriptPlugin() = default;

    virtual std::unique_ptr<ScriptPluginInstance> createMovementInstance(const ScriptSourceRecord& source,
                                                                         Effect::ScriptMovement* movement,
                                                                         Effect::EffectItemNumber* item,
                                                                         Render::SectionTime* time,
                                                                         Render::RenderSection* section) = 0;
    // restricted: the run gets a fresh state with only the base, table, string and math libraries (project
    // text: the script control, text tags).
    virtual std::unique_ptr<ScriptPluginInstance> createEffectInstance(const ScriptSourceRecord& source,
                                                                       Effect::EffectBase* effect,
                                                                       Render::RenderSection* section,
                                                                       bool restricted) = 0;
    // The number a UTF-8 chunk returns (expressions: no libraries).
    virtual double executeScript(const std::string& chunk);

    const std::wstring versionText;
    const std::string name;
    const std::wstring libraryFile;

    // The engine registered under the name (null: the default engine); throws "not found script plugin."
    using Finder = std::function<std::shared_ptr<ScriptPlugin>(const char* name)>;
    static void setFinder(Finder finder);
    // Throws "no script engine." while none is installed.
    static std::shared_ptr<ScriptPlugin> find(const char* name);
};

// One run. The caller puts the object's image in, runs, and takes the image back out.
class ScriptPluginInstance {
public:
    virtual ~ScriptPluginInstance();

    virtual void executeEffect(const std::string& text);
    virtual double executeMovement(const std::string& text);

    // The context the API functions read.
    Render::RenderSection* section = nullptr;
    std::unique_ptr<Media::ResourceBuffer> objectImage;
    std::wstring message;
    float sceneChangeRatio = 0.0f;
    bool drawState = false;
    std::uint32_t pixelType = 0;
    std::uint32_t pixelGetSource = 0;
    std::uint32_t pixelPutTarget = 0;
    std::int32_t pixelBlend = -1;
    const ScriptSourceRecord* scriptSource = nullptr;
    Render::RenderSection* videoTarget = nullptr;
    Effect::EffectBase* effect = nullptr;
    Effect::ScriptMovement* movement = nullptr;
    Effect::EffectItemNumber* movementItem = nullptr;
    Render::SectionTime* sectionTime = nullptr;
    // The steady clock's count taken right before the engine runs the chunk (obj.getinfo "script_time"):
    // the wait for the script lock and the loading of the text are not part of the run.
    std::int64_t runStartCounter = 0;
    // The straight B8G8R8A8 copy obj.getpixel reads from, and the GPU buffer it was made from; kept until
    // something replaces that buffer's content.
    std::shared_ptr<Media::ImageBuffer> pixelCache;
    const void* pixelData = nullptr;
    // Where obj.draw and obj.drawpoly draw while set (obj.setoption "drawtarget"); the frame when empty.
    std::shared_ptr<Media::ResourceBuffer> drawTarget;
    void clearPixelCache() {
        pixelCache.reset();
        pixelData = nullptr;
    }

    // The access operations: throw "not effect script." / "not movement script." when the run lacks them.
    Effect::EffectBase& getEffect() const;
    Render::RenderSection& getRenderVideoTarget() const;
    Effect::EffectItemNumber& getEffectItem() const;
    Render::SectionTime& getTargetSection() const;

    // Draws the image into target by the view through the object's output: a filter object's or a scene
    // change script's own output when the section's object is one, else the output effect of the object
    // the video target draws; an output that is not a shader output logs "not output shader effect" and
    // draws nothing. list may be null (the image's own quad); image may be null when list holds colours.
    void outputToResource(const Render::SectionView& view, Media::ResourceBuffer& target, Media::ResourceBuffer* image,
                          const std::shared_ptr<Media::VertexList>& list);
    // Draws the image (null for a list of colours in the copy's custom vertex list) into the copy's frame
    // by the copy's placement: through a filter object's or a scene change script's own shader output
    // when the copy's object is one (they have no output effect), else through the object's output.
    void outputToFrame(Render::RenderSection& copy, std::unique_ptr<Media::ResourceBuffer> image);
};

}  // namespace Plugin
