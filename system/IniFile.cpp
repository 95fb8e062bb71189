#include "system/IniFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/os/FileStream.h"
#include "platform/os/HResult.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/IniStorage.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace System {

using IniStorage::countBytes;
using IniStorage::hashBytes;
using IniStorage::HashIndex;
using IniStorage::keyHash;
using IniStorage::kLinearSearchLimit;
using IniStorage::Pool;

namespace {

bool isCSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Skips C white space and reads an optional sign; returns the position after them.
std::size_t skipBlanksAndSign(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) noexcept { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The longest prefix that strtod would read, in the C locale whatever the process locale is.
template <typename F>
bool parseFloating(std::string_view text, F& out) {
    bool negative = false;
    const std::size_t start = skipBlanksAndSign(text, negative);
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    if (first == last) return false;
    F value{};
    std::from_chars_result r{};
    // strtod reads "0x" followed by hexadecimal digits as a hexadecimal float; "0x" alone reads as 0.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
        (isHexDigit(first[2]) || (first[2] == '.' && last - first > 3 && isHexDigit(first[3])))) {
        r = std::from_chars(first + 2, last, value, std::chars_format::hex);
    } else {
        // from_chars takes no sign of its own; a second sign ("+-1") is no number for strtod either.
        if (*first == '+' || *first == '-') return false;
        r = std::from_chars(first, last, value, std::chars_format::general);
    }
    if (r.ec != std::errc()) return false;
    // A value that only a subnormal can hold is a range error for strtod and strtof as well.
    if (value != F(0) && value < std::numeric_limits<F>::min()) return false;
    out = negative ? -value : value;
    return true;
}

}  // namespace

// ---- storage ----------------------------------------------------------------------------------------

struct IniFile::Node {
    Entry entry;
    Section* section = nullptr;  // null while recycled
    Node* next = nullptr;        // next key of the section, in the order of addition
};

struct IniFile::Storage {
    Pool<Node> nodes;
    Pool<Section> sections;
    HashIndex keys;          // (section, key) -> Node
    HashIndex sectionIndex;  // name -> Section
    std::vector<Section*> order;
    std::uint64_t nextSectionId = 1;

    // Text blocks: loaded files and memory texts, parsed in place, and copies of names added by code.
    std::vector<std::unique_ptr<char[]>> blocks;
    char* spare = nullptr;
    std::size_t spareLeft = 0;

    // A NUL-terminated copy of the bytes that lives as long as the storage.
    std::string_view keep(std::string_view text) {
        const std::size_t need = text.size() + 1;
        if (need > spareLeft) {
            if (need > 1024) {
                blocks.push_back(std::make_unique_for_overwrite<char[]>(need));
                char* p = blocks.back().get();
                std::memcpy(p, text.data(), text.size());
                p[text.size()] = '\0';
                return {p, text.size()};
            }
            blocks.push_back(std::make_unique_for_overwrite<char[]>(16384));
            spare = blocks.back().get();
            spareLeft = 16384;
        }
        char* p = spare;
        std::memcpy(p, text.data(), text.size());
        p[text.size()] = '\0';
        spare += need;
        spareLeft -= need;
        return {p, text.size()};
    }
};

struct IniFile::ParseMode {
    bool fromFile = false;
    bool append = false;
    bool convertAnsi = false;
    const std::wstring* passedPath = nullptr;
    const std::wstring* source = nullptr;  // the file whose content loadMemory parses, when named
    std::uint32_t valueSource = 0;         // VALUE::source of the values read
};

// ---- Text -------------------------------------------------------------------------------------------

IniFile::Text::Text(std::string_view text) { assign(text); }

IniFile::Text::Text(Text&& other) noexcept {
    if (other.owned_) {
        data_ = other.data_;
        size_ = other.size_;
        owned_ = true;
        other.data_ = "";
        other.size_ = 0;
        other.owned_ = false;
    } else {
        // Borrowed bytes belong to a document; the new object may outlive it.
        assign(other.view());
    }
}

IniFile::Text& IniFile::Text::operator=(Text&& other) noexcept {
    if (this == &other) return *this;
    if (other.owned_) {
        release();
        data_ = other.data_;
        size_ = other.size_;
        owned_ = true;
        other.data_ = "";
        other.size_ = 0;
        other.owned_ = false;
        return *this;
    }
    return assign(other.view());
}

