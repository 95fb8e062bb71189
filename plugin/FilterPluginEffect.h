#pragma once
// Plugin::FilterPluginEffect: the effect behind every filter plug-in. Each instance turns the plug-in's
// item table (the host copy of Plugin::FilterPlugin) into ordinary effect items, so that the setting
// window, project files, presets and movements treat them as those of built-in effects. Before each call
// the instance writes its current values into the plug-in's items and fills the scene and object
// summaries; the plug-in then reads and writes the image or the samples through the static host tables
// FILTER_PROC_VIDEO and FILTER_PROC_AUDIO.
//
// The current image or block of a call lives on the calling thread (video worker, audio worker) for the
// length of the call only; a table function called at any other time, or from another thread, finds none
// and does nothing. The tables and summaries themselves stay where they are for the life of the thread,
// so that a plug-in may keep their pointers between calls. Each call holds its plug-in's mutex from the
// writing of the items to the return.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemSelect.h"
#include "plugin/FilterPlugin.h"

namespace Plugin {

class CommonPluginService;

class FilterPluginEffect : public Effect::EffectBase {
public:
    // The items come from the owner's host copy of the item table; an unknown type throws "invalid item
    // type".
    explicit FilterPluginEffect(std::shared_ptr<FilterPlugin> owner);
    ~FilterPluginEffect() override;

    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override;
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) override;
    void filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::AudioBuffer>&& in) override;
    // A plug-in that makes both picture and sound says it has a sound track, so that its objects can have
    // their sound separated like a movie file's.
    std::uint32_t getTrackInfo(std::int32_t kind) const override;
    // A dropped file (request 2) goes into the first file item; an information request (100) on a file or
    // folder item shows its path as a tooltip under the pointer.
    bool itemCommand(Effect::ItemCommandRequest& request) override;
    // True when the first file item's filter takes the extension of the first file, the one a drop sets.
    bool canDropFile(const std::vector<std::wstring>& paths) const override;
    std::shared_ptr<Effect::EffectBase> newInstance() const override;

    // Writes every item's current value into the plug-in's item (by position). Call with the owner's
    // mutex held; the host values are prepared first, the plug-in memory is written inside the guard.
    void updateTableItems(Render::RenderSection& section);

    // The button of item index was pressed: an edit section on the current scene, and with a focus
    // object the plug-in's callback with that object's values at the cursor.
    void pressButton(std::size_t index);

    const std::shared_ptr<FilterPlugin>& owner() const { return owner_; }
    // The host's items, in the table's order (for the tests and the setting window).
    const std::vector<std::unique_ptr<Effect::EffectItem>>& ownItems() const { return ownItems_; }
    const std::map<std::wstring, std::wstring>& fileFilters() const { return fileFilters_; }

private:
    // pressButton's section and callback, inside the modal scope.
    void runButtonCallback(CommonPluginService& service, std::size_t index);
    void callVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                   std::unique_ptr<Media::ResourceBuffer> in, bool filter, const char* place);
    void callAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                   std::unique_ptr<Media::AudioBuffer> in, const char* place);

    std::shared_ptr<FilterPlugin> owner_;
    std::vector<std::unique_ptr<Effect::EffectItem>> ownItems_;
    std::map<std::wstring, std::wstring> fileFilters_;
    std::map<std::wstring, std::shared_ptr<Effect::EffectItemSelect::SharedList>> selectLists_;
    // The UTF-16 copies of the text items that the plug-in's items point at during a call.
    std::vector<std::u16string> texts_;
};

}  // namespace Plugin

namespace Effect {
class EffectService;
}

namespace Plugin {

// The registry's share of the filter plug-ins: one effect per loaded plug-in, in the service's order, in
// the group カスタムオブジェクト (input kind) or 加工. An entry without a stored label takes the table's
// label text when it gives one (an empty text puts it in no group).
void registerFilterPluginEffects(Effect::EffectService& registry);

}  // namespace Plugin
