#pragma once
// Edit::ProjectConvert: turns an object file of the predecessor editor (extension "txo") into a scene.
//
//     [tavlek]   width= height= rate= scale= audio_rate=          the scene settings
//     [0]        layer= start= end= group= chain= camera= overlay=  one object (layer and frames from 1)
//     [0.0]      _name= name= type= _disable= and the parameters  its effects, in order
//     [0.1] ...
//     [1] ...
//
// The file is in the code page of the machine that wrote it: a file that is not valid UTF-8 is read as
// Shift-JIS (code page 932), line by line, before it is parsed. Names the predecessor used differently
// are translated through sections of effect.conf, so the conversion is driven by data:
//
//     [OldScript]                 predecessor effect name = registry name
//     [OldScript.<script kind>]   built-in script number = effect name, for アニメーション効果,
//                                 カスタムオブジェクト and カメラ効果 sections without a script name
//     [OldScript.trackmode]       predecessor movement number = movement name; SingleSection = the one
//                                 number whose values ignore their midpoints
//
// Objects that cannot be read are dropped one by one (each logged), a filter that its object cannot carry
// is left out of it (logged), and either is reported once at the end; an
// object marked as chained onto the one before it is joined to it when the two meet on one layer.
// Main thread only, on a scene that is not yet part of the project.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "system/IniFile.h"

namespace Edit {

class LayerObjectManager;
class Object;
class ObjectRemap;
class Scene;

class ProjectConvert {
public:
    // Reads the file into the fresh scene: its settings, named after the file, and every object. Throws
    // when the file cannot be read or has no [tavlek] section ("tavlek section not found") or lacks a
    // required setting; failed objects, object numbers written twice and left-out effects only post
    // "一部のオブジェクトの読み込みに失敗しました".
    static void loadSceneFromTxo(Scene& scene, const std::wstring& path);

    // The scene's name (its default name when name is null or empty), then width, height, rate, scale
    // (required) and audio_rate (48000 when absent). A size, rate or scale the scene cannot work with (a
    // frame rate outside 0.001 to 1000 per second among them) keeps the scene's value with a WARN, a
    // sample rate beyond the scene dialog's highest gives 48000.
    static void loadTxoSection(Scene& scene, const System::IniFile::SectionRef& section, const wchar_t* name);

    // One object section onto its layer (layer, start and end counted from 1 in the file). A layer below
    // 1 or beyond the layer limit throws "invalid layer index.", a start after the end or before the
    // first frame "invalid frame number list.". Objects with the same non-zero group number share one
    // new group of groups. Once placed, a failure takes the object off its lane again before it passes on.
    // effectSkipped, when given, is set when the object was loaded without an effect it cannot carry.
    static std::shared_ptr<Object> loadObjectTxoFile(LayerObjectManager& scene, System::IniFile& document,
                                                     const System::IniFile::SectionRef& section, ObjectRemap& groups,
                                                     bool* effectSkipped = nullptr);

    // The camera flag and the effects of the sections "<N>.0", "<N>.1", ... up to the first missing or
    // empty one. None throws "no effect defined."; a first effect that is a filter (other than a camera
    // effect) of an object without the overlay mark throws "filter object not support": the
    // predecessor's filter objects have no counterpart here. A later filter that the first effect cannot
    // carry is left out with a WARN line naming the file, the section and the effect; false when one was.
    static bool loadEffectTxoFile(Object& object, System::IniFile& document,
                                  const System::IniFile::SectionRef& section);

    // The name to look up for an effect section: _name, or for the three script kinds the script name
    // (name), else the [OldScript.<_name>] row of the built-in script number (type).
    static std::wstring getTxoEffectName(const System::IniFile::SectionRef& section);

    // A predecessor track value "start,end,mode[,parameter]" (mode: a number, optionally "@" and a
    // script name) as a number item text "start,end,movement,flags[|parameter]". Text with fewer than
    // three parts comes back unchanged; a mode that names no movement (no row, no script name) gives the
    // start value alone, with a WARN. A mode that is not a number throws "invalid stoi argument" or
    // "stoi argument out of range".
    static std::string convertTrackMode(std::string_view text);

    // Makes the number items read predecessor values through convertTrackMode (also when scripts set
    // parameters by the predecessor's names); the edit service installs it for its lifetime.
    static void installTrackConverter();
    static void removeTrackConverter();

    // Reads the file into the document, each line converted to UTF-8 as described above; the document's
    // path names the file so that errors locate their values. Throws when the file cannot be read.
    static void readTxoDocument(System::IniFile& document, const std::wstring& path);
};

}  // namespace Edit
