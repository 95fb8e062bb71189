/*
 * Builds popup menus out of lists of effect, alias, movement, colour and font definitions. There
 * are two ways to fill a menu: appendDefines sends each visible entry through insertMenuDefineItem
 * into the sub-menu of its label path, while appendSwitchList stays flat and keeps only the
 * entries that share one label. The append functions choose the list, supply the command for each
 * entry and leave the menu untouched when their service or object is null. Commands run after the
 * builder has returned, so they capture by value; the definitions are captured as bare pointers
 * and must still exist when an entry is chosen.
 */
#include "component/MenuDefineMenu.h"

#include <algorithm>
#include <vector>

#include "edit/Object.h"
#include "effect/AliasDefine.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectMenuDefine.h"
#include "effect/EffectService.h"
#include "effect/MediaFit.h"
#include "effect/MenuDefineBase.h"
#include "effect/MovementDefine.h"
#include "effect/MovementParamsManager.h"
#include "effect/PaletteManager.h"
#include "media/FontManager.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace Menu {

namespace {

// The result is borrowed, not a copy: with no translation active, or no service, it points into
// label itself. The definition that owns the label must therefore outlive each use of the pointer.
const wchar_t* translateLabel(const std::wstring& label) {
    if (!Translate::translationActive) return label.c_str();
    const Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? translate->translateEffect(label.c_str()) : label.c_str();
}

// Sets the flags on the model entry itself, because an entry that opens a sub-menu is known here
// by its position and not by an Item. Positions outside the list are ignored: with three entries
// only 0, 1 and 2 have an effect.
void checkAt(Window::BaseMenu& menu, std::int32_t position) {
    Window::MenuModel* model = menu.getMenu();
    if (!model || position < 0 || static_cast<std::size_t>(position) >= model->entries.size()) return;
    Window::MenuEntry& entry = model->entries[static_cast<std::size_t>(position)];
    entry.radioCheck = true;
    entry.checked = true;
}

void markCurrent(Window::BaseMenu& menu, Window::BaseMenu& target, const Window::BaseMenu::Item& item) {
    markMenuDefineItem(menu, target, item);
}

// The common loop: every visible entry under its label path, with the function bind gives it; mark tells
// whether the entry is the current choice.
template <typename Define, typename Bind, typename IsCurrent>
void appendDefines(Window::BaseMenu& menu, const std::vector<Define*>& list, Bind bind, IsCurrent isCurrent) {
    // Lives as long as this loop, so that all entries with the same label path meet in one
    // sub-menu.
    MenuDefineCache cache;
    for (Define* define : list) {
        // Tested before the sub-menu is looked up, so a group whose entries are all hidden leaves
        // no empty sub-menu behind.
        if (define->isHidden()) continue;
        Window::BaseMenu& target = insertMenuDefineItem(getMenuDefineLabel(*define), menu, cache);
        // bind runs now, once for each entry, and returns the command that runs later. isCurrent
        // is used only while the menu is being built, which is why its lambdas may hold pointers
        // that the commands must not keep.
        const Window::BaseMenu::Item item = insertMenuDefineEntry(target, *define, bind(define));
        if (isCurrent(*define)) markCurrent(menu, target, item);
    }
}

constexpr auto kNoMark = [](const auto&) { return false; };

// Registered effects, then aliases, that are no filter object and pass the test, by menu order.
template <typename Keep>
std::vector<Effect::EffectMenuDefine*> candidates(Effect::EffectService& effects, Keep keep) {
    // The list points at the definitions the service holds; nothing is copied. It is valid only as
    // long as those definitions stay where they are.
    std::vector<Effect::EffectMenuDefine*> list;
    for (auto& [key, define] : effects.effects)
        if (!define.isFilterObject() && keep(define)) list.push_back(&define);
    for (auto& alias : effects.aliases)
        if (!alias->isFilterObject() && keep(*alias)) list.push_back(alias.get());
    // Stability matters for equal order values: effects were pushed first, so they stay ahead of
    // aliases. For example, an effect with order 10 and aliases with 10 and 5 come out as alias 5,
    // effect 10, alias 10.
    std::stable_sort(
        list.begin(), list.end(),
        [](const Effect::EffectMenuDefine* a, const Effect::EffectMenuDefine* b) { return a->order < b->order; });
    return list;
}

// The group label of the effect's own registry entry. An effect whose entry is gone (a plug-in that is no
// longer loaded) gives no switch list rather than an error out of a menu handler.
const std::wstring* ownGroup(Effect::EffectService& effects, const Effect::EffectBase& effect, const char* place) {
    // The effect is found by name, and the pointer returned leads into the registry entry, so
    // callers use it at once and do not store it.
    Effect::EffectDefine* define = effects.tryFindEffect(effect.name);
    if (define) return &define->label.value();
    System::Log::warn(place, L"not found effect. %s", effect.name);
    return nullptr;
}

// Form B over a switch list: the candidates of the group, each replacing or taking the place of current.
void appendSwitchList(Window::BaseMenu& menu, const std::vector<Effect::EffectMenuDefine*>& list,
                      const std::wstring& group, const std::shared_ptr<Edit::Object>& object,
                      Effect::EffectBase* current, Effect::EffectBase* reference, bool replace) {
    // Groups are compared by the whole untranslated label, so the choice is the same in every
    // language. current only decides the check mark; reference and replace are handed on to
    // addToObject. The command shares ownership of object but holds reference as a bare pointer,
    // which has to be valid still when the item is chosen.
    for (Effect::EffectMenuDefine* define : list) {
        if (define->isHidden() || define->label.value() != group) continue;
        const Window::BaseMenu::Item item = menu.setRadioCheck(insertMenuDefineEntry(
            menu, *define, [define, object, reference, replace] { define->addToObject(object, reference, replace); }));
        Window::BaseMenu::checkItem(item, current && define->isDefineOf(*current));
    }
}

}  // namespace

