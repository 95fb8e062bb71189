#pragma once
// Ini documents: the one reader and writer of the program's ini-style text (settings files, language
// files, histories, shortcut keys, projects, scenes, aliases).
//
// A document is a set of named sections, each a set of key/value pairs. Values stay the UTF-8 bytes that
// were read and are converted (number, colour, wide text) only when asked; every value remembers the
// document, file and line it came from so that a failed conversion names exactly where the bad text is.
//
//     System::IniFile ini;
//     ini.loadFile(L"%AppData%/style.conf", false, false);
//     ini.loadFile(L"%AppInstall%/style.conf", true, false);   // supplies only the missing keys
//     int height = ini.findOrAddValue("Layout", "FooterHeight").toInt(24);
//
// Text: ";" starts a comment only as the first byte of a line; nothing is trimmed; LF or CR LF is read and
// CR LF is written. The first value of a key wins. Sections and keys keep no promised order (they are
// written in the order in which they were first added, which nobody may rely on).
//
// Storage: the text of a loaded file stays in one block owned by the document, and keys and values point
// into it; entries come from pooled blocks, small sections are searched in place and large ones through
// one hash index of the document, so loading costs no heap allocation per line. Entries never move:
// references to values and sections stay valid until their section is erased or the document is cleared
// (also by a replace-mode load) or destroyed.
//
// Thread-compatible: a document has no lock; findOrAddValue inserts, so one thread at a time.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system/Color.h"

namespace System {

class File;

class IniFile {
public:
    class Text;
    struct VALUE;
    struct Entry;
    class Section;
    struct SectionRef;
    class Save;

    // The bytes of one value, always followed by a NUL. Text stored by a load points into the document's
    // storage; text assigned by code, and every copy, owns its bytes, so a copy may outlive its document.
    class Text {
    public:
        Text() noexcept = default;
        Text(std::string_view text);
        Text(const char* text) : Text(std::string_view(text ? text : "")) {}
        Text(const std::string& text) : Text(std::string_view(text)) {}
        Text(const Text& other) : Text(other.view()) {}
        Text(Text&& other) noexcept;
        ~Text() { release(); }

        Text& operator=(const Text& other) { return assign(other.view()); }
        Text& operator=(Text&& other) noexcept;
        Text& operator=(std::string_view text) { return assign(text); }
        Text& operator=(const char* text) { return assign(text ? text : ""); }
        Text& operator=(const std::string& text) { return assign(text); }
        Text& assign(std::string_view text);

        const char* data() const noexcept { return data_; }
        const char* c_str() const noexcept { return data_; }
        std::size_t size() const noexcept { return size_; }
        std::size_t length() const noexcept { return size_; }
        bool empty() const noexcept { return size_ == 0; }
        const char* begin() const noexcept { return data_; }
        const char* end() const noexcept { return data_ + size_; }
        char operator[](std::size_t i) const noexcept { return data_[i]; }
        std::string_view view() const noexcept { return {data_, size_}; }
        std::string str() const { return std::string(data_, size_); }
        operator std::string_view() const noexcept { return view(); }
        operator std::string() const { return str(); }

        friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }
        friend bool operator==(const Text& a, std::string_view b) noexcept { return a.view() == b; }
        friend bool operator==(const Text& a, const char* b) noexcept { return a.view() == std::string_view(b); }

    private:
        friend class IniFile;
        // Points at bytes owned by the document (followed by a NUL there) without copying them.
        void borrow(const char* data, std::size_t size) noexcept;
        void release() noexcept;

        const char* data_ = "";
        std::uint32_t size_ = 0;
        bool owned_ = false;
    };

    // One value with its locating data.
    struct VALUE {
        Text text;                          // the bytes as read, without the line end
        const IniFile* document = nullptr;  // the document that holds it (or held its source); null for none
        const VALUE* parent = nullptr;      // the value it was split from; null for a stored value
        std::uint32_t line = 0;             // 1-based line of the text it was read from; 0 when made in memory
        // The file it was read from: 0 for the document's path, n for the n-th other file that an
        // append-mode load read into the document (the installation's copy under the user's).
        std::uint32_t source = 0;

