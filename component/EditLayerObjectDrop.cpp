// Files dragged from the desktop onto the lane: media files become objects of the input effect that reads
// them, object alias files are loaded, and any other type goes to the file-drop handler registered for its
// extension. Each file of a drop goes to its own layer, the first to the layer under the pointer.

#include <algorithm>
#include <memory>
#include <string>

#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ViewCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectService.h"
#include "platform/ui/ToolTipWindow.h"
#include "plugin/InputService.h"
#include "plugin/LayerDropFile.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/MediaRefusal.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

constexpr const wchar_t* kAddToLayer = L"レイヤーに追加";
constexpr const wchar_t* kObjectAliasExtension = L"object";

// The handler registered for the file's extension, or null.
bool isMediaFile(const std::wstring& path) {
    const Effect::EffectService* effects = Effect::EffectService::instance();
    return effects && effects->isMediaFile(path);
}

std::wstring inputEffectName(const std::wstring& path) {
    const Effect::EffectService* effects = Effect::EffectService::instance();
    return effects ? effects->getInputEffectName(path) : std::wstring();
}

// Below the pointer, clear of the cursor; until the drag leaves or drops.
void showDragTip(const Window::DropTarget::DropData& data, const std::wstring& text) {
    Window::ToolTips::show(data.x, data.y + Platform::Ui::cursorHeight(), text, 0);
}

// A handler's name comes translated through the Menu table and is shown as it stands: a second pass through
// the Message table could turn the translated name into another text.
void showTranslatedDragTip(const Window::DropTarget::DropData& data, const std::wstring& text) {
    Window::ToolTips::showTranslated(data.x, data.y + Platform::Ui::cursorHeight(), text, 0);
}

// The dropped object gets its sound as an object of its own, when the timeline asks for that and the
// object is a video with sound. The split names the new object itself: the command targets would be the
// selection while there is one, and the split would then fall on some other video or on none.
// Returns the lowest layer the file took: its sound's, below the object, or the object's own.
std::int32_t separateAudio(const std::shared_ptr<Edit::Object>& created, std::int32_t layer) {
    if (created && created->layer > layer) layer = created->layer;
    const EditComponent* timeline = System::Singleton<EditComponent>::instance();
    if (!timeline || !timeline->separateVideoAudio || !created) return layer;
    if (!Edit::EditCommand::canSeparateAudio(*created)) return layer;
    for (const std::shared_ptr<Edit::Object>& sound : Edit::EditCommand::separateAudioObject(created))
        layer = std::max(layer, sound->layer);
    return layer;
}

// What one dropped file makes (its object and the sound split off it, or all a plug-in's handler makes)
// is one undo step: one undo takes back the file.
class OneStepPerFile {
public:
    OneStepPerFile()
        : undo_(System::Singleton<Undo::UndoService>::instance()), since_(undo_ ? undo_->commitCount() : 0) {}
    ~OneStepPerFile() {
        if (undo_) undo_->joinStepsSince(since_);
    }
    OneStepPerFile(const OneStepPerFile&) = delete;
    OneStepPerFile& operator=(const OneStepPerFile&) = delete;

private:
    Undo::UndoService* undo_;
    std::uint64_t since_;
};

}  // namespace

std::int32_t EditLayerObjectControl::dropFrameAt(std::int32_t x) { return snapFrame(frameAtX(x)); }

bool EditLayerObjectControl::procDragOver(int x, int, Window::DropTarget::DropData* data) {
    if (!data || data->files.empty() || !owner->scene()) return false;
    // The first file alone decides, as the drop handles the rest in turn.
    const std::wstring& first = data->files.front();
    const std::wstring extension = System::FileName::getExtension(first);
    if (extension == kObjectAliasExtension || isMediaFile(first)) {
        drawDropCursor(dropFrameAt(x));
        showDragTip(*data, kAddToLayer);
        return true;
    }
    if (const Plugin::InputPlugin* handler = Plugin::InputService::dropHandlerFor(extension)) {
        showTranslatedDragTip(*data, Translate::menuText(handler->name));
        return true;
    }
    return false;
}