const wchar_t* getMenuDefineLabel(const MenuDefineBase& define) { return translateLabel(define.label.value()); }

const wchar_t* getMenuDefineLabel(const Media::FontDefine& define) { return translateLabel(define.label.value()); }

namespace {

// Decides by the dynamic type; the pointer casts give null for other definitions and do not throw.
// getMenuDefineText and insertMenuDefineEntry both ask here, so a text and its inserted item
// follow the same rule. A new kind of definition named by the user has to be added to this test.
bool isNamedByTheUser(const MenuDefineBase& define) {
    return dynamic_cast<const Effect::AliasDefine*>(&define) ||
           dynamic_cast<const Effect::PresetColorDefine*>(&define) ||
           dynamic_cast<const Effect::MovementParamsDefine*>(&define);
}

}  // namespace

std::wstring getMenuDefineText(const MenuDefineBase& define) {
    if (isNamedByTheUser(define)) return Window::BaseMenu::literalText(define.getDisplayName());
    return define.getDisplayName();
}

Window::BaseMenu::Item insertMenuDefineEntry(Window::BaseMenu& menu, const MenuDefineBase& define,
                                             Window::BaseMenu::Command command) {
    if (isNamedByTheUser(define)) return menu.insertLiteralItem(define.getDisplayName(), std::move(command));
    return menu.insertItem(define.getDisplayName(), std::move(command));
}

Window::BaseMenu::Item insertMenuDefineEntry(Window::BaseMenu& menu, const Media::FontDefine& define,
                                             Window::BaseMenu::Command command) {
    const std::wstring name = define.getDisplayName();
    const Window::BaseMenu::Item item = menu.insertItem(name, std::move(command));
    // A face name is the font maker's, not a label of the program: one the language leaves as it is shows
    // as written, its "&" not taken for a mnemonic. A translation the language gives stays as it wrote it.
    Window::MenuEntry* entry = item.menu ? item.menu->findItem(item.id) : nullptr;
    // Equal text means that insertItem left the name alone. A face called "R&D" is then stored as
    // "R&&D"; a translated text differs from the name and is not touched.
    if (entry && entry->text == name) entry->text = getMenuDefineText(define);
    return item;
}

std::wstring getMenuDefineText(const Media::FontDefine& define) {
    return Window::BaseMenu::literalText(define.getDisplayName());
}

void markMenuDefineItem(Window::BaseMenu& menu, Window::BaseMenu& target, const Window::BaseMenu::Item& item) {
    Window::BaseMenu::checkItem(target.setRadioCheck(item), true);
    // When target is menu itself the item sits at the top level, and there is no sub-menu entry to
    // mark as well.
    if (&target != &menu) checkAt(menu, menu.findItemPosition(target));
}

