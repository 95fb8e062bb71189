#pragma once
// The parameter item base: one parameter of an effect. An item holds its value, turns it into text and
// back (project files, presets, scripts), copies and compares it (undo), and says which control edits it
// in the object setting window.
//
// Items are members of their effect (or owned by it); each constructor appends the item to the effect's
// item list, so declaration order is list order, save order and control order. Items are changed on the
// main thread inside an edit section and read by the render threads under the shared edit lock.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Effect {

class EffectItem;

// A value prepared for an item when a section point is inserted or reset (the edit model fills it from
// the values at the split frame). position: the point after which to insert; kNoPosition for none.
struct PreparedValue {
    static constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
    double value = 0.0;
    std::uint32_t position = kNoPosition;
};
using PreparedValues = std::unordered_map<const EffectItem*, PreparedValue>;

// The control that the object setting window makes for an item.
enum class ControlKind : std::uint8_t {
    None,
    Check,         // check box
    CheckButton,   // toggle button within the row (layout fractions on the item)
    Integer,       // integer slider
    LayerRange,    // layer-range field
    Scene,         // scene chooser
    Number,        // track control of a number item
    Text,          // multi-line text field
    String,        // single-line text field
    File,          // file button
    Folder,        // folder button
    Color,         // colour button
    ColorOrNone,   // colour button that also offers "未指定"
    CheckSection,  // per-section check
    Select,        // drop-down list
    SelectButton,  // button that opens the option list (layout fractions on the item)
    FontSelect,    // font list
    ComboFile,     // option list plus "ファイルから選択"
    MaskSelect,    // options plus "ファイル・シーンから選択" with file, scene and virtual buffer
    MediaFile,     // "ファイル・シーンから選択" with virtual buffer and "未選択"
    Button,        // push button (layout fractions on the item)
    GroupLabel,    // group label row
};

class EffectItem {
public:
    virtual ~EffectItem() = default;
    EffectItem& operator=(const EffectItem&) = delete;

    // Takes the value of another item of the same class (not its name, type or flags).
    virtual void copyFrom(const EffectItem& other) = 0;
    // Whether another item of the same class holds the same value.
    virtual bool equals(const EffectItem& other) const = 0;
    // A new item with type, name, flags and value copied; it belongs to no effect's list.
    virtual std::unique_ptr<EffectItem> clone() const = 0;
    // The value as UTF-8 text for files.
    virtual std::string toString() const = 0;
    // Sets the value from UTF-8 text; bad text throws and leaves the value as it was.
    virtual void fromString(const std::string& text) = 0;
    // Sets the value from a script argument that was a number (given as its text).
    virtual void fromNumber(const std::string& text) { fromString(text); }
    // Sets the value from a value written under a predecessor parameter name. number: the script API
    // passes true when the script gave a number; the predecessor object-file reader passes false.
    virtual void fromTxoString(const std::string& value, const std::string& key, const wchar_t* effectName,
                               bool number);

    // Section points of the object: a point was inserted after index, removed, or reset; the object now
    // has this many sections. Items without per-point values ignore them.
    virtual void insertPoint(std::int32_t index, const PreparedValues* prepared);
    virtual void erasePoint(std::int32_t index);
    virtual void resetPoint(std::int32_t index, const PreparedValues* prepared, std::int32_t source);
    virtual void setSectionCount(std::uint32_t sections);

    // Which control edits this item (ControlKind::None: no control).
    virtual ControlKind controlKind() const { return ControlKind::None; }

    // The file path the item holds, or null when it holds none.
    virtual const wchar_t* getFilePath() const { return nullptr; }
    // Replaces the file path (used when a project moves); items without a path throw "not implement.".
    virtual void setFilePath(const wchar_t* path);

    // Downcast that checks the class: another class throws "invalid effect item type.".
    template <typename T>
    T& to() {
        if (T* item = dynamic_cast<T*>(this)) return *item;
        throwInvalidType();
    }
    template <typename T>
    const T& to() const {
        if (const T* item = dynamic_cast<const T*>(this)) return *item;
        throwInvalidType();
    }

    std::uint8_t type;                // the item kind's type code
    std::wstring name;                // shown name and file key
    std::uint8_t notifyOnChange = 0;  // a change in the setting window sends request 1 to the effect
    std::uint8_t notSaved = 0;        // neither written to nor read from files
    std::uint8_t folded = 0;          // kept in files under name + ".hide"

protected:
    // Appends the item to items (the effect's item list) when given.
    EffectItem(std::vector<EffectItem*>* items, std::uint8_t type, std::wstring name);
    // Clones copy type, name and flags and join no list.
    EffectItem(const EffectItem& other) = default;

    // Checks that other is of this item's class (the copy and compare slots use it).
    template <typename T>
    static const T& same(const EffectItem& other) {
        return other.to<T>();
    }

private:
    [[noreturn]] static void throwInvalidType();
};

}  // namespace Effect
