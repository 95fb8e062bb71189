#pragma once
// The still-image writers: "PNGファイル出力" and "JPEGファイル出力" save the cursor frame as one file;
// "連番ファイル出力" saves every frame of the range as numbered PNG or JPEG files (prefix + number with as
// many digits as the frame count needs + extension). Frames are encoded through the imaging service; the
// sequence writer encodes several frames at once on worker threads while the next frames render, and
// writes the files in frame order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "system/Config.h"

namespace Plugin {

class PngFileSave : public OutputPlugin {
public:
    PngFileSave();
    ~PngFileSave() override;
    std::shared_ptr<OutputFile> createOutputFile() override;
    void showSetting() override;
    std::wstring getSettingText() const override;
    void loadSetting(const std::string& section) override;

    System::Config::Group settings;
    System::Config::Int transparent{settings, "transparent", 1};

private:
    // After the values: the group is written back before they go (see OutputPlugin).
    std::optional<System::Config::GroupBinding> settingsBinding_;
};

class JpgFileSave : public OutputPlugin {
public:
    JpgFileSave();
    ~JpgFileSave() override;
    std::shared_ptr<OutputFile> createOutputFile() override;
    void showSetting() override;
    std::wstring getSettingText() const override;
    void loadSetting(const std::string& section) override;

    System::Config::Group settings;
    System::Config::Int quality{settings, "quality", 90};

private:
    // After the values: the group is written back before they go (see OutputPlugin).
    std::optional<System::Config::GroupBinding> settingsBinding_;
};

class SequentialFileSave : public OutputPlugin {
public:
    SequentialFileSave();
    ~SequentialFileSave() override;
    std::shared_ptr<OutputFile> createOutputFile() override;
    void showSetting() override;
    std::wstring getSettingText() const override;
    void loadSetting(const std::string& section) override;

    System::Config::Group settings;
    System::Config::Int transparent{settings, "transparent", 1};
    System::Config::Int quality{settings, "quality", 90};

    // The questions of the name preparation (replaceable for runs without a window): the overwrite
    // question (true: overwrite) and the refusal of an extension.
    static std::function<bool(const std::wstring& text)> confirmOverwrite;
    static std::function<void(const std::wstring& text)> refuseExtension;

    // The threads a sequence encodes its frames on, for the machine's cores and the bytes of one frame.
    static std::size_t encodeThreads(unsigned cores, std::size_t frameBytes);

private:
    // After the values: the group is written back before they go (see OutputPlugin).
    std::optional<System::Config::GroupBinding> settingsBinding_;
};

// Saves the cursor frame as one PNG file (transparent: premultiplied BGRA, else opaque BGR).
class PngFileSaveFile : public OutputFile {
public:
    PngFileSaveFile(std::wstring path, const PngFileSave& writer);
    PngFileSaveFile(std::wstring path, const Edit::Scene& scene, OutputService* service, bool transparent);
    bool save() override;
    bool transparent = true;
};

class JpgFileSaveFile : public OutputFile {
public:
    JpgFileSaveFile(std::wstring path, const JpgFileSave& writer);
    JpgFileSaveFile(std::wstring path, const Edit::Scene& scene, OutputService* service, std::int32_t quality);
    bool save() override;
    std::int32_t quality = 90;
};

class SequentialFileSaveFile : public OutputFile {
public:
    SequentialFileSaveFile(std::wstring path, const SequentialFileSave& writer);
    SequentialFileSaveFile(std::wstring path, const Edit::Scene& scene, OutputService* service, bool transparent,
                           std::int32_t quality);
    bool save() override;

    // Builds the names from the path (main thread): false for an unsupported extension (after telling the
    // user) and when the user declines to overwrite an existing file of the sequence.
    bool prepareFileNames();
    std::wstring fileName(std::int32_t i) const;

    bool transparent = true;
    std::int32_t quality = 90;
    std::wstring currentFileName;
    std::wstring prefix;
    std::wstring extension;
    std::int32_t digits = 1;
    std::uint32_t fileKind = 0;  // 1 PNG, 2 JPEG
};

}  // namespace Plugin