IniFile::Text& IniFile::Text::assign(std::string_view text) {
    if (text.empty()) {
        release();
        return *this;
    }
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("ini value too long");
    char* p = new char[text.size() + 1];
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    release();
    data_ = p;
    size_ = static_cast<std::uint32_t>(text.size());
    owned_ = true;
    return *this;
}

void IniFile::Text::borrow(const char* data, std::size_t size) noexcept {
    release();
    if (size > 0) {
        data_ = data;
        size_ = static_cast<std::uint32_t>(size);
    }
}

void IniFile::Text::release() noexcept {
    if (owned_) delete[] data_;
    data_ = "";
    size_ = 0;
    owned_ = false;
}

// ---- VALUE ------------------------------------------------------------------------------------------

namespace {

[[noreturn]] void failConversion(const IniFile::VALUE& value, const char* place, const char* message) {
    throw Exception::fromMessageFormat(place, message, L"%s", value.describe());
}

// The conversions of a value: the type, the reader (false, or an exception, for a bad text), the place
// named in a failure and its two messages: a bad text, and a bad or empty text for the form without a
// default.
struct IntRule {
    using Type = std::int32_t;
    static constexpr const char* place = "System::IniFile::VALUE::toInt";
    static constexpr const char* bad = "ini file parameter invalid format(int).";
    static constexpr const char* badOrEmpty = "ini file parameter invalid format(int) or undefined.";
    static bool read(std::string_view text, Type& out) { return IniFile::parseInt(text, out); }
};

struct FloatRule {
    using Type = float;
    static constexpr const char* place = "System::IniFile::VALUE::toFloat";
    static constexpr const char* bad = "ini file parameter invalid format(float).";
    static constexpr const char* badOrEmpty = "ini file parameter invalid format(float) or undefined.";
    static bool read(std::string_view text, Type& out) { return IniFile::parseFloat(text, out); }
};

struct DoubleRule {
    using Type = double;
    static constexpr const char* place = "System::IniFile::VALUE::toDouble";
    static constexpr const char* bad = "ini file parameter invalid format(double).";
    static constexpr const char* badOrEmpty = "ini file parameter invalid format(double) or undefined.";
    static bool read(std::string_view text, Type& out) { return IniFile::parseDouble(text, out); }
};

struct ColorRule {
    using Type = Color::RGBA;
    static constexpr const char* place = "System::IniFile::VALUE::toRGBA";
    static constexpr const char* bad = "ini file parameter invalid format(RGB).";
    static constexpr const char* badOrEmpty = "ini file parameter invalid format(RGB) or undefined.";
    static bool read(std::string_view text, Type& out) {
        Color::fromHexString(out, text);
        return true;
    }
};

// An empty text gives *defaultValue when there is one and fails as a bad text otherwise.
template <typename Rule>
typename Rule::Type convert(const IniFile::VALUE& value, const typename Rule::Type* defaultValue) {
    if (value.text.empty()) {
        if (defaultValue) return *defaultValue;
        failConversion(value, Rule::place, Rule::badOrEmpty);
    }
    typename Rule::Type result{};
    bool ok = false;
    try {
        ok = Rule::read(value.text.view(), result);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) failConversion(value, Rule::place, defaultValue ? Rule::bad : Rule::badOrEmpty);
    return result;
}

}  // namespace

std::int32_t IniFile::VALUE::toInt() const { return convert<IntRule>(*this, nullptr); }

std::int32_t IniFile::VALUE::toInt(std::int32_t defaultValue) const { return convert<IntRule>(*this, &defaultValue); }

float IniFile::VALUE::toFloat() const { return convert<FloatRule>(*this, nullptr); }

float IniFile::VALUE::toFloat(float defaultValue) const { return convert<FloatRule>(*this, &defaultValue); }

double IniFile::VALUE::toDouble() const { return convert<DoubleRule>(*this, nullptr); }

std::wstring IniFile::VALUE::toString() const {
    if (text.empty())
        failConversion(*this, "System::IniFile::VALUE::toString",
                       "ini file parameter invalid format(UTF8) or undefined.");
    return utf8ToWide(text.view());
}