bool EditLayerObjectControl::procDrop(int x, int y, Window::DropTarget::DropData* data) {
    Edit::EditService* edit = editService();
    if (!data || data->files.empty() || !edit || !owner->scene()) return false;
    // Before anything is created, while the scene is still empty.
    Edit::EditCommand::adjustSceneByDropFiles(data->files);

    return dropFiles(data->files, layerAtY(std::max(0, y)), dropFrameAt(x),
                     "Component::EditLayerObjectControl::procDrop");
}

bool EditLayerObjectControl::dropFiles(const std::vector<std::wstring>& files, std::int32_t layer, std::int32_t frame,
                                       const char* place) {
    for (const std::wstring& path : files) {
        // Past the last layer an object may stand on the drop ends with a box naming the file; the files
        // before stay.
        if (layer > Edit::LayerObjectManager::kMaxLayer)
            throw System::Exception::fromMessage(place, "invalid layer index.", System::wideToUtf8(path));
        bool handled = false;
        // The next file goes below every layer this one took, its sound's included, so that it lands at the
        // drop frame on a free layer of its own.
        std::int32_t lowest = layer;
        try {
            handled = dropFile(path, layer, frame, lowest);
        } catch (const System::Exception::Error& error) {
            // The failure is the command's; the box names the file it stopped at, as the files before stay
            // and the rest are abandoned.
            const std::string file = System::wideToUtf8(path);
            throw System::Exception::fromMessage(place, System::Exception::readableText(error.what(), file).c_str(),
                                                 file);
        }
        if (!handled) {
            // The files before stay: each made its own undo step. A file of a kind the input service reads
            // that no input took is cut short or damaged, and the refusal says so.
            Dialog::postErrorText(System::unsupportedFileText(path, isMediaFile(path)));
            return false;
        }
        layer = std::max(layer, lowest) + 1;
    }
    return true;
}

bool EditLayerObjectControl::dropFile(const std::wstring& path, std::int32_t layer, std::int32_t frame,
                                      std::int32_t& lowestLayer) {
    lowestLayer = layer;
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension == kObjectAliasExtension) {
        lowestLayer = Edit::EditCommand::loadObjectAlias(path, layer, frame);
        return true;
    }
    const std::wstring effectName = inputEffectName(path);
    if (!effectName.empty()) {
        const OneStepPerFile step;
        lowestLayer = separateAudio(
            Edit::EditCommand::createObject(effectName, layer, frame, Edit::EditCommand::dropRequest(&path)), layer);
        return true;
    }
    Plugin::InputPlugin* handler = Plugin::InputService::dropHandlerFor(extension);
    if (!handler) return false;
    // Whatever the handler makes for the file, in as many sections as it asks for (and an effect's object
    // with its sound), is one step: one undo takes back the file.
    const bool ownObject = dynamic_cast<Effect::LayerDropFile*>(handler) != nullptr;
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    const auto focusObject = [edit]() -> std::shared_ptr<Edit::Object> {
        return edit && edit->getCurrentScene() ? edit->getCurrentScene()->getFocusObject() : nullptr;
    };
    // A new object becomes the focus object; when its input refused the file no object was made and the
    // focus stays where it was.
    const std::shared_ptr<Edit::Object> focusBefore = focusObject();
    const OneStepPerFile step;
    try {
        handler->fileDrop(path, static_cast<std::uint32_t>(layer), static_cast<std::uint32_t>(frame));
    } catch (const std::exception& error) {
        // A faulting handler is shown, naming the file, and this file's drop ends there (the next file still
        // goes on the next layer); what it made before the fault stays.
        const std::string file = System::wideToUtf8(path);
        Dialog::showException(
            System::Exception::fromMessage("Component::EditLayerObjectControl::dropFile",
                                           System::Exception::readableText(error.what(), file).c_str(), file));
        return true;
    }
    // An effect's own file type makes its object as a media file does; a plug-in's handler makes whatever
    // it makes, and the focus object need not be its.
    if (!ownObject) return true;
    const std::shared_ptr<Edit::Object> created = focusObject();
    if (created != focusBefore) lowestLayer = separateAudio(created, layer);
    return true;
}

void EditLayerObjectControl::procDragLeave() { restoreOverlay(); }

}  // namespace Component
