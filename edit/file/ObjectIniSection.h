#pragma once
// Edit::ObjectIniSection and Edit::LayerIniSection: the sections that a layer's settings, an object and
// the object's effects take in project, scene and object alias files, and how they are read back.
//
//     [layer.0]             layer=3  scene=2  name=...  lock=1  hide=1  x=..  y=..  volume=50.000000
//     [12]                  layer=3  scene=2  focus=1  frame=10,40,70,99  group.control=0  camera=0
//                           clipping=1  name=...  group=1
//     [12.0] [12.1] ...     effect.name=... and the effect's flags and items, one section per effect
//
// Keys are written only when they differ from their defaults (layer and frame always). The file writers
// choose section names and numbering; group numbers come from one Edit::ObjectRemap for the whole file.
//
// Reading an object throws on the first problem of that object (and takes it off its lane again); the
// file readers skip it and go on with the next one. A file may hold objects that overlap on a layer
// (written by hand or by another program): resolveOverlaps moves each such object to the first layer
// below where its frames are free, so it is kept and the timeline's rule of one object per frame holds.
// Main thread only, on detached scenes or inside an edit section.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system/IniFile.h"

namespace System {
class File;
}  // namespace System

namespace Effect {
class EffectBase;
}  // namespace Effect

namespace Edit {

class IniTextWriter;
class Layer;
class LayerObjectManager;
class Object;
class ObjectRemap;

class LayerIniSection {
public:
    // Whether the settings differ from the defaults, so that the layer gets a section.
    static bool isWritten(const Layer& layer);
    // The body: layer, scene (when not 0), then the keys that differ from their defaults.
    static void saveIniSection(const Layer& layer, IniTextWriter& out, std::uint32_t sceneId, std::int32_t index);
    static void saveIniSection(const Layer& layer, System::File& file, std::uint32_t sceneId, std::int32_t index);
    // Fills name, lock, hide, x, y, volume and balance (not the index). A volume or balance that is not a
    // finite number keeps its default with a WARN.
    static void loadIniSection(Layer& layer, const System::IniFile::SectionRef& section);
};

class ObjectIniSection {
public:
    // Header, object body and effect sections. focusObject is the scene's focus object (may be null).
    static void saveIniSection(const Object& object, IniTextWriter& out, std::uint32_t sceneId,
                               std::string_view sectionName, ObjectRemap& groups, const Object* focusObject);
    static void saveIniSection(const Object& object, System::File& file, std::uint32_t sceneId,
                               std::string_view sectionName, ObjectRemap& groups, const Object* focusObject);
    // frame=start,point,...,end
    static void saveFrame(const Object& object, IniTextWriter& out);
    // group.control, camera, clipping and name, each only when not its default.
    static void saveFlags(const Object& object, IniTextWriter& out);
    // "<prefix>.<m>" for every effect m, each with its parameter lines.
    static void saveEffectSection(const Object& object, IniTextWriter& out, std::string_view prefix);

    // Reads one object section with its effects onto its layer of the manager and returns it. Throws
    // (the object taken off its lane again) when the object cannot be read; the caller runs
    // updateLayerLanes after the whole file.
    static std::shared_ptr<Object> loadObjectIniFile(LayerObjectManager& manager, System::IniFile& document,
                                                     const System::IniFile::SectionRef& section, ObjectRemap& groups);
    // group.control, camera, clipping, name.
    static void loadFlags(Object& object, const System::IniFile::SectionRef& section);
    // Appends the effects of the sections "<name>.0", "<name>.1", ... up to the first missing or empty one;
    // none at all throws "no effect defined.".
    // A filter section whose effect the object's first effect cannot carry is skipped with a WARN line, and
    // so is a section whose effect would take the place of one read before (a second input, output or
    // control).
    static void loadEffectIniFile(Object& object, System::IniFile& document, std::string_view name);
    // Effect sections of the document's object sections that loadEffectIniFile does not reach (after a
    // gap in the numbers, or numbered with a leading zero): one WARN line for each, naming its file, line
    // and section. One pass over the document; the file readers call it once per file.
    static void warnUnreadEffectSections(System::IniFile& document);
    // Whether the effect of the section may follow the object's effects; false (with the WARN line) for a
    // filter that does not fit the first effect.
    static bool fitsObject(const Object& object, const System::IniFile::SectionRef& section);
    // The same test for an effect like the prototype, named name in the file by nameValue: false for a
    // filter that the first effect cannot carry, with one WARN line at place that names the effect and the
    // value's file, line and section (the effect section, "<object>.<index>").
    static bool fitsObject(const Object& object, const Effect::EffectBase& prototype, const std::wstring& name,
                           const System::IniFile::VALUE& nameValue, const char* place);
    // Appends the effect of one effect section (effect.name and its parameters, every item given the
    // object's section count); null when the effect could not be set into the list. place names the
    // reader when no effect registry exists.
    static std::shared_ptr<Effect::EffectBase> loadEffectSection(Object& object,
                                                                 const System::IniFile::SectionRef& section,
                                                                 const char* place);

    // Moves every object that overlaps an earlier one of its lane (by start, then lane order) to the first
    // layer below its own that is free over its frames; moved(object, from layer) is told of each, after
    // the move. An object that finds no free layer up to the layer limit is taken off the timeline (its
    // layer is then -1 when moved is told): left in place it would break the lane's order. The lanes are
    // marked; the caller runs updateLayerLanes.
    static void resolveOverlaps(LayerObjectManager& manager,
                                const std::function<void(const Object&, std::int32_t from)>& moved);

    // A frame text as a decimal integer as std::stoi reads it (leading blanks, a sign, digits, anything
    // after them ignored); no digits throws "invalid stoi argument", too large "stoi argument out of range".
    static std::int32_t parseFrame(std::string_view text, const char* place);

private:
    // Finds the section's effect and sets it into the object's list (without reading its parameters).
    static std::shared_ptr<Effect::EffectBase> setSectionEffect(Object& object,
                                                                const System::IniFile::SectionRef& section,
                                                                const char* place);
    // The parameters of the section, every item given the object's section count.
    static void readSectionParameters(const Object& object, Effect::EffectBase& effect,
                                      const System::IniFile::SectionRef& section);
    // Whether every effect read before is still in the list, and the one just set is not one of them.
    static bool keepsLoaded(const Object& object, const std::vector<const Effect::EffectBase*>& loaded,
                            const Effect::EffectBase* added);
};

}  // namespace Edit