// Walks the path one component at a time and goes down one level for each. For "A\B\C" it looks up
// the keys "A", "A\B" and "A\B\C" and returns the sub-menu of the last one.
Window::BaseMenu& insertMenuDefineItem(const wchar_t* path, Window::BaseMenu& menu, MenuDefineCache& cache) {
    if (!path || !*path) return menu;
    const std::wstring_view whole(path);
    // Holds the path from the top and not just the component, so that "A\X" and "B\X" get separate
    // sub-menus although both show "X".
    std::wstring key;
    Window::BaseMenu* current = &menu;
    std::size_t begin = 0;
    for (std::size_t depth = 1;; ++depth) {
        // The deepest allowed sub-menu takes the rest of the path as its text.
        const std::size_t end = depth == kMaxLabelDepth ? std::wstring_view::npos : whole.find(L'\\', begin);
        // A count of npos makes substr run to the end of the path. A trailing backslash is fine
        // too: for "A\" begin becomes 2, equal to the length, and substr gives an empty component
        // instead of throwing.
        const std::wstring component(whole.substr(begin, end == std::wstring_view::npos ? end : end - begin));
        // Every component after the first is joined with a backslash, so that an empty first one stays its own.
        if (begin != 0) key += L'\\';
        key += component;
        auto found = cache.find(key);
        // A sub-menu is attached to its parent only on the first visit; later entries with the
        // same path merely descend through it.
        if (found == cache.end()) found = cache.emplace(key, Window::BaseMenu(*current, component)).first;
        // Elements of an unordered_map keep their address when others are added, so this pointer,
        // and the reference returned at the end, survive later inserts into the same cache.
        current = &found->second;
        if (end == std::wstring_view::npos) break;
        begin = end + 1;
    }
    return *current;
}

void appendLayerObjectMenu(Window::BaseMenu& menu, std::int32_t layer, std::int32_t frame, std::uint8_t group) {
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!effects) return;
    const bool asFilterObject = group == kFilterObjectMenu;
    appendDefines(
        menu, effects->getEffectMenuList(group, 0),
        [layer, frame, asFilterObject](Effect::EffectMenuDefine* define) {
            // Layer and frame are copied when the menu is built, so the object is created at the
            // position the menu was opened for, even if the cursor has moved since.
            return [define, layer, frame, asFilterObject] { define->createObject(layer, frame, asFilterObject); };
        },
        kNoMark);
}

void appendFilterEffectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object, std::uint8_t kind,
                            std::uint8_t media, Effect::EffectBase* reference) {
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!effects || !object) return;
    // Stays null for kinds other than input and output, and then no entry is marked.
    const Effect::EffectBase* current = nullptr;
    const auto& list = object->effects;
    const bool inputFirst = !list.empty() && list.front()->kind == Effect::EffectBase::kInput;
    if (kind == Effect::EffectBase::kInput && inputFirst) current = list.front().get();
    // An output is looked for only in second place behind an input. An object whose single effect
    // is an input therefore marks nothing in the output list.
    if (kind == Effect::EffectBase::kOutput && inputFirst && list.size() > 1) current = list[1].get();
    appendDefines(
        menu, effects->getEffectMenuList(kind, media),
        [object, reference](Effect::EffectMenuDefine* define) {
            return [define, object, reference] { define->addToObject(object, reference, false); };
        },
        [current](const Effect::EffectMenuDefine& define) { return current && define.isDefineOf(*current); });
}

void appendFilterObjectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                            Effect::EffectBase* effect) {
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!effects || !object || !effect) return;
    const std::wstring* group = ownGroup(*effects, *effect, "Menu::appendFilterObjectMenu");
    if (!group) return;
    // The list depends on the object that holds the effect, not on the effect: inside a filter
    // object the content list is used, elsewhere the filter effect list.
    const std::uint8_t kind = object->isFilterObject() ? kFilterObjectContentMenu : kFilterEffectMenu;
    // The same effect is passed as current and as reference with replace set, so the entry checked
    // is also the one that a choice exchanges.
    appendSwitchList(menu, effects->getEffectMenuList(kind, effect->media), *group, object, effect, effect, true);
}

