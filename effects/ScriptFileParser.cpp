#include "effects/ScriptFileParser.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "platform/os/CodePage.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/NumberText.h"
#include "system/TextUtil.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

constexpr const char* kLoadPlace = "Effect::ScriptFileParser::loadScriptFile";

std::wstring baseNameOf(const std::wstring& path) {
    std::size_t slash = path.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

}  // namespace

std::vector<ScriptFileParser::ScriptSource> ScriptFileParser::splitScriptText(const std::string& text,
                                                                              const std::wstring& baseName,
                                                                              bool sectionsOnly) {
    std::vector<ScriptSource> scripts;
    if (!sectionsOnly && (baseName.empty() || baseName.front() != L'@')) {
        scripts.push_back({baseName, text});
        return scripts;
    }
    std::wstring sectionName;
    bool inSection = false;
    std::size_t sectionStart = 0;
    std::size_t position = 0;
    auto close = [&](std::size_t end) {
        if (inSection && !sectionName.empty())
            scripts.push_back({sectionName + baseName, text.substr(sectionStart, end - sectionStart)});
    };
    while (position < text.size()) {
        std::size_t lineEnd = text.find_first_of("\r\n", position);
        std::size_t next = lineEnd;
        if (next != std::string::npos) {
            if (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ++next;
            ++next;
        } else {
            lineEnd = next = text.size();
        }
        if (text[position] == '@') {
            close(position);
            sectionName = System::utf8ToWide(std::string_view(text).substr(position + 1, lineEnd - position - 1));
            System::trimSpaces(sectionName);
            inSection = true;
            sectionStart = next;
        }
        position = next;
    }
    close(text.size());
    return scripts;
}

std::vector<ScriptFileParser::ScriptSource> ScriptFileParser::loadScriptFile(const std::wstring& path,
                                                                             bool convertFromAnsi, bool sectionsOnly) {
    std::string bytes;
    try {
        System::File file(path, System::File::kRead);
        const std::uint64_t size = file.getSize();
        // One read takes at most 32 bits of length: a larger file is refused whole, never cut to the low
        // bits of its size with the rest left as zero bytes.
        if (size > std::numeric_limits<std::uint32_t>::max())
            throw System::Exception::fromMessageFormat(kLoadPlace, "file too large.", L"%s", path);
        bytes.resize(static_cast<std::size_t>(size));
        if (size > 0) file.readBlock(bytes.data(), static_cast<std::uint32_t>(size));
    } catch (const std::exception& e) {
        System::Log::warn(kLoadPlace, "script file load faild.\n%s", e.what());
        return {};
    }
    if (convertFromAnsi) {
        std::wstring wide;
        // The older files come from Japanese systems; text that is no valid Shift-JIS is taken as UTF-8
        // when it is that. Shift-JIS with a damaged byte still converts, that byte alone replaced: left
        // as it is, its double-byte characters would reach the labels and the engine as bytes of no
        // character, and a second byte 0x5C would end up escaping a quote in the script's strings.
        if (Platform::Os::decodeCodePage(bytes, 932, wide) ||
            (!System::isValidUtf8(bytes) && Platform::Os::decodeCodePageReplacing(bytes, 932, wide)))
            bytes = System::wideToUtf8(wide);
    }
    return splitScriptText(bytes, sectionsOnly ? std::wstring() : baseNameOf(path), sectionsOnly);
}

std::string ScriptFileParser::FieldReader::token(char terminator) {
    std::string value;
    if (position_ >= line_.size()) return value;
    const char* next = System::readToken(value, line_.data() + position_, terminator);
    position_ = static_cast<std::size_t>(next - line_.data());
    return value;
}

std::string ScriptFileParser::FieldReader::afterColon() const {
    const std::size_t colon = line_.find(':');
    if (colon == std::string_view::npos) return {};
    std::string_view rest = line_.substr(colon + 1);
    const std::size_t end = rest.find_first_of("\r\n");
    return std::string(rest.substr(0, end));
}

std::string ScriptFileParser::FieldReader::name(std::size_t wordLength) {
    // line_ begins with "--" and the directive word.
    if (2 + wordLength < line_.size() && line_[2 + wordLength] == '@')
        position_ = 3 + wordLength;
    else
        position_ = 2;
    return token(':');
}

// A field that is no number ends the header with the program's own conversion text (the one the log shows
// for every header), not the bare function name some standard libraries give.
double ScriptFileParser::toDouble(const std::string& token, double fallback) {
    if (token.empty()) return fallback;
    try {
        return std::stod(token);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument(System::kInvalidStod);
    } catch (const std::out_of_range&) {
        throw std::out_of_range(System::kStodOutOfRange);
    }
}

long long ScriptFileParser::toInteger(const std::string& token, long long fallback, int base) {
    if (token.empty()) return fallback;
    try {
        return std::stoll(token, nullptr, base);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stoll argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoll argument out of range");
    }
}

std::int32_t ScriptFileParser::toInt32(const std::string& token) {
    if (token.empty()) return 0;
    try {
        return std::stoi(token);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument(System::kInvalidStoi);
    } catch (const std::out_of_range&) {
        throw std::out_of_range(System::kStoiOutOfRange);
    }
}

}  // namespace Effect
