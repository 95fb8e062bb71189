#pragma once
// Script files: reading a file into its scripts (one script, or the sections of an "@" file), and the field
// reader the header directives are read with. Files of the older kinds are in code page 932 and become
// UTF-8 when read, so everything after sees UTF-8. Main thread (registration and its refresh).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Effect {

class ScriptFileParser {
public:
    struct ScriptSource {
        std::wstring name;
        std::string text;  // UTF-8, exactly as in the file between the section's boundaries
    };

    // Never throws: a file that cannot be read logs "script file load faild.\n%s" and gives what was
    // collected so far (nothing).
    static std::vector<ScriptSource> loadScriptFile(const std::wstring& path, bool convertFromAnsi, bool sectionsOnly);
    // The cut of a text already read (the file's base name without folder and extension).
    static std::vector<ScriptSource> splitScriptText(const std::string& text, const std::wstring& baseName,
                                                     bool sectionsOnly);

    // The header's field reader over one directive line.
    class FieldReader {
    public:
        // Over a whole string, whose terminating NUL ends every reading at the latest; the string must outlive
        // the reader.
        explicit FieldReader(const std::string& line, std::size_t position = 0) : line_(line), position_(position) {}
        FieldReader(std::string&&, std::size_t = 0) = delete;
        // Skips spaces, takes bytes up to a byte below 0x20 or the terminator, trims trailing spaces; moves
        // past the terminator when it stopped the reading.
        std::string token(char terminator);
        // The rest of the line after the first ':' (not trimmed).
        std::string afterColon() const;
        // Positions: after "--<word>" the name of an "@" form starts after the '@', else right after "--".
        // Reads the name up to ':' (skipped if present).
        std::string name(std::size_t wordLength);
        bool atEnd() const { return position_ >= line_.size() || static_cast<unsigned char>(line_[position_]) < 0x20; }
        std::size_t position() const { return position_; }
        void setPosition(std::size_t position) { position_ = position; }

    private:
        std::string_view line_;
        std::size_t position_;
    };

    // The standard conversions of the header: an empty token gives the default; a token that is no
    // number throws.
    static double toDouble(const std::string& token, double fallback);
    static long long toInteger(const std::string& token, long long fallback, int base = 10);
    // A 32-bit decimal field (0 when empty); a number beyond 32 bits throws like text that is no number.
    static std::int32_t toInt32(const std::string& token);
};

}  // namespace Effect
