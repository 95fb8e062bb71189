#include "system/Config.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "system/Format.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace System::Config {

IniFile* document = nullptr;

namespace {

int references = 0;
// The bindings on the configuration document, for saveDocumentNow.
std::vector<GroupBinding*>& documentBindings() {
    static std::vector<GroupBinding*> bindings;
    return bindings;
}

void acquireDocument() {
    if (document == nullptr) document = new IniFile();
    ++references;
}

void releaseDocument() noexcept {
    if (--references > 0) return;
    IniFile* last = document;
    document = nullptr;
    // The destructor saves the document when it is flagged and lets no failure escape.
    delete last;
}

}  // namespace

int documentReferences() noexcept { return references; }

DocumentReference::DocumentReference() { acquireDocument(); }

DocumentReference::DocumentReference(const DocumentReference&) { acquireDocument(); }

DocumentReference::~DocumentReference() { releaseDocument(); }

Parameter::Parameter(Group& group, const char* name) : name(name) { group.parameters.push_back(this); }

// ---- kinds ------------------------------------------------------------------------------------------

Int::Int(Group& group, const char* name, std::int32_t defaultValue) : Number<std::int32_t>(group, name, defaultValue) {}

void Int::fromString(std::string_view text) {
    std::int32_t parsed = 0;
    if (IniFile::parseInt(text, parsed))
        set(parsed);
    else
        setDefault();
}

void Int::toString(std::string& text) { text = format("%d", value()); }

Float::Float(Group& group, const char* name, float defaultValue) : Number<float>(group, name, defaultValue) {}

void Float::fromString(std::string_view text) {
    float parsed = 0;
    if (IniFile::parseFloat(text, parsed))
        set(parsed);
    else
        setDefault();
}

void Float::toString(std::string& text) { text = format("%f", static_cast<double>(value())); }

String::String(Group& group, const char* name, std::wstring defaultValue)
    : Parameter(group, name), defaultValue(std::move(defaultValue)), value_(this->defaultValue) {}

void String::fromString(std::string_view text) { value_ = utf8ToWide(text); }

void String::toString(std::string& text) { text = wideToUtf8(value_); }

void String::setDefault() { value_ = defaultValue; }

std::ostream& operator<<(std::ostream& stream, const String& parameter) {
    return stream << wideToUtf8(parameter.value());
}

// ---- groups -----------------------------------------------------------------------------------------

void Group::setName(std::string_view text) {
    ownedName_.assign(text);
    name = ownedName_.c_str();
}

void load(Group& group, IniFile* from) {
    if (group.name == nullptr) return;
    if (from == nullptr || !from->hasSection(group.name)) {
        for (Parameter* parameter : group.parameters) parameter->setDefault();
        return;
    }
    const IniFile::SectionRef section = from->getSection(group.name);
    for (Parameter* parameter : group.parameters) {
        try {
            if (const IniFile::VALUE* value = section.section->find(parameter->name))
                parameter->fromString(value->text.view());
            else
                parameter->setDefault();
        } catch (...) {
            parameter->setDefault();
        }
    }
}

namespace {

constexpr const char* kSavePlace = "System::Config::save";

}  // namespace

void save(Group& group, IniFile& into) {
    if (group.name == nullptr) return;
    // A section name with a line break (a plug-in panel's) stays in the document, so that a panel rebuilt
    // during the run reads its state back; the file writer leaves such a section out.
    IniFile::Section& section = into.findOrAddSection(group.name);
    std::string text;
    for (Parameter* parameter : group.parameters) {
        IniFile::VALUE& value = section.findOrAddValue(parameter->name);
        parameter->toString(text);
        // A line feed would end the line in the file: the rest of the text would read back as lines of
        // their own, even as sections and keys of another group (a folder name may hold one here, unlike
        // on Windows); a CR at its end would be taken for the line end. A CR inside is written as it is.
        if (!IniFile::readsBackAsValue(text)) {
            // The file keeps what it held for the key (empty for a new one).
            Log::warn(kSavePlace, "the value of [%s] %s holds a line break; it is not written.", group.name,
                      parameter->name);
            continue;
        }
        value.text = text;
    }
}

GroupBinding::GroupBinding(Group& group, IniFile* document) : group(&group), document(document) {
    load(group, document);
    if (document != nullptr && document == Config::document) {
        // Keeps the configuration document alive until this group has written back.
        acquireDocument();
        referenced_ = true;
        documentBindings().push_back(this);
    }
}

GroupBinding::~GroupBinding() {
    try {
        if (document != nullptr) save(*group, *document);
    } catch (...) {
        // Shut-down: this group's values are lost, the rest of the document is still saved.
        try {
            Log::error("System::Config::GroupBinding::~GroupBinding", "failed to write back the section %s",
                       group->name ? group->name : "");
        } catch (...) {
        }
    }
    if (!referenced_) return;
    std::vector<GroupBinding*>& bindings = documentBindings();
    bindings.erase(std::remove(bindings.begin(), bindings.end(), this), bindings.end());
    releaseDocument();
}

bool saveDocumentNow() noexcept {
    if (document == nullptr) return false;
    try {
        // In the order the bindings would be released (the newest first), so that for a key two groups
        // share, the file holds what a normal end of the run would write: the older binding's value.
        const std::vector<GroupBinding*>& bindings = documentBindings();
        for (auto binding = bindings.rbegin(); binding != bindings.rend(); ++binding)
            save(*(*binding)->group, *document);
        if (document->saveOnDestroy) IniFile::Save(*document, document->path);
        return true;
    } catch (...) {
        try {
            Log::error("System::Config::saveDocumentNow", L"failed to save ini file : %s", document->path);
        } catch (...) {
        }
        return false;
    }
}

}  // namespace System::Config
