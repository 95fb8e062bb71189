#pragma once
// A movement mode made from a track-bar script (.tra2, the older .tra): the item's value is what the
// script returns. The header sets the mode's defaults, parameters and menu label. A refresh replaces the
// text in place (under the script lock); the header is read only at registration.

#include <memory>
#include <string>

#include "effect/MovementBase.h"
#include "effects/ScriptFileParser.h"
#include "effects/ScriptPlugin.h"

namespace Effect {

class ScriptMovement : public MovementBase, public ScriptFileParser {
public:
    explicit ScriptMovement(std::wstring entryName);

    // Reads the header; label is where a "--label" goes (null: ignored). Never throws for a header error.
    void makeScriptParams(std::wstring* label, const char* pluginName);
    void setScriptText(std::string text);

    // Runs the script as a movement script; a failure logs "script exception: %s" and gives 0.
    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const FrameContext& context) const override;

    // name, information, folder and text of the script (the record a run names its log lines by).
    Plugin::ScriptSourceRecord source;
    std::shared_ptr<Plugin::ScriptPlugin> plugin;
    // The script file the mode was registered from: a refresh takes the text of that file only.
    std::wstring file;
};

}  // namespace Effect