std::wstring IniFile::VALUE::toString(const std::wstring& defaultValue) const {
    if (text.empty()) return defaultValue;
    try {
        return utf8ToWide(text.view());
    } catch (const std::exception&) {
        failConversion(*this, "System::IniFile::VALUE::toString", "ini file parameter invalid format(UTF8).");
    }
}

Color::RGBA IniFile::VALUE::toRGBA() const { return convert<ColorRule>(*this, nullptr); }

Color::RGBA IniFile::VALUE::toRGBA(const Color::RGBA& defaultValue) const {
    return convert<ColorRule>(*this, &defaultValue);
}

void IniFile::VALUE::toRGBA(float (&rgba)[4]) const {
    const Color::RGBA c = toRGBA();
    rgba[0] = c.red;
    rgba[1] = c.green;
    rgba[2] = c.blue;
    rgba[3] = c.alpha;
}

void IniFile::VALUE::toRGBA(float (&rgba)[4], const float (&defaultValue)[4]) const {
    const Color::RGBA c = toRGBA(Color::RGBA{defaultValue[0], defaultValue[1], defaultValue[2], defaultValue[3]});
    rgba[0] = c.red;
    rgba[1] = c.green;
    rgba[2] = c.blue;
    rgba[3] = c.alpha;
}

std::vector<IniFile::VALUE> IniFile::VALUE::split(std::string_view separators) const {
    // Parts of a part still point at the stored value, so that they are located by section and key too.
    const VALUE* root = parent ? parent : this;
    std::vector<VALUE> parts;
    const std::string_view all = text.view();
    std::size_t start = 0;
    const auto push = [&](std::size_t stop) {
        VALUE& part = parts.emplace_back();
        part.text.assign(all.substr(start, stop - start));
        part.document = document;
        part.parent = root;
        part.line = line;
        part.source = source;
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (separators.find(all[i]) != std::string_view::npos) {
            push(i);
            start = i + 1;
        }
    }
    push(all.size());
    return parts;
}

std::wstring IniFile::VALUE::describe(std::uint32_t lineOverride) const {
    try {
        if (document == nullptr) return {};
        std::wstring out;
        const std::wstring* own = document->sourcePath(source);
        const std::wstring& file = own ? *own : document->path;
        if (!file.empty()) {
            out = L"file=";
            out += file;
            const std::uint32_t shown = lineOverride != 0 ? lineOverride : line;
            if (shown != 0) out += format(L"(line %d)", shown);
        }
        const Node* node = document->nodeOf(this);
        if (node == nullptr && parent != nullptr) node = document->nodeOf(parent);
        if (node != nullptr) {
            out += L" section=";
            out += utf8ToWide(node->section->name());
            out += L" key=";
            out += utf8ToWide(node->entry.key);
        }
        return out;
    } catch (...) {
        return {};
    }
}

// ---- parsing rules ----------------------------------------------------------------------------------

bool IniFile::parseInt(std::string_view text, std::int32_t& out) {
    bool negative = false;
    std::size_t i = skipBlanksAndSign(text, negative);
    if (i >= text.size() || !isDigit(text[i])) return false;
    std::int64_t magnitude = 0;
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    bool overflow = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (!overflow) {
            magnitude = magnitude * 10 + (text[i] - '0');
            if (magnitude > limit) overflow = true;
        }
    }
    if (overflow || (!negative && magnitude == limit)) return false;
    out = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool IniFile::parseFloat(std::string_view text, float& out) { return parseFloating(text, out); }

bool IniFile::parseDouble(std::string_view text, double& out) { return parseFloating(text, out); }

// ---- Section ----------------------------------------------------------------------------------------

IniFile::Entry& IniFile::Section::iterator::operator*() const { return static_cast<Node*>(node_)->entry; }

IniFile::Section::iterator& IniFile::Section::iterator::operator++() {
    node_ = static_cast<Node*>(node_)->next;
    return *this;
}

IniFile::Section::iterator IniFile::Section::begin() const noexcept { return iterator(head_); }

IniFile::VALUE* IniFile::Section::find(std::string_view key) const {
    if (owner_ == nullptr) return nullptr;
    Node* node = owner_->findNode(*this, key);
    return node ? &node->entry.value : nullptr;
}

