#pragma once
// Edit::IniTextWriter: the line writer of the project, scene and alias files. Lines are collected in
// memory and handed to the open file in large blocks, so that a project of many objects costs a few
// writes instead of one per line. Wide texts go out as UTF-8; a line break inside a wide text (a name,
// a path) would split the line and start a forged key or section when the file is read again, so CR and
// LF inside such a value are written as blanks.
//
//     System::File file(path, System::File::kReplace);
//     Edit::IniTextWriter out(file);
//     out.header("project");
//     out.line("version", 2003800);
//     out.flush();     // hands the rest to the file; failures of the file layer propagate
//     file.commit();
//
// The destructor does not flush: whatever a failed writer had collected is dropped with it.
// One thread at a time, like the file.

#include <cstdint>
#include <string>
#include <string_view>

namespace System {
class File;
}  // namespace System

namespace Effect {
class EffectBase;
}  // namespace Effect

namespace Edit {

class IniTextWriter {
public:
    static constexpr std::size_t kBlock = 1 << 20;

    // Writes into the file; without one (null) the text only collects in text().
    explicit IniTextWriter(System::File* file);
    explicit IniTextWriter(System::File& file) : IniTextWriter(&file) {}

    // "[" name "]" CR LF.
    void header(std::string_view name);
    // key "=" value CR LF, the value as it is (narrow text is UTF-8 already).
    void line(std::string_view key, std::string_view value);
    void line(std::string_view key, const char* value) { line(key, std::string_view(value)); }
    // Plain decimal.
    void line(std::string_view key, std::int64_t value);
    void line(std::string_view key, std::int32_t value) { line(key, static_cast<std::int64_t>(value)); }
    void line(std::string_view key, std::uint32_t value) { line(key, static_cast<std::int64_t>(value)); }
    // "%f": fixed point with six decimals.
    void lineFloat(std::string_view key, double value);
    // The wide text in UTF-8, CR and LF written as blanks.
    void lineText(std::string_view key, std::wstring_view value);
    // The effect's section lines (effect.name first, then its flags and items).
    void effectLines(const Effect::EffectBase& effect);

    // Hands the collected text to the file.
    void flush();
    const std::string& text() const { return buffer_; }

private:
    void end();

    System::File* file_;
    std::string buffer_;
};

}  // namespace Edit
