#pragma once
// Component::EffectSetting: one block of the object setting window: a header row for one effect (or for
// a media object's input effect together with the output effect that follows it) and one row per
// parameter item. A media object's block lists the output effect's items first, then the input's.
//
// Rows come from the items' control kinds (Effect::ControlKind) through one factory; group label items
// head groups whose rows are left out while the label is collapsed. The block is also where filters are
// reordered by dragging (one undo step per drag), removed, cut, copied and pasted through the window's
// clipboard, reset to and saved as defaults, and folded. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "edit/undo/UndoInstance.h"
#include "window/WindowControl.h"
#include "window/control/EditControl.h"
#include "window/control/RectControl.h"

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Component {

class EffectItemBaseControl;
class EffectSettingHeader;
class SettingComponent;

// The row an item's control kind asks for, or null for an item without a row.
std::shared_ptr<EffectItemBaseControl> createItemControl(Window::WindowControlParent* container,
                                                         std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem& item);

class EffectSetting : public Window::WindowControlRenderTarget,
                      public Undo::UndoInstance,
                      public std::enable_shared_from_this<EffectSetting> {
public:
    EffectSetting(SettingComponent* window, Window::WindowControlParent* container,
                  std::shared_ptr<Effect::EffectBase> effect, std::shared_ptr<Effect::EffectBase> outputEffect);
    ~EffectSetting() override;

    // Header and rows are made by the window right after construction (they need shared_from_this).
    void build();

    void procMouseDrag(int x, int y) override;
    void procCaptureCancel() override;
    bool procCaptureKey(std::uint32_t virtualKey) override;
    void procLeftDown(int x, int y) override;
    void procCaptureEnd() override;
    void procContextMenu(int x, int y) override;
    bool procDragOver(int x, int y, Window::DropTarget::DropData* data) override;
    bool procDrop(int x, int y, Window::DropTarget::DropData* data) override;
    void procPaint() override;
    void procMove() override;

    void createItemControls();
    EffectItemBaseControl* findItemControl(const Effect::EffectItem* item) const;
    static std::shared_ptr<Control::EditFocusGroup::Group> getEditFocusGroup();

    void cutEffect();
    void cutAfterEffect();
    void copyEffect();
    void copyAfterEffect();
    void pasteEffect(const std::shared_ptr<Effect::EffectBase>& position);
    void setDefaultSetting();
    void saveDefault();
    void restoreStandardDefault();
    void toggleFold();
    void toggleFoldAll();
    static void clearHighlight(SettingComponent* window);

    // Whether a filter of media e may be pasted onto an object whose first effect's sub-media is o.
    static bool pasteFits(std::uint8_t e, std::uint8_t o);
    // A copy of an effect from its registry entry, with its values and its disabled and folded flags.
    static std::shared_ptr<Effect::EffectBase> copyOf(const Effect::EffectBase& effect);

    // The position of this block in the window's list (-1 when it has left it).
    std::int32_t blockIndex() const;
    bool isFirstBlock() const { return blockIndex() == 0; }
    // Whether the block has rows to fold (its fold button takes clicks).
    bool canFold() const;
    std::int32_t headerHeight() const;
    // The block's height with its rows (the window's layout sets it).
    std::int32_t height = 0;

    static inline std::shared_ptr<Effect::EffectBase> highlightedEffect;

    bool highlighted = false;
    SettingComponent* settingComponent;
    bool dragUndoOpen = false;
    std::shared_ptr<Effect::EffectBase> effect;
    std::shared_ptr<Effect::EffectBase> outputEffect;
    Window::WindowControlParent container;
    Control::RectControl separator;
    std::unique_ptr<EffectSettingHeader> header;
    std::vector<std::shared_ptr<EffectItemBaseControl>> itemControls;
    bool groupCollapsed = false;

private:
    void addItemControl(std::shared_ptr<Effect::EffectBase>& owner, Effect::EffectItem& item);
    void addGroupLabel(std::shared_ptr<Effect::EffectBase>& owner, Effect::EffectItem* item);
    bool canMove() const;
    void moveBy(std::int32_t direction);
    void endPress();
    std::int32_t indexInObject() const;
    void highlight();
    bool pressed_ = false;
    std::int32_t pressY_ = 0;
};

}  // namespace Component