IniFile::VALUE& IniFile::Section::findOrAddValue(std::string_view key) {
    if (owner_ == nullptr)
        throw std::logic_error("System::IniFile::Section::findOrAddValue on the shared empty section");
    if (Node* node = owner_->findNode(*this, key)) return node->entry.value;
    return owner_->addNode(*this, key, true)->entry.value;
}

// ---- SectionRef -------------------------------------------------------------------------------------

const IniFile::VALUE& IniFile::SectionRef::findValue(std::string_view key) const {
    const VALUE* value = section->find(key);
    return value ? *value : emptyValue();
}

const IniFile::VALUE& IniFile::SectionRef::getValue(std::string_view key) const {
    if (const VALUE* value = section->find(key)) return *value;
    throw Exception::fromMessageFormat("System::IniFile::SectionRef::getValue", "ini file parameter undefined.", L"%s",
                                       describeKey(key));
}

std::wstring IniFile::SectionRef::describeKey(std::string_view key) const {
    std::wstring out = L" section=";
    out += utf8ToWide(name);
    out += L" key=";
    out += utf8ToWide(key);
    return out;
}

// ---- IniFile ----------------------------------------------------------------------------------------

IniFile::IniFile() : storage_(std::make_unique<Storage>()) {}

IniFile::~IniFile() {
    if (!saveOnDestroy) return;
    // The configuration document is written here, at the very end of the run: nothing may escape.
    try {
        Save(*this, path);
    } catch (const std::exception&) {
        try {
            Log::error("System::IniFile::~IniFile", L"failed to save ini file : %s", path);
        } catch (...) {
        }
    } catch (...) {
        try {
            Log::error("System::IniFile::~IniFile", L"failed to save ini file : %s", path);
        } catch (...) {
        }
    }
}

const IniFile::VALUE& IniFile::emptyValue() noexcept {
    static const VALUE empty;
    return empty;
}

IniFile::Section& IniFile::emptySection() noexcept {
    static Section empty;
    return empty;
}

void IniFile::clear() {
    storage_ = std::make_unique<Storage>();
    sectionCount_ = 0;
}

IniFile::Section* IniFile::findSection(std::string_view name) const {
    return static_cast<Section*>(storage_->sectionIndex.find(
        hashBytes(name), [&](void* item) { return static_cast<Section*>(item)->name_ == name; }));
}

IniFile::Node* IniFile::findNode(const Section& section, std::string_view key) const {
    if (!section.indexed_) {
        // Small sections are searched in place: their entries lie together in memory, while a hash probe
        // would touch a random cache line of the whole document's index.
        for (Node* node = static_cast<Node*>(section.head_); node != nullptr; node = node->next)
            if (node->entry.key == key) return node;
        return nullptr;
    }
    return static_cast<Node*>(storage_->keys.find(keyHash(section.id_, key), [&](void* item) {
        const Node* node = static_cast<Node*>(item);
        return node->section == &section && node->entry.key == key;
    }));
}

IniFile::Node* IniFile::addNode(Section& section, std::string_view key, bool copyKey) {
    Storage& s = *storage_;
    if (copyKey) key = key.empty() ? std::string_view() : s.keep(key);
    Node* node = s.nodes.take([](void* memory) { return new (memory) Node(); });
    node->entry.key = key;
    node->section = &section;
    node->next = nullptr;
    if (section.indexed_) {
        s.keys.insert(keyHash(section.id_, key), node);
    } else if (section.count_ + 1 > kLinearSearchLimit) {
        for (Node* old = static_cast<Node*>(section.head_); old != nullptr; old = old->next)
            s.keys.insert(keyHash(section.id_, old->entry.key), old);
        s.keys.insert(keyHash(section.id_, key), node);
        section.indexed_ = true;
    }
    if (section.tail_ != nullptr)
        static_cast<Node*>(section.tail_)->next = node;
    else
        section.head_ = node;
    section.tail_ = node;
    ++section.count_;
    return node;
}

const IniFile::Node* IniFile::nodeOf(const VALUE* value) const {
    const Node* node = storage_->nodes.owner(value, [](Node* n) { return &n->entry.value; });
    return node != nullptr && node->section != nullptr ? node : nullptr;
}