        // Conversions. The form without a default fails on an empty text as on a bad one; the form with a
        // default returns it for an empty text. Failures name the value's place (describe) as the note.
        std::int32_t toInt() const;
        std::int32_t toInt(std::int32_t defaultValue) const;
        float toFloat() const;
        float toFloat(float defaultValue) const;
        double toDouble() const;
        std::wstring toString() const;
        std::wstring toString(const std::wstring& defaultValue) const;
        Color::RGBA toRGBA() const;
        Color::RGBA toRGBA(const Color::RGBA& defaultValue) const;
        // Out-parameter forms of the colour conversions (four floats r, g, b, a).
        void toRGBA(float (&rgba)[4]) const;
        void toRGBA(float (&rgba)[4], const float (&defaultValue)[4]) const;

        // The text cut at every byte that is one of the separators; empty parts stay (an empty text gives
        // one empty part). Every part keeps document and line and points to the stored value as parent.
        std::vector<VALUE> split(std::string_view separators) const;

        // "file=<path>(line n) section=<name> key=<key>" as far as known; empty when nothing is known.
        // The path is that of the file the value was read from. lineOverride, when not 0, replaces the
        // line number.
        std::wstring describe(std::uint32_t lineOverride = 0) const;
    };

    // One key with its value, as a section yields them.
    struct Entry {
        std::string_view key;
        VALUE value;
    };

    // The keys of one section, in the order in which they were added.
    class Section {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Entry;
            using difference_type = std::ptrdiff_t;
            using pointer = Entry*;
            using reference = Entry&;
            iterator() = default;
            reference operator*() const;
            pointer operator->() const { return &**this; }
            iterator& operator++();
            iterator operator++(int) {
                iterator old = *this;
                ++*this;
                return old;
            }
            friend bool operator==(const iterator&, const iterator&) = default;

        private:
            friend class Section;
            explicit iterator(void* node) : node_(node) {}
            void* node_ = nullptr;
        };

        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;

        std::string_view name() const noexcept { return name_; }
        std::size_t size() const noexcept { return count_; }
        bool empty() const noexcept { return count_ == 0; }
        // How often its header came again in the text of a load (append-mode loads not counted): the
        // keys after such a header merge into the first, and only keys it lacked are kept.
        std::uint32_t repeats() const noexcept { return repeats_; }
        iterator begin() const noexcept;
        iterator end() const noexcept { return iterator(); }

        // The value of the key, or null.
        VALUE* find(std::string_view key) const;
        // The value of the key, created with empty text, no document and line 0 when missing.
        VALUE& findOrAddValue(std::string_view key);

    private:
        friend class IniFile;
        Section() = default;

