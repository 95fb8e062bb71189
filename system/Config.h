#pragma once
// Configuration parameters: typed settings of a service or panel, each owning its value, bound to the keys
// of one section of the configuration document (mobrix2.ini).
//
// An owner declares, in this order, the group, its parameters (key and default) and the binding:
//
//     System::Config::Group config{"Translate"};
//     System::Config::String language{config, "Language", L""};
//     System::Config::GroupBinding binding{config};   // loads now, writes back when destroyed
//
// and reads a parameter as its value (`language.value()`, or an Int where an int is expected); `set` or an
// assignment changes it. Members are destroyed in reverse order, so the binding writes the values back
// while the parameters still exist. Nothing is written while the program runs; the document is saved to
// disk once, when its last reference goes (the settings service, released last). Sections and keys that
// no group knows stay in the document and are saved unchanged.
//
// Main thread only: groups load and write back in constructors and destructors of services and panels;
// neither the document nor its reference count is locked. The values follow the rule of their kind.

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace System {
class IniFile;
}

namespace System::Config {

class Group;

// One parameter: a key of the group's section and the value it holds. Parameters are plain members of
// their owner, registered in the group by address, so they are neither copied nor deleted through this
// base.
class Parameter {
public:
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    // Sets the value from the key's UTF-8 text.
    virtual void fromString(std::string_view text) = 0;
    // Replaces text by the value's text form.
    virtual void toString(std::string& text) = 0;
    // Sets the value to the default.
    virtual void setDefault() = 0;

    const char* name;  // the key, a static text

protected:
    Parameter(Group& group, const char* name);
    ~Parameter() = default;
};

// The value and default of a number parameter. The value is an atomic: only the main thread writes it
// (loading, dialogs, the owner's own updates), and any thread may read it meanwhile (the logger's
// thresholds are read by every thread that logs).
template <typename T>
class Number : public Parameter {
public:
    T value() const noexcept { return value_.load(std::memory_order_relaxed); }
    operator T() const noexcept { return value(); }
    void set(T newValue) noexcept { value_.store(newValue, std::memory_order_relaxed); }
    void setDefault() override { set(defaultValue); }

    // Taken by the next load for a missing or unreadable key; an owner may change it before loading.
    T defaultValue;

protected:
    Number(Group& group, const char* name, T defaultValue)
        : Parameter(group, name), defaultValue(defaultValue), value_(defaultValue) {}
    ~Number() = default;

private:
    std::atomic<T> value_;
};

// 32-bit integer (also the flags, 0 or 1): decimal text; no number or one out of range gives the default.
class Int : public Number<std::int32_t> {
public:
    Int(Group& group, const char* name, std::int32_t defaultValue);
    Int& operator=(std::int32_t newValue) noexcept {
        set(newValue);
        return *this;
    }
    void fromString(std::string_view text) override;
    void toString(std::string& text) override;
};

// 32-bit float: read as strtof reads it, written as "%f" (120 gives 120.000000).
class Float : public Number<float> {
public:
    Float(Group& group, const char* name, float defaultValue);
    Float& operator=(float newValue) noexcept {
        set(newValue);
        return *this;
    }
    void fromString(std::string_view text) override;
    void toString(std::string& text) override;
};

// Wide text stored as UTF-8. A present but empty key gives the empty string, not the default. The text is
// not guarded: the main thread writes it, and another thread may read it only while nothing can change it
// (the drawing thread reads the output colour space, which only loading sets).
class String : public Parameter {
public:
    String(Group& group, const char* name, std::wstring defaultValue);
    const std::wstring& value() const noexcept { return value_; }
    operator const std::wstring&() const noexcept { return value_; }
    void set(std::wstring newValue) { value_ = std::move(newValue); }
    String& operator=(std::wstring newValue) {
        set(std::move(newValue));
        return *this;
    }
    void fromString(std::string_view text) override;
    void toString(std::string& text) override;
    void setDefault() override;

    friend bool operator==(const String& parameter, std::wstring_view text) noexcept {
        return parameter.value_ == text;
    }

    // Taken by the next load for a missing key; an owner may change it before loading.
    std::wstring defaultValue;

private:
    std::wstring value_;
};

// Writes the value as UTF-8 (log lines, test messages).
std::ostream& operator<<(std::ostream& stream, const String& parameter);

// One section's parameters, in construction order; the group does not own them. A null name turns
// loading and writing back off.
class Group {
public:
    explicit Group(const char* name = nullptr) : name(name) {}
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // For section names built at run time ("Input." and a plug-in's name): the group keeps the text.
    void setName(std::string_view text);

    const char* name;
    std::vector<Parameter*> parameters;

private:
    std::string ownedName_;
};

// The configuration document (all of mobrix2.ini) while a reference to it exists, else null.
extern IniFile* document;
// The number of references held to it.
int documentReferences() noexcept;

// A counted reference to the configuration document. The first one creates an empty document; dropping
// the last one destroys it, which saves it when its saveOnDestroy flag is set, and sets `document` back
// to null.
class DocumentReference {
public:
    DocumentReference();
    DocumentReference(const DocumentReference&);
    DocumentReference& operator=(const DocumentReference&) = delete;
    ~DocumentReference();
    IniFile& get() const noexcept { return *document; }
};

// Sets every parameter from the group's section: a present key through fromString, a missing key (or any
// failure while reading it) through setDefault; every parameter takes its default when the section (or
// the document) is missing. Nothing is logged.
void load(Group& group, IniFile* document);
inline void load(Group& group, IniFile& document) { load(group, &document); }
inline void load(Group* group, IniFile* document) { load(*group, document); }

// Writes every parameter's text form into the group's section of the document, creating section and keys.
// A text with a line feed, or a CR at its end, would not read back as itself: the key keeps what it held
// (logged as a warning). A section name with a line feed stays in the document; the file writer leaves
// that section out. A CR inside a text is written as it is.
void save(Group& group, IniFile& document);

// Writes every group bound to the configuration document now (as their bindings would when destroyed)
// and saves the document to its file when it is flagged for saving, leaving everything in place: for an
// end of the process that releases nothing. False when there is no document or the save failed (logged).
bool saveDocumentNow() noexcept;

// Loads the group when constructed and writes it back when destroyed. A binding on the configuration
// document holds a reference to it, so the document is saved only after every binding has written back.
class GroupBinding {
public:
    explicit GroupBinding(Group& group) : GroupBinding(group, Config::document) {}
    GroupBinding(Group& group, IniFile* document);
    GroupBinding(Group& group, IniFile& document) : GroupBinding(group, &document) {}
    GroupBinding(const GroupBinding&) = delete;
    GroupBinding& operator=(const GroupBinding&) = delete;
    ~GroupBinding();

    Group* group;
    IniFile* document;

private:
    bool referenced_ = false;
};

}  // namespace System::Config