void appendEffectMenuTree(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                          Effect::EffectBase* input, Effect::EffectBase* output) {
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!effects || !object || !input) return;
    const std::wstring* inputGroup = ownGroup(*effects, *input, "Menu::appendEffectMenuTree");
    if (!inputGroup) return;
    const std::uint8_t media = input->media;
    // A function that makes tests: given a kind it returns the predicate for candidates. media is
    // copied into it, so inputs and outputs are both filtered by the input's media.
    auto ofKind = [media](std::uint8_t kind) {
        return [media, kind](Effect::EffectMenuDefine& define) {
            return define.getKind() == kind && Effect::mediaPassesMenu(media, define.getMedia());
        };
    };
    std::vector<Effect::EffectMenuDefine*> inputs = candidates(*effects, ofKind(Effect::EffectBase::kInput));
    // An object that controls other layers keeps its input: only the current one is offered.
    if (object->controlsLayers)
        std::erase_if(inputs, [input](const Effect::EffectMenuDefine* define) { return !define->isDefineOf(*input); });
    appendSwitchList(menu, inputs, *inputGroup, object, input, nullptr, false);
    if (!output) return;
    // Looked up before the separator is inserted, so an output without a registry entry does not
    // leave a separator at the end of the menu.
    const std::wstring* outputGroup = ownGroup(*effects, *output, "Menu::appendEffectMenuTree");
    if (!outputGroup) return;
    if (!inputs.empty()) menu.insertSeparator();
    // As with the inputs, no reference is given and replace is false, unlike in
    // appendFilterObjectMenu, where the command names the effect to exchange.
    appendSwitchList(menu, candidates(*effects, ofKind(Effect::EffectBase::kOutput)), *outputGroup, object, output,
                     nullptr, false);
}

void appendEffectMenuTreeChecked(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                                 Effect::EffectBase* effect) {
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!effects || !object || !effect) return;
    const std::wstring* group = ownGroup(*effects, *effect, "Menu::appendEffectMenuTreeChecked");
    if (!group) return;
    const std::uint8_t media = effect->media;
    // All four conditions must hold, on top of the exclusion of filter objects in candidates.
    // Aliases pass through the same test as registered effects.
    const auto list = candidates(*effects, [media](Effect::EffectMenuDefine& define) {
        return define.getKind() == Effect::EffectBase::kControl && Effect::mediaPassesMenu(media, define.getMedia()) &&
               define.getSubMedia() == 5 && define.isFilterObjectUsable();
    });
    appendSwitchList(menu, list, *group, object, effect, nullptr, false);
}

void appendMovementMenu(Window::BaseMenu& menu, Effect::EffectItemNumber& item,
                        std::function<void(Effect::MovementDefine*)> action) {
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!effects) return;
    // One function object is shared by the commands of all entries. It outlives this call for as
    // long as a command holds it, and state captured in action exists once instead of once per
    // entry.
    auto shared = std::make_shared<std::function<void(Effect::MovementDefine*)>>(std::move(action));
    // Compared by address with the movement each definition owns; a null current marks nothing.
    const Effect::MovementBase* current = item.movement();
    appendDefines(
        menu, effects->getMovementList(item.movementListFilter),
        [shared](Effect::MovementDefine* define) { return [shared, define] { (*shared)(define); }; },
        [current](const Effect::MovementDefine& define) { return current && define.movement.get() == current; });
}

void appendPresetColorMenu(Window::BaseMenu& menu, std::function<void(Effect::PresetColorDefine*)> action) {
    Effect::EffectService* effects = Effect::EffectService::instance();
    if (!effects) return;
    auto shared = std::make_shared<std::function<void(Effect::PresetColorDefine*)>>(std::move(action));
    // The palette gives pointers to const, while appendDefines and action work with mutable ones.
    // Only the pointers are copied into this list, so action receives the palette's own
    // definitions.
    std::vector<Effect::PresetColorDefine*> list;
    for (const Effect::PresetColorDefine* define : effects->palettes.getPresetColorList())
        list.push_back(const_cast<Effect::PresetColorDefine*>(define));
    appendDefines(
        menu, list, [shared](Effect::PresetColorDefine* define) { return [shared, define] { (*shared)(define); }; },
        kNoMark);
}

void appendFontMenu(Window::BaseMenu& menu, std::function<void(Media::FontDefine*)> action, const wchar_t* current) {
    const Media::FontManager* fonts = System::Singleton<Media::FontManager>::instance();
    if (!fonts) return;
    auto shared = std::make_shared<std::function<void(Media::FontDefine*)>>(std::move(action));
    // A view cannot be made from a null pointer, hence the fallback. It borrows the caller's text,
    // which is enough because the marks are set before this function returns and no command
    // captures it.
    const std::wstring_view face = current ? current : L"";
    // The mark compares the stored name of the font, not the display name or the label, so
    // translation does not affect it.
    appendDefines(
        menu, fonts->getFontDefineList(),
        [shared](Media::FontDefine* define) { return [shared, define] { (*shared)(define); }; },
        [face](const Media::FontDefine& define) { return std::wstring_view(define.name) == face; });
}

}  // namespace Menu
