#pragma once
// The base of every effect whose behaviour is a script: the items its header declared, keyed by the names
// the script receives them under, and the script's shared resource (name, information, folder, text,
// engine, declaration order, compiled shader sections) that every instance of the script shares.
//
//     auto filter = std::make_shared<ScriptFilter>(L"");
//     filter->createCommonResource();
//     filter->setScriptSource(std::move(source), folder, nullptr, nullptr);   // reads the header
//     auto instance = filter->newInstance(); instance->shareResource(*filter);
//
// Prototypes are built and refreshed on the main thread; the text and shaders are replaced under the
// script lock, so no run reads them meanwhile.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "effect/EffectBase.h"
#include "effects/ScriptFileParser.h"
#include "effects/ScriptPlugin.h"

namespace Media {
class ShaderBase;
class PixelShader;
class ComputeShader;
}  // namespace Media

namespace Effect {

class EffectItem;
class EffectItemColor;
class EffectItemData;
class EffectItemFigureSelect;
class EffectItemFile;
class EffectItemGroupLabel;
class EffectItemNumber;
class EffectItemNumberGroup;
class EffectItemString;
class EffectItemText;

class ScriptEffect : public EffectBase, public ScriptFileParser {
public:
    static constexpr int kHostVersion = 2003800;
    // The value item kind whose text is a comma list of numbers (a --value default in braces).
    static constexpr std::uint8_t kTypeTableValue = 102;
    // Flag bits of the anchors obj.setanchor places: two or three values per anchor.
    static constexpr std::uint32_t kAnchor2d = 0x800000, kAnchor3d = 0x1000000;

    struct CommonResource : Plugin::ScriptSourceRecord {
        std::shared_ptr<Plugin::ScriptPlugin> plugin;
        // The prototype's variable entries in the order the header declared them.
        std::vector<std::pair<std::string, EffectItem*>> declarations;
        // Each declared item as the header made it, in the same order (null for a track group, which binds
        // an instance's own tracks): the prototype's values become the user's saved defaults once a default
        // file is read, and a reset of them goes back to these.
        std::vector<std::unique_ptr<EffectItem>> declaredItems;
        std::shared_ptr<std::unordered_map<std::string, std::unique_ptr<Media::ShaderBase>>> shaders;
        std::wstring menuLabel;
        // The script file the entry was registered from (empty for the built-in script effects): a refresh
        // takes the text of that file only.
        std::wstring file;

        // The compiled shader section of that name, or null (missing, other kind, failed to compile). The
        // table is built at the first call after registration or a refresh. Under the script lock.
        Media::PixelShader* getPixelShader(const char* name);
        Media::ComputeShader* getComputeShader(const char* name);
        void createShaderList();
    };

    ScriptEffect(const wchar_t* name, std::uint8_t kind, std::uint8_t media);
    // The built-in script effects (the script control, the text object), which declare themselves.
    ScriptEffect() = default;
    ~ScriptEffect() override;

    // A new, empty shared resource (replacing any earlier one).
    virtual void createCommonResource();
    void createResource() override {
        if (!resource) createCommonResource();
    }
    // Registration: takes the script over, names the effect after it, and reads its header.
    void setScriptSource(ScriptSource source, const std::wstring& folder, const std::wstring* menuLabel,
                         const char* pluginName);
    // Refresh: the new text for every instance's next run; the compiled shaders are dropped.
    void setScriptText(std::string text);
    // The header reader: fills the variable table, the declarations, the information, the engine, the
    // filter-object flag and the menu label. Never throws for a header error (logged).
    void makeScriptParams(const std::wstring* menuLabel, const char* pluginName);
    // An instance takes the prototype's resource and makes its own items in declaration order.
    void shareResource(const EffectBase& prototype) override;
    void restoreDeclaredValues() override;

