#include "effects/ScriptEffect.h"

#include <stdexcept>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effects/ScriptLock.h"
#include "media/ComputeShader.h"
#include "media/PixelShader.h"
#include "media/ResourceBuffer.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/TextUtil.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

constexpr const char* kParamsPlace = "Effect::ScriptEffect::makeScriptParams";
constexpr const char* kShaderPlace = "Effect::ScriptEffect::CommonResource::createShaderList";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::wstring wide(const std::string& text) { return System::utf8ToWide(text); }

// "\n" written in a header default is a line break.
std::wstring withLineBreaks(const std::string& text) {
    std::wstring out = wide(text);
    System::replaceAll(out, L"\\n", L"\n");
    return out;
}

std::string stripQuotes(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

// Splits at every '=': the parts.
std::vector<std::string> splitEquals(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find('=', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// The end of the line that starts at position (CR, LF or CR LF) and the start of the next.
std::size_t lineEnd(const std::string& text, std::size_t position) {
    const std::size_t end = text.find_first_of("\r\n", position);
    return end == std::string::npos ? text.size() : end;
}
std::size_t nextLine(const std::string& text, std::size_t end) {
    if (end >= text.size()) return text.size();
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
    return end + 1;
}

}  // namespace

ScriptEffect::ScriptEffect(const wchar_t* effectName, std::uint8_t effectKind, std::uint8_t effectMedia) {
    name = effectName;
    kind = effectKind;
    media = effectMedia;
    subMedia = effectMedia;
}

ScriptEffect::~ScriptEffect() = default;

void ScriptEffect::createCommonResource() { resource = std::make_shared<CommonResource>(); }

std::shared_ptr<ScriptEffect::CommonResource> ScriptEffect::makeDefaultResource(const wchar_t* effectName) {
    auto made = std::make_shared<CommonResource>();
    made->name = effectName;
    try {
        made->plugin = Plugin::ScriptPlugin::find(nullptr);
    } catch (const std::exception&) {
        // Looked up again at each run.
    }
    return made;
}

void ScriptEffect::setScriptSource(ScriptSource source, const std::wstring& folder, const std::wstring* menuLabel,
                                   const char* pluginName) {
    if (!resource) createCommonResource();
    resource->name = std::move(source.name);
    resource->text = std::move(source.text);
    resource->folder = folder;
    while (!resource->folder.empty() && (resource->folder.back() == L'/' || resource->folder.back() == L'\\'))
        resource->folder.pop_back();
    name = resource->name.c_str();
    resource->oldFormat = pluginName && std::string(pluginName) == "lua";
    makeScriptParams(menuLabel, pluginName);
}

void ScriptEffect::setScriptText(std::string text) {
    Plugin::ScriptLockHold hold;
    resource->text = std::move(text);
    resource->shaders.reset();
}

EffectItem* ScriptEffect::findVariable(const std::string& key) const {
    const auto found = variables_.find(key);
    return found == variables_.end() ? nullptr : found->second.get();
}

EffectItemNumber* ScriptEffect::getTrackItem(int index) const {
    EffectItem* item = findVariable("track" + std::to_string(index));
    return item && item->type == EffectItemNumber::kType ? dynamic_cast<EffectItemNumber*>(item) : nullptr;
}

std::vector<EffectItemNumber*> ScriptEffect::findNumberItems(const std::string& list) const {
    std::vector<EffectItemNumber*> found;
    FieldReader reader(list);
    while (!reader.atEnd()) {
        const std::string itemName = reader.token(',');
        if (itemName.empty()) break;
        EffectItem* item = findVariable("@local " + itemName);
        auto* number = item && item->type == EffectItemNumber::kType ? dynamic_cast<EffectItemNumber*>(item) : nullptr;
        if (!number) break;
        found.push_back(number);
    }
    if (found.size() < 2) found.clear();
    return found;
}

template <typename Item, typename... A>
Item* ScriptEffect::declareItem(const std::string& key, bool declare, A&&... args) {
    if (variables_.count(key)) {
        // The first declaration stays; a second one makes no item.
        System::Log::warn(kParamsPlace, "script param key declared twice [%s]", key);
        return nullptr;
    }
    auto item = std::make_unique<Item>(items, std::forward<A>(args)...);
    Item* raw = item.get();
    variables_.emplace(key, std::move(item));
    if (declare) addDeclaration(key);
    return raw;
}

void ScriptEffect::addDeclaration(const std::string& key) {
    resource->declarations.emplace_back(key, variables_.at(key).get());
}

void ScriptEffect::makeValueItem(const std::string& key, const std::string& label, const std::string& text) {
    const std::wstring value = wide(text);
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
        declareItem<EffectItemString>(key, true, wide(label), value.substr(1, value.size() - 2),
                                      EffectItemString::kType);
    else if (value.size() >= 2 && value.front() == L'{' && value.back() == L'}')
        declareItem<EffectItemString>(key, true, wide(label), value.substr(1, value.size() - 2), std::uint8_t{102});
    else
        declareItem<EffectItemString>(key, true, wide(label), value, std::uint8_t{100});
}

void ScriptEffect::readDirective(const std::string& line, int& requiredVersion, const std::wstring* menuLabel) {
    FieldReader reader(line);
    // Key of the "@" form or of the short form.
    auto localKey = [&](std::size_t wordLength) { return "@local " + reader.name(wordLength); };

    if (startsWith(line, "--track")) {
        if (startsWith(line, "--trackgroup@")) {
            reader.setPosition(13);
            const std::string list = reader.token(':');
            const std::string label = reader.token(',');
            std::vector<EffectItemNumber*> members;
            FieldReader names(list);
            while (!names.atEnd()) {
                const std::string member = names.token(',');
                if (member.empty()) break;
                EffectItem* item = findVariable("@local " + member);
                auto* number =
                    item && item->type == EffectItemNumber::kType ? dynamic_cast<EffectItemNumber*>(item) : nullptr;
                if (!number) break;
                members.push_back(number);
            }
            if (members.size() > 3)
                throw System::Exception::fromMessage("Effect::ScriptEffect::createTrackGroupItem",
                                                     "invalid track item name", nullptr);
            if (members.size() >= 2) declareItem<EffectItemNumberGroup>(list, true, wide(label), members);
            return;
        }
        const bool atForm = line.size() > 7 && line[7] == '@';
        const std::string itemName = reader.name(5);
        const std::string key = atForm ? "@local " + itemName : itemName;
        const std::string label = reader.token(',');
        const double minimum = toDouble(reader.token(','), 0.0);
        const double maximum = toDouble(reader.token(','), 0.0);
        const double value = toDouble(reader.token(','), 0.0);
        const double step = toDouble(reader.token(','), static_cast<double>(0.1f));
        const std::string zeroText = reader.token(',');
        const double ratio = toDouble(reader.token(','), 1.0);
        if (auto* item = declareItem<EffectItemNumber>(key, true, wide(label), value, minimum, maximum, step)) {
            if (!zeroText.empty()) item->zeroText = wide(zeroText);
            item->dragRatio = ratio;
        }
    } else if (startsWith(line, "--check")) {
        if (startsWith(line, "--checksection@")) {
            const std::string key = "@local " + reader.name(12);
            const std::string label = reader.token(',');
            declareItem<EffectItemCheckSection>(key, true, wide(label), reader.token(',') == "true");
        } else if (startsWith(line, "--check@")) {
            const std::string key = localKey(5);
            const std::string label = reader.token(',');
            const std::string value = reader.token(',');
            if (value == "true" || value == "false")
                declareItem<EffectItemCheck>(key, true, wide(label), value == "true");
            else
                declareItem<EffectItemCheckInteger>(key, true, wide(label), toInteger(value, 0) != 0);
        } else {
            const std::string key = reader.name(5);
            const std::string label = reader.token(',');
            declareItem<EffectItemCheck>(key, true, wide(label), toInteger(reader.token(','), 0) != 0);
        }
    } else if (startsWith(line, "--color")) {
        const std::string key = localKey(5);
        std::string label = reader.token(',');
        std::string value = reader.token(',');
        if (value.empty()) {
            value = label;
            label = "色";
        }
        if (value.empty() || value == "nil") {
            if (auto* item = declareItem<EffectItemColor>(key, true, wide(label), 0u, EffectItemColor::kTypeOptional))
                item->noColor = 1;
        } else {
            const auto rgb = static_cast<std::uint32_t>(toInteger(value, 0, 16)) & 0xFFFFFFu;
            declareItem<EffectItemColor>(key, true, wide(label), rgb, EffectItemColor::kType);
        }
    } else if (startsWith(line, "--file")) {
        const std::string key = localKey(4);
        std::string label = reader.token(',');
        if (label.empty()) label = "ファイル";
        declareItem<EffectItemFile>(key, true, wide(label));
    } else if (startsWith(line, "--folder")) {
        const std::string key = localKey(6);
        declareItem<EffectItemFolder>(key, true, wide(reader.token(',')));
    } else if (startsWith(line, "--font")) {
        const std::string key = localKey(4);
        const std::string label = reader.token(',');
        const std::wstring family = wide(reader.token(','));
        if (!EffectItemFontSelect::getFontList()->containsName(family))
            throw std::out_of_range("invalid unordered_map<K, T> key");
        declareItem<EffectItemFontSelect>(key, true, wide(label), family.c_str());
    } else if (startsWith(line, "--figure")) {
        const std::string key = localKey(6);
        const std::string label = reader.token(',');
        const std::wstring figure = wide(reader.token(','));
        declareItem<EffectItemFigureSelect>(key, true, wide(label), figure.c_str(),
                                            EffectItemFigureSelect::kTypeScript);
    } else if (startsWith(line, "--value")) {
        const std::string key = localKey(5);
        const std::string label = reader.token(',');
        makeValueItem(key, label, reader.token(';'));
    } else if (startsWith(line, "--text")) {
        const std::string key = localKey(4);
        const std::string label = reader.token(',');
        declareItem<EffectItemText>(key, true, wide(label), withLineBreaks(reader.token(';')));
    } else if (startsWith(line, "--string")) {
        const std::string key = localKey(6);
        const std::string label = reader.token(',');
        declareItem<EffectItemString>(key, true, wide(label), withLineBreaks(reader.token(';')), std::uint8_t{101});
    } else if (startsWith(line, "--select")) {
        const std::string key = localKey(6);
        const std::vector<std::string> head = splitEquals(reader.token(','));
        std::string label;
        std::int32_t value = 0;
        if (head.size() == 2) {
            label = head[0];
            value = static_cast<std::int32_t>(toInteger(head[1], 0));
        } else {
            label.clear();
            for (std::size_t i = 0; i < head.size(); ++i) label += (i ? "=" : "") + head[i];
        }
        auto list = EffectItemSelect::SharedList::create();
        while (!reader.atEnd()) {
            const std::string field = reader.token(',');
            if (field.empty()) break;
            const std::vector<std::string> parts = splitEquals(field);
            if (parts.size() != 2) break;
            list->add(static_cast<std::int32_t>(toInteger(parts[1], 0)), wide(parts[0]).c_str());
        }
        if (!list->empty() && !list->containsValue(value)) value = list->smallestValue();
        declareItem<EffectItemSelect>(key, true, wide(label), value,
                                      std::shared_ptr<const EffectItemSelect::SharedList>(list));
    } else if (startsWith(line, "--dialog")) {
        reader.setPosition(line.find(':') == std::string::npos ? line.size() : line.find(':') + 1);
        while (!reader.atEnd()) {
            std::string label = reader.token(',');
            if (label.empty()) break;
            std::size_t start = reader.position();
            std::size_t end = start;
            while (end < line.size() && line[end] != '=' && static_cast<unsigned char>(line[end]) >= 0x20) ++end;
            std::string variable = line.substr(start, end - start);
            reader.setPosition(end < line.size() && line[end] == '=' ? end + 1 : end);
            if (startsWith(variable, "local ")) variable.erase(0, 6);
            if (variable.empty()) break;
            const std::string value = reader.token(';');
            const std::string suffix = label.size() >= 4 ? label.substr(label.size() - 4) : std::string();
            if (suffix == "/chk") {
                label.resize(label.size() - 4);
                declareItem<EffectItemCheckInteger>("@" + variable, true, wide(label), toInteger(value, 0) != 0);
            } else if (suffix == "/col") {
                label.resize(label.size() - 4);
                const auto rgb = static_cast<std::uint32_t>(toInteger(stripQuotes(value), 0, 16)) & 0xFFFFFFu;
                declareItem<EffectItemColor>("@" + variable, true, wide(label), rgb, EffectItemColor::kType);
            } else if (suffix == "/fig") {
                label.resize(label.size() - 4);
                const std::wstring figure = wide(stripQuotes(value));
                declareItem<EffectItemFigureSelect>("@" + variable, true, wide(label), figure.c_str(),
                                                    EffectItemFigureSelect::kTypeScript);
            } else {
                makeValueItem(variable, label, value);
            }
        }
    } else if (startsWith(line, "--param")) {
        reader.setPosition(line.find(':') == std::string::npos ? line.size() : line.find(':') + 1);
        while (!reader.atEnd()) {
            const std::size_t start = reader.position();
            const std::size_t equals = line.find('=', start);
            if (equals == std::string::npos || equals == start) break;
            const std::string variable = line.substr(start, equals - start);
            reader.setPosition(equals + 1);
            makeValueItem(variable, variable, reader.token(';'));
        }
    } else if (startsWith(line, "--data")) {
        const std::string key = "data." + reader.name(4);
        const long long size = toInteger(reader.token(','), 0);
        if (size < 1) return;
        if (size > EffectItemData::kMaxSize)
            throw System::Exception::fromMessage("Effect::EffectItemData::EffectItemData", "invalid data size",
                                                 nullptr);
        declareItem<EffectItemData>(key, true, wide(key), static_cast<std::int32_t>(size));
    } else if (startsWith(line, "--group")) {
        reader.setPosition(line.find(':') == std::string::npos ? line.size() : line.find(':') + 1);
        const std::string label = reader.token(',');
        const std::string open = reader.token(',');
        const std::string key = "group." + std::to_string(resource->declarations.size()) + label;
        if (auto* item = declareItem<EffectItemGroupLabel>(key, true, wide(label)))
            item->folded = open == "false" ? 1 : 0;
    } else if (startsWith(line, "--filter")) {
        if (kind == kFilter) filterObjectUsable = 1;
    } else if (startsWith(line, "--script")) {
        const std::string engine = reader.afterColon();
        resource->plugin = Plugin::ScriptPlugin::find(engine.c_str());
        engineChosen_ = true;
    } else if (startsWith(line, "--label")) {
        if (menuLabel) {
            resource->menuLabel = wide(reader.afterColon());
            menuGroup = resource->menuLabel.c_str();
        }
    } else if (startsWith(line, "--information")) {
        resource->information = wide(reader.afterColon());
    } else if (startsWith(line, "--require")) {
        const std::size_t colon = line.find(':');
        FieldReader value(line, colon == std::string::npos ? line.size() : colon + 1);
        requiredVersion = static_cast<int>(toInteger(value.token(','), 0));
    }
}

void ScriptEffect::makeScriptParams(const std::wstring* menuLabel, const char* pluginName) {
    if (!resource) createCommonResource();
    if (menuLabel) {
        resource->menuLabel = *menuLabel;
        menuGroup = resource->menuLabel.c_str();
    }
    engineChosen_ = false;
    int requiredVersion = 0;
    bool failed = false;
    const std::string& text = resource->text;
    std::size_t position = 0;
    try {
        while (position < text.size()) {
            const std::size_t end = lineEnd(text, position);
            std::size_t next = nextLine(text, end);
            const std::string line = text.substr(position, end - position);
            if (startsWith(line, "--[[")) {
                // A block comment (shader sections too): nothing in it is a directive, nor is the rest of
                // the line that closes it.
                const std::size_t close = text.find("]]", position);
                if (close != std::string::npos) next = nextLine(text, lineEnd(text, close));
            } else if (startsWith(line, "--")) {
                readDirective(line, requiredVersion, menuLabel);
            }
            position = next;
        }
    } catch (const std::exception& e) {
        failed = true;
        System::Log::warn(kParamsPlace, L"script params load faild [%s]\n%s", resource->name, wide(e.what()));
    }
    if (!failed && requiredVersion > kHostVersion)
        Dialog::showError(L"%s\n\n[Script]\n%s\n%s", L"スクリプトはこの本体バージョンをサポートしていません",
                          resource->name, resource->information);
    if (!engineChosen_) resource->plugin = Plugin::ScriptPlugin::find(pluginName);
}

void ScriptEffect::shareResource(const EffectBase& prototype) {
    const auto* source = dynamic_cast<const ScriptEffect*>(&prototype);
    if (!source) return;
    resource = source->resource;
    if (!resource) return;
    name = prototype.name;
    menuGroup = prototype.menuGroup;
    filterObjectUsable = prototype.filterObjectUsable;
    for (const auto& [key, item] : resource->declarations) {
        if (variables_.count(key)) continue;
        if (item->type == EffectItemNumberGroup::kType) {
            const std::vector<EffectItemNumber*> members = findNumberItems(key);
            if (members.size() >= 2) declareItem<EffectItemNumberGroup>(key, false, item->name, members);
            continue;
        }
        switch (item->type) {
            case 1:
            case 5:
            case 7:
            case 8:
            case 9:
            case 10:
            case 11:
            case 16:
            case 18:
            case 19:
            case 21:
            case 23:
            case 24:
            case 100:
            case 101:
            case 102:
            case 103:
            case 203:
                break;
            default:
                throw System::Exception::fromMessage("Effect::ScriptEffect::shareResource", "not implement.", nullptr);
        }
        // A copy of the prototype's item: its label, values, range, option list (shared) and flags.
        std::unique_ptr<EffectItem> copy = item->clone();
        items.push_back(copy.get());
        variables_.emplace(key, std::move(copy));
    }
}

void ScriptEffect::runScript(const std::string& text, std::unique_ptr<Media::ResourceBuffer>& image,
                             Render::RenderSection& section, bool restricted, float sceneChangeRatio) {
    static const Plugin::ScriptSourceRecord kNoSource;
    std::shared_ptr<Plugin::ScriptPlugin> plugin = resource ? resource->plugin : nullptr;
    if (!plugin) plugin = Plugin::ScriptPlugin::find(nullptr);
    const Plugin::ScriptSourceRecord& source = resource ? *resource : kNoSource;
    std::unique_ptr<Plugin::ScriptPluginInstance> run =
        plugin->createEffectInstance(source, this, &section, restricted);
    run->objectImage = std::move(image);
    run->sceneChangeRatio = sceneChangeRatio;
    run->executeEffect(text);
    image = std::move(run->objectImage);
    // A script that drew its object itself (obj.draw, obj.drawpoly) leaves nothing more to draw.
    if (run->drawState) image.reset();
}

Media::PixelShader* ScriptEffect::CommonResource::getPixelShader(const char* shaderName) {
    if (!shaders) createShaderList();
    const auto found = shaders->find(shaderName);
    return found == shaders->end() ? nullptr : dynamic_cast<Media::PixelShader*>(found->second.get());
}

Media::ComputeShader* ScriptEffect::CommonResource::getComputeShader(const char* shaderName) {
    if (!shaders) createShaderList();
    const auto found = shaders->find(shaderName);
    return found == shaders->end() ? nullptr : dynamic_cast<Media::ComputeShader*>(found->second.get());
}

void ScriptEffect::CommonResource::createShaderList() {
    const std::string prefix = System::wideToUtf8(folder) + "/" + System::wideToUtf8(name);
    shaders = std::make_shared<std::unordered_map<std::string, std::unique_ptr<Media::ShaderBase>>>();
    std::size_t position = 0;
    try {
        while (position < text.size()) {
            const std::size_t end = lineEnd(text, position);
            std::size_t next = nextLine(text, end);
            const std::string_view line(text.data() + position, end - position);
            bool pixel = false;
            std::size_t wordEnd = 0;
            if (startsWith(line, "--[[pixelshader")) {
                pixel = true;
                wordEnd = 15;
            } else if (startsWith(line, "--[[computeshader")) {
                wordEnd = 17;
            } else {
                position = next;
                continue;
            }
            // The name after '@', else the word itself; up to ':' or a control byte.
            std::size_t nameStart = position + (line.size() > wordEnd && line[wordEnd] == '@' ? wordEnd + 1 : 4);
            while (nameStart < text.size() && text[nameStart] == ' ') ++nameStart;
            std::size_t nameEnd = nameStart;
            while (nameEnd < text.size() && text[nameEnd] != ':' && static_cast<unsigned char>(text[nameEnd]) >= 0x20)
                ++nameEnd;
            std::string sectionName = text.substr(nameStart, nameEnd - nameStart);
            while (!sectionName.empty() && sectionName.back() == ' ') sectionName.pop_back();
            std::size_t sourceStart = nameEnd < text.size() && text[nameEnd] == ':' ? nameEnd + 1 : nameEnd;
            if (sourceStart >= text.size()) break;
            const std::size_t close = text.find("]]", sourceStart);
            if (close == std::string::npos || close == sourceStart) break;
            const std::string source = text.substr(sourceStart, close - sourceStart);
            const std::string sourceName = prefix + "." + sectionName;
            std::unique_ptr<Media::ShaderBase> shader;
            if (pixel) {
                auto made = std::make_unique<Media::PixelShader>();
                made->compileFromMemory(sourceName.c_str(), source.c_str(), sectionName.c_str());
                shader = std::move(made);
            } else {
                auto made = std::make_unique<Media::ComputeShader>();
                made->compileFromMemory(sourceName.c_str(), source.c_str(), sectionName.c_str());
                shader = std::move(made);
            }
            shaders->emplace(sectionName, std::move(shader));  // the first of two equal names stays
            next = nextLine(text, lineEnd(text, close));
            position = next;
        }
    } catch (const std::exception& e) {
        System::Log::warn(kShaderPlace, L"script shader load faild [%s]\n%s", name, System::utf8ToWide(e.what()));
    }
}

}  // namespace Effect