IniFile::Section& IniFile::findOrAddSection(std::string_view name) {
    if (Section* section = findSection(name)) return *section;
    return *addSection(name.empty() ? std::string_view() : storage_->keep(name));
}

IniFile::Section* IniFile::addSection(std::string_view storedName) {
    Storage& s = *storage_;
    Section* section = s.sections.take([](void* memory) { return new (memory) Section(); });
    section->owner_ = this;
    section->name_ = storedName;
    section->head_ = section->tail_ = nullptr;
    section->count_ = 0;
    section->indexed_ = false;
    section->id_ = s.nextSectionId++;
    s.sectionIndex.insert(hashBytes(storedName), section);
    s.order.push_back(section);
    ++sectionCount_;
    return section;
}

IniFile::SectionRef IniFile::getSection(std::string_view name) {
    if (Section* section = findSection(name)) return {section->name_, section};
    return {std::string_view(), &emptySection()};
}

IniFile::SectionRef IniFile::getIndexedSection(std::string_view name, std::int32_t index) {
    return getSection(formatLimited(63, "%s.%d", name, index));
}

bool IniFile::hasSection(std::string_view name) const { return findSection(name) != nullptr; }

void IniFile::eraseSection(std::string_view name) {
    Section* section = findSection(name);
    if (section == nullptr) return;
    Storage& s = *storage_;
    for (Node* node = static_cast<Node*>(section->head_); node != nullptr;) {
        Node* next = node->next;
        if (section->indexed_) s.keys.erase(keyHash(section->id_, node->entry.key), node);
        node->entry.value = VALUE();
        node->entry.key = {};
        node->section = nullptr;
        node->next = nullptr;
        s.nodes.recycle(node);
        node = next;
    }
    s.sectionIndex.erase(hashBytes(section->name_), section);
    s.order.erase(std::find(s.order.begin(), s.order.end(), section));
    section->owner_ = nullptr;
    section->name_ = {};
    section->head_ = section->tail_ = nullptr;
    section->count_ = 0;
    section->indexed_ = false;
    s.sections.recycle(section);
    --sectionCount_;
}

IniFile::VALUE& IniFile::findOrAddValue(std::string_view sectionName, std::string_view key) {
    Section& section = findOrAddSection(sectionName);
    if (Node* node = findNode(section, key)) return node->entry.value;
    Node* node = addNode(section, key, true);
    node->entry.value.document = this;
    return node->entry.value;
}

std::vector<IniFile::Section*> IniFile::sections() const { return storage_->order; }

std::uint32_t IniFile::sourceOf(const std::wstring& expandedPath) {
    const auto found = std::find(appendedFiles_.begin(), appendedFiles_.end(), expandedPath);
    if (found == appendedFiles_.end()) {
        appendedFiles_.push_back(expandedPath);
        return static_cast<std::uint32_t>(appendedFiles_.size());
    }
    return static_cast<std::uint32_t>(found - appendedFiles_.begin()) + 1;
}

const std::wstring* IniFile::sourcePath(std::uint32_t source) const noexcept {
    if (source == 0 || source > appendedFiles_.size()) return nullptr;
    return &appendedFiles_[source - 1];
}

// ---- loading ----------------------------------------------------------------------------------------