    // The variable table (owning).
    const std::map<std::string, std::unique_ptr<EffectItem>>& variables() const { return variables_; }
    EffectItem* findVariable(const std::string& key) const;
    // track0 .. track2 when it is a number item, else null.
    EffectItemNumber* getTrackItem(int index) const;
    // The number items under "@local <name>" for each name of the comma list, up to the first missing one;
    // fewer than two give none.
    std::vector<EffectItemNumber*> findNumberItems(const std::string& list) const;

    // The values of track0, track1, track2 (the first trackCount of them) or of the items of a name list,
    // point by point: pointCount × trackCount values, all tracks of point 0 first. A missing track gives
    // zeros; a list that names fewer than trackCount number items gives none.
    std::vector<float> getTrackPointValues(const Render::RenderSection& section, int trackCount, int pointCount) const;
    std::vector<float> getNamedPointValues(const Render::RenderSection& section, const std::string& list,
                                           int trackCount, int pointCount) const;
    // The numbers of the table value item (type 102) under the name, else under "@local <name>", up to
    // the first part that is not a number; none for another item.
    std::vector<float> getValueList(const std::string& name) const;
    // Writes the numbers back into that item as "%1.2f" joined by commas; nothing for another item.
    void setValueList(const std::string& name, const std::vector<float>& values);

    // A drag of an anchor the script placed (obj.setanchor) moves what the anchor stands for.
    bool anchorEvent(Anchor::AnchorEvent& event) override;
    void dragAnchor(Anchor::AnchorEvent& event);

    std::shared_ptr<CommonResource> resource;

    // The resource of a built-in script effect: the default engine (none while no engine is installed).
    static std::shared_ptr<CommonResource> makeDefaultResource(const wchar_t* name);

protected:
    // Runs a script on the resource's engine with the object's image in and out. A failure throws.
    void runScript(const std::string& text, std::unique_ptr<Media::ResourceBuffer>& image,
                   Render::RenderSection& section, bool restricted, float sceneChangeRatio = 0.0f);

    // Adds an item under the key (the factories of the directives); a key already declared makes no item.
    template <typename Item, typename... A>
    Item* declareItem(const std::string& key, bool declare, A&&... args);

private:
    EffectItem* findValueItem(const std::string& name) const;
    std::vector<float> pointValues(const Render::RenderSection& section, const std::vector<EffectItemNumber*>& items,
                                   int pointCount) const;
    // One header line: the reader of the directive it starts with, if any.
    struct Directive;
    void readDirective(const std::string& line, int& requiredVersion, const std::wstring* menuLabel);
    void addDeclaration(const std::string& key);

    // The item factories of the directives: each makes its item under the key and appends it to the
    // declarations, and returns it (null when the key is already declared).
    EffectItemNumber* createTrackItem(const std::string& key, const std::wstring& label, double value, double minimum,
                                      double maximum, double step, const std::wstring& zeroText, double ratio);
    EffectItemColor* createColorItem(const std::string& key, const std::wstring& label, std::uint32_t rgb);
    // The figure must be one of the figure list; another name throws.
    EffectItemFigureSelect* createFigureItem(const std::string& key, const std::wstring& label,
                                             const std::wstring& figure);
    EffectItemFile* createFileItem(const std::string& key, const std::wstring& label);
    EffectItemText* createTextItem(const std::string& key, const std::wstring& label, std::wstring text);
    EffectItemData* createDataItem(const std::string& key, const std::wstring& label, std::int32_t size);
    // Two or three members; more throws "invalid track item name".
    EffectItemNumberGroup* createTrackGroupItem(const std::string& key, const std::wstring& label,
                                                std::vector<EffectItemNumber*> members);
    EffectItemGroupLabel* createGroupLabelItem(const std::string& key, const std::wstring& label, bool folded);
    // A string (type 8) for a text in double quotes, a table (102) for one in braces, else an expression
    // (100); the quotes and braces are not kept.
    EffectItemString* createValueItem(const std::string& key, const std::wstring& label, const std::wstring& text);

    std::map<std::string, std::unique_ptr<EffectItem>> variables_;
    bool engineChosen_ = false;
};

}  // namespace Effect
