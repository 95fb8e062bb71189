#pragma once
// Configuration parameters: typed member variables of a service or panel bound to the keys of one section
// of the configuration document (mobrix2.ini).
//
// An owner declares, in this order, the group, its variables with their parameters, and the binding:
//
//     System::Config::Group config{"Translate"};
//     std::wstring language;
//     System::Config::String languageParameter{config, "Language", &language, L""};
//     System::Config::GroupBinding binding{config};   // loads now, writes back when destroyed
//
// Members are destroyed in reverse order, so the binding writes the values back while the parameters and
// variables still exist. Nothing is written while the program runs; the document is saved to disk once,
// when its last reference goes (the settings service, released last). Sections and keys that no group
// knows stay in the document and are saved unchanged.
//
// Main thread only: groups load and write back in constructors and destructors of services and panels;
// neither the document nor its reference count is locked.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace System {
class IniFile;
}

namespace System::Config {

class Group;

// One parameter: a key of the group's section and the variable it sets. Parameters are plain members of
// their owner, registered in the group by address, so they are neither copied nor deleted through this
// base.
class Parameter {
public:
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    // Sets the variable from the key's UTF-8 text.
    virtual void fromString(std::string_view text) = 0;
    // Replaces text by the variable's text form.
    virtual void toString(std::string& text) = 0;
    // Sets the variable to the default.
    virtual void setDefault() = 0;

    const char* name;  // the key, a static text

protected:
    Parameter(Group& group, const char* name);
    ~Parameter() = default;
};

// The bound variable and the default of a parameter of type T.
template <typename T>
struct Value {
    T* value;
    T defaultValue;
};

// 32-bit integer (also the flags, 0 or 1): decimal text; no number or one out of range gives the default.
class Int : public Parameter, public Value<std::int32_t> {
public:
    Int(Group& group, const char* name, std::int32_t* variable, std::int32_t defaultValue);
    Int(Group* group, const char* name, std::int32_t* variable, std::int32_t defaultValue)
        : Int(*group, name, variable, defaultValue) {}
    void fromString(std::string_view text) override;
    void toString(std::string& text) override;
    void setDefault() override;
};

// 32-bit float: read as strtof reads it, written as "%f" (120 gives 120.000000).
class Float : public Parameter, public Value<float> {
public:
    Float(Group& group, const char* name, float* variable, float defaultValue);
    Float(Group* group, const char* name, float* variable, float defaultValue)
        : Float(*group, name, variable, defaultValue) {}
    void fromString(std::string_view text) override;
    void toString(std::string& text) override;
    void setDefault() override;
};

// Wide text stored as UTF-8. A present but empty key gives the empty string, not the default.
class String : public Parameter, public Value<std::wstring> {
public:
    String(Group& group, const char* name, std::wstring* variable, std::wstring defaultValue);
    String(Group* group, const char* name, std::wstring* variable, std::wstring defaultValue)
        : String(*group, name, variable, std::move(defaultValue)) {}
    void fromString(std::string_view text) override;
    void toString(std::string& text) override;
    void setDefault() override;
};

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
void save(Group& group, IniFile& document);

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
