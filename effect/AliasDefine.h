#pragma once
// The menu entry of one alias file: objects ("%Alias%/<name>.object", kind 100) or effects
// ("%Alias%/<name>.effect", kind 101) that the user saved under a name. Its settings section is
// "Effect.<extension>.<name>", so an alias never shares a section with an effect or with an alias of the
// other kind.
//
// The entry reads its file only when a menu asks for the media of the effects in it, and keeps the answer
// after the first successful read; a file that cannot be read (or names an effect the registry does not
// know) answers media 0 silently and is read again at the next question. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "effect/EffectMenuDefine.h"

namespace Effect {

class EffectService;

class AliasDefine : public EffectMenuDefine {
public:
    // fileName: the file's name in %Alias% as the folder listing gave it; empty means name, ".", extension.
    // The listing matches the extension in any case, and on a case-sensitive file system only the listed
    // spelling opens.
    AliasDefine(EffectService& registry, std::wstring name, std::wstring extension, std::uint8_t kind,
                std::uint32_t order, std::wstring fileName = {});

    const wchar_t* getName() const override { return name.c_str(); }
    std::wstring getDisplayName() const override { return name; }
    std::uint8_t getKind() override { return kind; }
    std::uint8_t getMedia() override;
    std::uint8_t getSubMedia() override;
    bool isFilterObjectUsable() override;
    void createObject(std::int32_t layer, std::int32_t frame, bool asFilterObject) override;
    void addToObject(const std::shared_ptr<Edit::Object>& object, EffectBase* at, bool replace) override;

    // "%Alias%/<file name>", expanded.
    std::wstring getFilePath() const;

    std::wstring name;
    std::wstring extension;
    std::uint8_t kind;
    std::uint8_t media = 0;
    std::uint8_t subMedia = 0;
    std::uint8_t filterObjectUsable = 0;

private:
    void readMedia();

    EffectService* registry_;
    std::wstring fileName_;
};

}  // namespace Effect