// Parses [begin, end) in place: keys, values and names stay in the buffer (a NUL is written after each),
// which the storage already owns. *end must be writable.
void IniFile::parse(char* begin, char* end, const ParseMode& mode) {
    Storage& s = *storage_;
    // A file's content parsed from memory is reported as the file reader reports it.
    const std::wstring* file = mode.fromFile ? mode.passedPath : mode.source;
    const char* place = file ? "System::IniFile::loadFile" : "System::IniFile::loadMemory";
    // One entry per line at most: reserve once instead of growing while parsing.
    std::size_t lines = 0;
    std::size_t brackets = 0;
    countBytes(begin, end, '\n', '[', lines, brackets);
    lines += 1;
    brackets = std::min(lines, brackets);
    s.nodes.reserve(lines);
    s.sections.reserve(brackets);
    s.sectionIndex.reserve(s.sectionIndex.size() + brackets);

    Section* current = nullptr;
    std::uint32_t lineNumber = 0;
    for (char* p = begin; p < end;) {
        ++lineNumber;
        char* line = p;
        char* stop = static_cast<char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        p = stop ? stop + 1 : end;
        if (stop == nullptr) stop = end;
        while (stop > line && (stop[-1] == '\r' || stop[-1] == '\n')) --stop;
        if (stop == line || *line == ';') continue;

        if (mode.convertAnsi) {
            const std::string_view bytes(line, static_cast<std::size_t>(stop - line));
            if (bytes.find('\0') != std::string_view::npos || !isValidUtf8(bytes)) {
                const std::string_view converted = s.keep(wideToUtf8(ansiToWide(bytes)));
                line = const_cast<char*>(converted.data());
                stop = line + converted.size();
                if (stop == line) continue;
            }
        }

        const std::size_t length = static_cast<std::size_t>(stop - line);
        if (line[0] == '[' && stop[-1] == ']' && length >= 2) {
            const std::string_view name(line + 1, length - 2);
            if (Section* found = findSection(name)) {
                current = found;
                if (!mode.append) ++found->repeats_;
            } else {
                stop[-1] = '\0';
                current = addSection(name);
            }
            continue;
        }

        char* equals = static_cast<char*>(std::memchr(line, '=', length));
        if (equals == nullptr || current == nullptr || current->name_.empty()) {
            if (file)
                Log::warn(place, L"ini file line illegal format. file=%s(line %d)", *file, lineNumber);
            else
                Log::warn(place, L"illegal format. line=%d", lineNumber);
            continue;
        }
        const std::string_view key(line, static_cast<std::size_t>(equals - line));
        if (Node* kept = findNode(*current, key)) {
            if (mode.source)
                Log::warn(place, L"ini file parameter duplicate key? file=%s(line %d) section=%s key=%s", *mode.source,
                          lineNumber, utf8ToWide(current->name_), utf8ToWide(key));
            else if (!mode.fromFile)
                Log::warn(place, L"parameter duplicate key? line=%d", lineNumber);
            else if (!mode.append)
                Log::warn(place, L"ini file parameter duplicate key? %s", kept->entry.value.describe(lineNumber));
            continue;
        }
        *equals = '\0';
        *stop = '\0';
        Node* node = addNode(*current, key, false);
        VALUE& value = node->entry.value;
        value.text.borrow(equals + 1, static_cast<std::size_t>(stop - equals - 1));
        value.document = this;
        value.line = lineNumber;
        value.source = mode.valueSource;
    }
}

void IniFile::loadMemory(const char* text) { loadMemory(std::string_view(text ? text : "")); }

void IniFile::loadMemory(std::string_view text, const std::wstring& source) {
    auto block = std::make_unique_for_overwrite<char[]>(text.size() + 1);
    std::memcpy(block.get(), text.data(), text.size());
    block[text.size()] = '\0';
    ParseMode mode;
    if (!source.empty()) mode.source = &source;
    // Names and values point into the block: the document owns it before the first of them is stored, so
    // that a failure during the parse leaves no entry pointing at freed text.
    char* begin = storage_->blocks.emplace_back(std::move(block)).get();
    parse(begin, begin + text.size(), mode);
}