        IniFile* owner_ = nullptr;  // null for the shared empty section
        std::string_view name_;
        void* head_ = nullptr;
        void* tail_ = nullptr;
        std::uint32_t count_ = 0;
        std::uint32_t repeats_ = 0;
        bool indexed_ = false;  // its keys are in the document's hash index (large sections only)
        std::uint64_t id_ = 0;  // mixes the section into the key hashes
    };

    // The result of a section lookup. A missing section gives the shared empty section (empty name, no
    // keys); treat it as absent and never write into it.
    struct SectionRef {
        std::string_view name;
        Section* section = &IniFile::emptySection();

        // The value, or the shared empty value (compare with IniFile::emptyValue() to test absence).
        const VALUE& findValue(std::string_view key) const;
        // The value; a missing key raises "ini file parameter undefined.".
        const VALUE& getValue(std::string_view key) const;
        // " section=<name> key=<key>", both decoded from UTF-8.
        std::wstring describeKey(std::string_view key) const;

        bool contains(std::string_view key) const { return section->find(key) != nullptr; }
        std::size_t size() const noexcept { return section->size(); }
        bool empty() const noexcept { return section->empty(); }
        Section::iterator begin() const noexcept { return section->begin(); }
        Section::iterator end() const noexcept { return section->end(); }
    };

    // A writer whose construction writes the document to the path: "[name]" and "key=text" lines with
    // CR LF, nothing else. The new text goes to a temporary file beside the target that then replaces it,
    // so a failed save leaves the previous file as it was. A section, key or text that would not read back
    // as itself (readsBackAsName, readsBackAsLine) is left out (WARN). Failures propagate.
    class Save {
    public:
        Save(const IniFile& document, const std::wstring& path);
    };

    IniFile();
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Reads a file. append false: path = the expanded path and the document is cleared first; append true:
    // path and sections stay and duplicate keys are dropped silently. convertAnsi converts every line from
    // the system's ANSI code page. A missing or unreadable file loads as nothing, silently (no log line).
    // Values of an appended file other than path are located in that file.
    void loadFile(const std::wstring& path, bool append = false, bool convertAnsi = false);
    // Parses text held in memory (up to its first NUL; the view form takes all its bytes) into the document
    // without clearing it or touching path. Bad lines and duplicate keys are logged by line number; when
    // the text is a file's content read by the caller, source names that file and they are logged as
    // loadFile logs them, with the file, the line and the section and key.
    void loadMemory(const char* text);
    void loadMemory(std::string_view text, const std::wstring& source = {});
    // Removes every section.
    void clear();

    // Writes one line key "=" value CR LF, the value in UTF-8.
    static void writeValue(File& file, std::string_view key, std::wstring_view value);

    // Whether text written as a value stays on its one line: no control character (a line break would
    // start a line of its own).
    static bool isPlainValue(std::wstring_view text) noexcept;
    // Whether bytes the writer puts into a line keep their line ends: a section name or key must hold no
    // LF (a line ends there), a value no LF and no CR at its end (the reader takes CRs at the end of a line
    // for its line end). A CR inside a line is text: what a load read, a save writes again.
    static bool readsBackAsName(std::string_view text) noexcept;
    static bool readsBackAsValue(std::string_view text) noexcept;
    // Whether the line key "=" value reads back as that value line: not as a comment (a key that starts
    // with ";") nor as a section line (a line that starts with "[" and ends with "]"), and each part keeps
    // its line ends.
    static bool readsBackAsLine(std::string_view key, std::string_view value) noexcept;

    SectionRef getSection(std::string_view name);
    // The section "name.index" ("%s.%d", cut to 63 bytes), as getSection.
    SectionRef getIndexedSection(std::string_view name, std::int32_t index);
    Section& findOrAddSection(std::string_view name);
    void eraseSection(std::string_view name);
    bool hasSection(std::string_view name) const;
    std::size_t sectionCount() const noexcept { return sectionCount_; }

    // The value of (section, key), creating the section and an empty value (document = this, line 0).
    VALUE& findOrAddValue(std::string_view section, std::string_view key);

    // The sections in the order in which they were added.
    std::vector<Section*> sections() const;

    // The shared empty value that lookups of missing keys return.
    static const VALUE& emptyValue() noexcept;

    // Parsing rules shared with the configuration parameters. Each takes the longest valid prefix after
    // leading white space, as strtol (base 10), strtof and strtod do in the C locale; false when there is no
    // number or it is out of range.
    static bool parseInt(std::string_view text, std::int32_t& out);
    static bool parseFloat(std::string_view text, float& out);
    static bool parseDouble(std::string_view text, double& out);

    // The file path remembered by the last replace-mode load, expanded. Empty for a new document.
    std::wstring path;
    // When set, the destructor saves the document to path (a failure there is logged, never thrown).
    bool saveOnDestroy = false;

private:
    struct Node;
    struct Storage;
    struct ParseMode;

    void parse(char* begin, char* end, const ParseMode& mode);
    Section* findSection(std::string_view name) const;
    // Adds a section whose name bytes already live in the storage.
    Section* addSection(std::string_view storedName);
    Node* findNode(const Section& section, std::string_view key) const;
    Node* addNode(Section& section, std::string_view key, bool copyKey);
    const Node* nodeOf(const VALUE* value) const;

    static Section& emptySection() noexcept;

    // The number that values read from this appended file carry as their source (see VALUE::source).
    std::uint32_t sourceOf(const std::wstring& expandedPath);
    // The path of a value's source, or null when it has none of its own.
    const std::wstring* sourcePath(std::uint32_t source) const noexcept;

    std::unique_ptr<Storage> storage_;
    // Kept over clear(): a copy of a value may outlive the load that read it.
    std::vector<std::wstring> appendedFiles_;
    std::size_t sectionCount_ = 0;
};

}  // namespace System
