#pragma once
// Single-line text and path items: the string item (type 8, and the script string kinds 100 to 102), the
// file item (type 9) and the folder item (type 23). Their text form is the value itself, unescaped (paths
// hold backslashes). Because that form goes straight into an ini line, a value never holds a line
// break: a CR or LF put in through a script or plug-in becomes a space, with a warning.

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

// The value with every CR and LF replaced by a space; logs a warning under place when it changed one.
std::wstring singleLineValue(std::wstring value, const char* place, const std::wstring& itemName);
// The same for a text kept as the bytes it was read (a name the item's list lacks, perhaps in another code
// page): only CR and LF bytes change, which no multi-byte character holds, so every other byte stays.
std::string singleLineValue(std::string value, const char* place, const std::wstring& itemName);

// Whether the stored text of a source item (mask or media file) names a file rather than a figure or scene
// that is missing now: it holds a point or a path separator, or names a temporary image ("*" and its name).
// A file without an extension still has a folder before it, so its choice survives a save and a load.
bool namesSourceFile(const std::wstring& text);

class EffectItemString : public EffectItem {
public:
    static constexpr std::uint8_t kType = 8;

    // type: 8, or 100 to 102 for the string kinds of script headers.
    EffectItemString(std::vector<EffectItem*>& items, std::wstring name, std::wstring text = {},
                     std::uint8_t type = kType);

    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    ControlKind controlKind() const override { return ControlKind::String; }

    const std::wstring& text() const { return text_; }
    void setText(std::wstring text);

protected:
    EffectItemString(const EffectItemString&) = default;

private:
    std::wstring text_;
};

class EffectItemFile : public EffectItem {
public:
    static constexpr std::uint8_t kType = 9;

    // The default path is stored with a leading path variable (such as %AppInstall%) expanded. filterId
    // names the file dialog filter the control offers.
    EffectItemFile(std::vector<EffectItem*>& items, std::wstring name, std::wstring defaultPath = {},
                   std::uint64_t filterId = 0);

    // Copy and compare use the path only.
    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    // UTF-8 path; a leading path variable is expanded. No existence check.
    void fromString(const std::string& text) override;
    ControlKind controlKind() const override { return ControlKind::File; }
    const wchar_t* getFilePath() const override { return path_.c_str(); }
    void setFilePath(const wchar_t* path) override;

    const std::wstring& path() const { return path_; }
    void setPath(std::wstring path);

    // The text the setting window shows: the file name after the last folder separator; without a path
    // the empty text (translated in the section of the effect of that name), or "未選択". Files keep the
    // path.
    std::wstring getDisplayText(const std::wstring& effectName) const;

    std::uint64_t filterId;
    // A file-dialog filter of the item's own (pairs of NUL-ended texts, an empty text last), offered in
    // place of the one filterId names; a plug-in declares it with its item.
    std::wstring fileFilter;
    std::wstring emptyText;  // what no file means for this row ("現在のシーンの音声"); empty: "未選択"

protected:
    EffectItemFile(const EffectItemFile&) = default;

private:
    std::wstring path_;
};

class EffectItemFolder : public EffectItem {
public:
    static constexpr std::uint8_t kType = 23;

    EffectItemFolder(std::vector<EffectItem*>& items, std::wstring name, std::wstring defaultPath = {});

    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    ControlKind controlKind() const override { return ControlKind::Folder; }

    const std::wstring& path() const { return path_; }
    void setPath(std::wstring path);

    // The text the setting window shows: the name of the folder (a trailing separator still names the
    // folder before it; a root folder shows itself); without a path the empty text (translated in the
    // section of the effect of that name), or "未選択".
    std::wstring getDisplayText(const std::wstring& effectName) const;

    std::wstring emptyText;  // what no folder means for this row; empty: "未選択"

protected:
    EffectItemFolder(const EffectItemFolder&) = default;

private:
    std::wstring path_;
};

}  // namespace Effect