void IniFile::loadFile(const std::wstring& passedPath, bool append, bool convertAnsi) {
    if (!append) {
        path = passedPath;
        FileName::expand(path);
        clear();
    }
    std::wstring expanded = passedPath;
    FileName::expand(expanded);

    // A missing or unreadable file is no error here and leaves no log line: a document without its file
    // is the normal first start. The stream is opened below the file layer, which would log the failure.
    if (File::isDirectory(expanded)) return;
    std::wstring native = expanded;
    FileName::normalizeSeparators(native);
    Platform::Os::FileStream stream;
    if (stream.open(wideToUtf8(native), Platform::Os::FileStream::Mode::Read) != Platform::Os::ERROR_SUCCESS) return;
    std::uint64_t fileSize = 0;
    if (stream.size(fileSize) != Platform::Os::ERROR_SUCCESS || fileSize >= std::numeric_limits<std::size_t>::max())
        return;
    std::size_t size = static_cast<std::size_t>(fileSize);
    std::unique_ptr<char[]> block;
    try {
        // One spare byte: the parser ends the last line with a NUL.
        block = std::make_unique_for_overwrite<char[]>(size + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (std::size_t total = 0; total < size;) {
        std::size_t done = 0;
        if (stream.read(block.get() + total, size - total, done) != Platform::Os::ERROR_SUCCESS) return;
        total += done;
        // A file that became shorter while it was read is taken as far as it goes.
        if (done == 0) size = total;
    }
    stream.discard();
    block[size] = '\0';

    ParseMode mode;
    mode.fromFile = true;
    mode.append = append;
    mode.convertAnsi = convertAnsi;
    mode.passedPath = &passedPath;
    // A value that a second file supplies is reported in that file, not in the one the document belongs to.
    if (append && expanded != path) mode.valueSource = sourceOf(expanded);
    char* begin = storage_->blocks.emplace_back(std::move(block)).get();
    parse(begin, begin + size, mode);
    Log::verbose("System::IniFile::loadFile", L"load ini file : %s (section=%d)", expanded, sectionCount_);
}

// ---- saving -----------------------------------------------------------------------------------------

void IniFile::writeValue(File& file, std::string_view key, std::wstring_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 3);
    line += key;
    line += '=';
    line += wideToUtf8(value);
    line += "\r\n";
    file.write(line);
}

bool IniFile::readsBackAsName(std::string_view text) noexcept { return text.find('\n') == std::string_view::npos; }

bool IniFile::readsBackAsValue(std::string_view text) noexcept {
    return readsBackAsName(text) && (text.empty() || text.back() != '\r');
}

bool IniFile::readsBackAsLine(std::string_view key, std::string_view value) noexcept {
    if (!readsBackAsName(key) || !readsBackAsValue(value)) return false;
    if (!key.empty() && key.front() == ';') return false;
    const char first = key.empty() ? '=' : key.front();
    const char last = value.empty() ? '=' : value.back();
    return !(first == '[' && last == ']');
}

IniFile::Save::Save(const IniFile& document, const std::wstring& path) {
    Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path);
    std::wstring target = path;
    FileName::expand(target);

    // The replacing mode writes a temporary file beside the target and renames it over the target on
    // commit, so a failure on the way leaves the previous file whole.
    File file(target, File::kReplace);
    // Written in large pieces; a 20 MB document does not need a second copy of itself in memory.
    constexpr std::size_t kChunk = 1 << 20;
    std::string buffer;
    buffer.reserve(kChunk + 4096);
    const auto flush = [&] {
        if (buffer.empty()) return;
        file.write(buffer);
        buffer.clear();
    };
    const auto put = [&](std::string_view bytes) {
        if (buffer.size() + bytes.size() > kChunk) flush();
        if (bytes.size() > kChunk) {
            file.write(bytes);
            return;
        }
        buffer.append(bytes);
    };
    for (const Section* section : document.storage_->order) {
        // A section named at run time from a plug-in's text may hold a line feed: its header would be
        // split over two lines and its keys read as the section's before it. It stays in the document
        // (for the rest of the run) but not in the file. A CR inside a line is text and is written.
        const std::string_view name = section->name();
        if (!readsBackAsName(name)) {
            Log::warn("System::IniFile::Save::Save", "section not saved (its name holds a line break): %s",
                      std::string(name));
            continue;
        }
        put("[");
        put(section->name());
        put("]\r\n");
        for (const Entry& entry : *section) {
            // A key or text set at run time from a name (a language file's, a plug-in's) may hold a line feed
            // too: written, its rest would be read as lines of their own, a section header among them. A
            // text ending in CR would lose it to the line end. The entry is left out of the file the same way.
            // A key that starts with ";" would read back as a comment, and a line that starts with "[" and
            // ends with "]" as a section header that takes the keys after it: such a key is left out too.
            if (!readsBackAsLine(entry.key, entry.value.text.view())) {
                Log::warn("System::IniFile::Save::Save",
                          "key not saved (its line would not read back as this key and text): [%s] %s",
                          std::string(name), std::string(entry.key));
                continue;
            }
            put(entry.key);
            put("=");
            put(entry.value.text.view());
            put("\r\n");
        }
    }
    flush();
    file.commit();
}

bool IniFile::isPlainValue(std::wstring_view text) noexcept {
    return std::none_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
}

}  // namespace System
