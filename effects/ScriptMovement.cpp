#include "effects/ScriptMovement.h"

#include <optional>

#include "edit/ObjectFrameContext.h"
#include "effects/ScriptLock.h"
#include "render/RenderSection.h"
#include "system/Log.h"
#include "system/NumberText.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The header's numbers: an empty field is 0; anything else reads as std::stoi and std::stod read it, in any
// locale, and a field that is no number stops the header with the program's own conversion text.
std::int32_t headerInteger(const std::string& field) { return field.empty() ? 0 : System::toInt(field); }
double headerNumber(const std::string& field) { return field.empty() ? 0.0 : System::toDouble(field); }

}  // namespace

ScriptMovement::ScriptMovement(std::wstring entryName) : MovementBase(nullptr) {
    source.name = std::move(entryName);
    name = source.name.c_str();
}

void ScriptMovement::makeScriptParams(std::wstring* label, const char* pluginName) {
    const std::string& text = source.text;
    std::size_t position = 0;
    // Once no "]]" follows a block comment's start, none follows a later one: the rest of the text is
    // not searched again for each of them.
    bool closeAhead = true;
    try {
        while (position < text.size()) {
            std::size_t end = text.find_first_of("\r\n", position);
            if (end == std::string::npos) end = text.size();
            std::size_t next = end;
            if (next < text.size())
                next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
            const std::string line = text.substr(position, end - position);
            const std::size_t colon = line.find(':');
            const std::string rest = colon == std::string::npos ? std::string() : line.substr(colon + 1);
            FieldReader fields(line, colon == std::string::npos ? line.size() : colon + 1);
            if (startsWith(line, "--twopoint")) {
                twoPoint = 2;
            } else if (startsWith(line, "--speed")) {
                accelerate = headerInteger(fields.token(',')) > 0 ? 1 : 0;
                decelerate = headerInteger(fields.token(',')) > 0 ? 1 : 0;
            } else if (startsWith(line, "--param")) {
                const std::string first = fields.token(',');
                if (!fields.atEnd()) {
                    const std::string value = fields.token(',');
                    const double parsed = headerNumber(value);
                    paramNames.push_back(System::utf8ToWide(first));
                    defaultParams.push_back(parsed);
                } else {
                    defaultParams.push_back(headerNumber(first));
                }
            } else if (startsWith(line, "--timecontrol")) {
                timeControl = 1;
                followsMidpoints = 0;
            } else if (startsWith(line, "--script")) {
                plugin = Plugin::ScriptPlugin::find(rest.c_str());
            } else if (startsWith(line, "--label")) {
                if (label) *label = System::utf8ToWide(rest);
            } else if (startsWith(line, "--information")) {
                source.information = System::utf8ToWide(rest);
            } else if (startsWith(line, "--[[")) {
                const std::size_t close = closeAhead ? text.find("]]", position) : std::string::npos;
                closeAhead = close != std::string::npos;
                if (close != std::string::npos) {
                    std::size_t closeEnd = text.find_first_of("\r\n", close);
                    if (closeEnd == std::string::npos) closeEnd = text.size();
                    next = closeEnd;
                    if (next < text.size())
                        next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
                }
            }
            position = next;
        }
    } catch (const std::exception& e) {
        System::Log::warn("Effect::ScriptMovement::makeScriptParams", L"script params load faild [%s]\n%s", source.name,
                          System::utf8ToWide(e.what()));
    }
    if (!plugin) {
        try {
            plugin = Plugin::ScriptPlugin::find(pluginName);
        } catch (const std::exception& e) {
            System::Log::warn("Effect::ScriptMovement::makeScriptParams", L"script params load faild [%s]\n%s",
                              source.name, System::utf8ToWide(e.what()));
        }
    }
    source.oldFormat = pluginName && std::string(pluginName) == "lua";
}

void ScriptMovement::setScriptText(std::string text) {
    Plugin::ScriptLockHold hold;
    source.text = std::move(text);
}

double ScriptMovement::getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                                const FrameContext& context) const {
    try {
        std::shared_ptr<Plugin::ScriptPlugin> engine = plugin ? plugin : Plugin::ScriptPlugin::find(nullptr);
        // A value asked for outside a render (the setting window, the timeline) still gets a section: one
        // that holds the frame, the time, the layer and the index, and the object and its scene when the
        // edit model names them (without them the script's object times count from frame 0 at 30 fps).
        Render::RenderSection* section = context.renderSection();
        std::optional<Render::RenderSection> standIn;
        if (!section) {
            standIn.emplace();
            static_cast<FrameContext&>(*standIn) = context;
            if (const auto* edited = dynamic_cast<const Edit::ObjectFrameContext*>(&context)) {
                standIn->scene = const_cast<Edit::Scene*>(edited->scene);
                // Non-owning: the section lives for this run only, while the caller holds the object.
                standIn->currentObject = std::shared_ptr<Edit::Object>(std::shared_ptr<Edit::Object>(),
                                                                       const_cast<Edit::Object*>(edited->owner));
            }
            section = &*standIn;
        }
        // The run reads the text under the lock it holds, so a refresh cannot change it meanwhile.
        auto run = engine->createMovementInstance(source, const_cast<ScriptMovement*>(this),
                                                  const_cast<EffectItemNumber*>(&item),
                                                  const_cast<Render::SectionTime*>(&time), section);
        return run->executeMovement(source.text);
    } catch (const std::exception& e) {
        System::Log::warn("Effect::ScriptMovement::getValue", L"script exception: %s", System::utf8ToWide(e.what()));
        return 0.0;
    }
}

}  // namespace Effect
