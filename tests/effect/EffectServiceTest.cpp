// The effect registry: registration numbers, first-registration-wins keys, failures that use up their
// number, instance making, lookups, the menu lists and their filters, aliases and the file-type answers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "effect/AliasDefine.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effect/Movements.h"
#include "support/LogCapture.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace {

using Effect::EffectBase;
using Effect::EffectMenuDefine;
using Effect::EffectService;
using RegistryTest::Declaration;
using RegistryTest::DeclaredEffect;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test queues its registrations with declare and step, and they run in the order of those
// calls when build() makes the registry. Settings and alias files that registration has to see
// must therefore be written before build(). The messages of failed registrations gather in errors,
// in the same order.
class Registry : public RegistryTest::RegistryFixture {
protected:
    // Works on any list of pointers whose entries have getName(), so effects, aliases and modes
    // share it. The names are copied to strings, so lists are compared by their text and not by
    // pointer.
    template <typename List>
    static std::vector<std::wstring> names(const List& list) {
        std::vector<std::wstring> out;
        for (const auto* entry : list) out.push_back(entry->getName());
        return out;
    }
};

// An effect whose constructor throws, as one whose shaders cannot be made would.
class FailingEffect : public EffectBase {
public:
    FailingEffect() { throw std::runtime_error("shader failed"); }
    // This is never reached through an object, since the constructor throws before one exists. It
    // is defined only because the class must not be abstract.
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
};

// An effect whose shared resources cannot be made.
class ResourceFailingEffect : public EffectBase {
public:
    // The constructor succeeds and sets a name, so this class fails one step later than
    // FailingEffect, in createResource. Its message is still expected to carry the type name and
    // not 壊れ.
    ResourceFailingEffect() {
        name = L"壊れ";
        kind = kFilter;
        media = kVideo;
    }
    std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<ResourceFailingEffect>(); }
    void createResource() override { throw std::runtime_error("CreatePixelShader failed"); }
};

// An effect whose shared resources are counted: made once per class, shared by every instance.
class SharingEffect : public EffectBase {
public:
    SharingEffect() {
        name = L"共有";
        kind = kFilter;
        media = kVideo;
    }
    std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<SharingEffect>(); }
    void createResource() override {
        // The counter goes up before its value is stored, so the first resource holds 1. The tests
        // compare the pointers, not this number.
        ++created;
        resource = std::make_shared<int>(created);
    }
    void shareResource(const EffectBase& prototype) override {
        // The cast is unchecked, so the prototype passed in must be a SharingEffect. Copying the
        // shared_ptr makes the instance a further owner of the same int and does not make a new
        // one.
        resource = static_cast<const SharingEffect&>(prototype).resource;
    }
    std::shared_ptr<int> resource;
    // Static, so the count outlives a single test; a test that reads it has to set it to 0 first.
    static inline int created = 0;
};

TEST_F(Registry, NumbersRunThroughModesEffectsAndAliases) {
    declare({L"A"});
    declare({L"B"});
    writeData("Alias/saved.object", "");
    writeData("Alias/saved.effect", "");
    EffectService& service = build();

    EXPECT_TRUE(service.ready);
    // The nine built-in modes are registered ahead of the declared effects and take 0 to 8, so the
    // first effect in each test gets 9. The other numbers expected in these tests build on that.
    EXPECT_EQ(service.movements.size(), 9u);
    EXPECT_EQ(service.findMovement(L"移動無し").order, 0);
    EXPECT_EQ(service.findMovement(L"移動量指定").order, 8);
    EXPECT_EQ(service.findEffect(L"A").order, 9);
    EXPECT_EQ(service.findEffect(L"B").order, 10);
    ASSERT_EQ(service.aliases.size(), 2u);
    // Aliases continue the same run after the last effect, object aliases before effect aliases: A
    // is 9, B is 10, saved.object is 11 and saved.effect is 12.
    EXPECT_EQ(service.aliases[0]->kind, EffectMenuDefine::kObjectAlias);
    EXPECT_EQ(service.aliases[0]->order, 11);
    EXPECT_EQ(service.aliases[1]->kind, EffectMenuDefine::kEffectAlias);
    EXPECT_EQ(service.aliases[1]->order, 12);
    // sequence holds the next free number, one past the last number given out.
    EXPECT_EQ(service.sequence, 13u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Registry, ModeReferencesAreTheRegisteredBuiltinModes) {
    EffectService& service = build();
    // The addresses are compared, so the entry must hold the built-in object itself and not an
    // equal copy. Code that compares modes by address depends on this.
    EXPECT_EQ(service.noMove->movement.get(), &Effect::Movements::noMove());
    EXPECT_EQ(service.linearSpeed->movement.get(), &Effect::Movements::linearSpeed());
    EXPECT_EQ(service.movieRange->movement.get(), &Effect::Movements::movieRange());
    // Names in files resolve through the registry while it exists.
    EXPECT_EQ(Effect::Movements::tryFind(L"補間移動"), service.findMovement(L"補間移動").movement.get());
}

TEST_F(Registry, DuplicateKeyKeepsTheFirstAndUsesUpItsNumber) {
    declare({L"A", EffectBase::kFilter, EffectBase::kVideo, 1, L"first"});
    declare({L"A", EffectBase::kFilter, EffectBase::kVideo, 1, L"second"});
    declare({L"C"});
    step([](EffectService& service) {
        // The lambda captures the mode by value, so the maker hands over the very object that is
        // already registered as 直線移動. The key clashes because the name is the same.
        const auto& mode = Effect::Movements::builtin()[2];
        EXPECT_EQ(service.registerMovement([mode] { return mode; }, "class Effect::LinearMove"), nullptr);
    });
    EffectService& service = build();

    EXPECT_EQ(service.findEffect(L"A").label, L"first");
    // The first A takes 9, the refused one uses up 10, and C gets 11. The refused mode comes after
    // C in the queue, so it does not shift C.
    EXPECT_EQ(service.findEffect(L"C").order, 11);
    ASSERT_EQ(errors.size(), 2u);
    // Once an object has been made, a refusal is reported under the entry's own name. The type
    // name passed in is used when the making itself fails.
    EXPECT_EQ(errors[0], "Failed to register effect. [A]\n\nDuplicate effects with the same key exist.");
    EXPECT_EQ(errors[1], "Failed to register movement. [直線移動]\n\nDuplicate movements with the same key exist.");
}

// A mode under a name of its own, as a script file gives one.
class NamedMove : public Effect::MovementBase {
public:
    explicit NamedMove(const wchar_t* name) : MovementBase(name) {}
};

// Names come from script files and plug-ins. Each file that names an entry writes the name on one line, and
// a number item writes its mode's name between values and parameters that "," and "|" separate: a name the
// files cannot carry is refused with a message (its number used up), any other character is kept as it is.
TEST_F(Registry, NamesTheFilesCannotCarryAreRefused) {
    // These strings must live until build() has run, because the declarations keep pointers to
    // their text. The empty name is accepted like any other.
    const std::vector<std::wstring> kept = {L"%s%n", L"[x]=y", L";ぼかし", L" spaced ", L"a\\b", L""};
    for (const std::wstring& name : kept) declare({name.c_str()});
    declare({L"line\nbreak"});
    declare({L"ends\r"});
    for (const wchar_t* name : {L"ease,in", L"a|b", L"two\nlines", L"easy (slow)"})
        step([name](EffectService& service) {
            // Capturing the bare pointer is enough here: it points to a string literal, which
            // outlives the queued step.
            service.registerMovement([name] { return std::make_shared<NamedMove>(name); }, "class NamedMove");
        });
    declare({L"after"});
    EffectService& service = build();

    for (const std::wstring& name : kept) EXPECT_NE(service.tryFindEffect(name), nullptr) << System::wideToUtf8(name);
    EXPECT_EQ(service.effects.size(), kept.size() + 1);
    // Nine built-in modes plus "easy (slow)", the one name of the four that holds no comma, bar or
    // line break.
    EXPECT_EQ(service.movements.size(), 10u);
    EXPECT_NE(service.tryFindMovement(L"easy (slow)"), nullptr);
    // The 6 stands for the refused and accepted entries between the kept names and this one: two
    // effects with line breaks and four modes. Traced through: modes 0 to 8, kept names 9 to 14,
    // refused effects 15 and 16, modes 17 to 20, so "after" gets 21.
    EXPECT_EQ(service.findEffect(L"after").order, 9 + static_cast<std::int32_t>(kept.size()) + 6);
    EXPECT_THAT(errors,
                ElementsAre("Failed to register effect. [line\nbreak]\n\nThe effect name holds a line break.",
                            "Failed to register effect. [ends\r]\n\nThe effect name holds a line break.",
                            "Failed to register movement. [ease,in]\n\nThe movement name holds \",\" or \"|\".",
                            "Failed to register movement. [a|b]\n\nThe movement name holds \",\" or \"|\".",
                            "Failed to register movement. [two\nlines]\n\nThe movement name holds a line break."));
}

TEST_F(Registry, ThrowingConstructorLeavesNoEntryAndTheNextKeepsItsNumber) {
    declare({L"A"});
    step([](EffectService& service) {
        EXPECT_EQ(service.registerEffect<FailingEffect>("class Effect::FailingEffect"), nullptr);
    });
    step([](EffectService& service) {
        EXPECT_EQ(service.registerEffect<ResourceFailingEffect>("class Effect::ResourceFailingEffect"), nullptr);
    });
    declare({L"D"});
    EffectService& service = build();

    EXPECT_EQ(service.effects.size(), 2u);
    EXPECT_EQ(service.tryFindEffect(L"壊れ"), nullptr);
    // A is 9, the two failures use up 10 and 11, and D gets 12. Numbers are not handed back,
    // whether the failure comes in the constructor or in createResource.
    EXPECT_EQ(service.findEffect(L"D").order, 12);
    ASSERT_EQ(errors.size(), 2u);
    // Both failures are named by the type string given to registerEffect, followed by the text of
    // the exception.
    EXPECT_EQ(errors[0], "Failed to register effect. [class Effect::FailingEffect]\n\nshader failed");
    EXPECT_EQ(errors[1],
              "Failed to register effect. [class Effect::ResourceFailingEffect]\n\nCreatePixelShader failed");
    // Nothing of the failed class reached the settings.
    registry.reset();
    // The settings are written when the registry is released, so the check has to follow the
    // reset. The section of D shows that the writing did take place, which gives the missing
    // section its meaning.
    EXPECT_FALSE(document().hasSection("Effect.壊れ"));
    EXPECT_TRUE(document().hasSection("Effect.D"));
}

// A mode whose making throws is reported under its class's type name, uses up its number and leaves no
// entry; every registration that succeeds leaves one INFO line naming the entry.
TEST_F(Registry, AThrowingModeIsReportedAndEveryRegistrationIsLogged) {
    step([](EffectService& service) {
        // The return type is spelled out because a lambda that only throws would otherwise be
        // deduced to return void.
        EXPECT_EQ(service.registerMovement(
                      []() -> std::shared_ptr<Effect::MovementBase> { throw std::runtime_error("mode failed"); },
                      "class Effect::BrokenMove"),
                  nullptr);
        service.registerMovement([] { return std::make_shared<NamedMove>(L"late"); }, "class NamedMove");
    });
    declare({L"E"});
    ::Test::LogCapture log;
    // The log capture is opened before this call because the registrations, those of the built-in
    // modes included, happen inside build().
    EffectService& service = build();

    EXPECT_EQ(service.movements.size(), 10u);
    // The throwing mode uses up 9, so "late" gets 10 and E gets 11.
    EXPECT_EQ(service.findMovement(L"late").order, 10);
    EXPECT_EQ(service.findEffect(L"E").order, 11);
    EXPECT_THAT(errors, ElementsAre("Failed to register movement. [class Effect::BrokenMove]\n\nmode failed"));
    std::vector<std::string> movementLines, effectLines;
    for (const auto& entry : log.ofType("INFO")) {
        // The lines are picked by the function that wrote them, so other INFO lines from the build
        // cannot upset the counts.
        if (entry.place == "Effect::EffectService::registerMovement") movementLines.push_back(entry.message);
        if (entry.place == "Effect::EffectService::registerEffect") effectLines.push_back(entry.message);
    }
    // Nine built-in modes and "late"; the mode that threw leaves no line. The check is fatal
    // because front() and back() must not be called on an empty vector.
    ASSERT_EQ(movementLines.size(), 10u);
    EXPECT_EQ(movementLines.front(), "register movement [移動無し]");
    EXPECT_EQ(movementLines.back(), "register movement [late]");
    EXPECT_THAT(effectLines, ElementsAre("register effect [E]"));
}

TEST_F(Registry, InstancesShareTheResourcesMadeOnceOnThePrototype) {
    SharingEffect::created = 0;
    step([](EffectService& service) { service.registerEffect<SharingEffect>("class SharingEffect"); });
    EffectService& service = build();

    // The static cast is valid because 共有 is registered by SharingEffect alone in this test.
    auto first = std::static_pointer_cast<SharingEffect>(service.createEffect(L"共有"));
    auto second = std::static_pointer_cast<SharingEffect>(service.createEffect(L"共有"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // One creation for two instances: createResource ran for the prototype, and createEffect
    // passed the result on through shareResource.
    EXPECT_EQ(SharingEffect::created, 1);
    // Pointer equality shows real sharing. Two separate resources with equal numbers would fail
    // here.
    EXPECT_EQ(first->resource, second->resource);
    EXPECT_EQ(first->resource,
              std::static_pointer_cast<SharingEffect>(service.findEffect(L"共有").prototype)->resource);
    EXPECT_TRUE(service.findEffect(L"共有").isDefineOf(*first));
}

TEST_F(Registry, LookupFailures) {
    declare({L"A"});
    EffectService& service = build();
    ::Test::LogCapture log;

    // createEffect answers an unknown name with null and logs no error, whereas findEffect throws.
    // Callers that use createEffect must check the result.
    EXPECT_EQ(service.createEffect(L"missing"), nullptr);
    EXPECT_EQ(log.count("ERROR"), 0u);
    try {
        service.findEffect(L"missing");
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        // The whole text is compared, line breaks included. The effect message carries the name
        // asked for as a note; the movement message below has no such part.
        EXPECT_STREQ(error.what(),
                     "not found effect.\n\n[Note]\nmissing\n\n[Place]\nEffect::EffectService::findEffect()");
    }
    try {
        service.findMovement(L"missing");
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "not found movement.\n\n[Place]\nEffect::EffectService::findMovement()");
    }
    // Exact comparison: no case folding, no prefix match.
    EXPECT_EQ(service.tryFindEffect(L"a"), nullptr);
    EXPECT_EQ(service.tryFindEffect(L"A "), nullptr);
}

TEST_F(Registry, OldScriptNamesAreMappedThroughEffectConf) {
    declare({L"新名"});
    declare({L"旧名"});
    EffectService& service = build();
    System::IniFile conf;
    conf.loadMemory("[OldScript]\nold=新名\n旧名=新名\nblank=\n");
    // The registry is given a bare pointer to this local document, so it has to be taken back
    // before the test ends and conf is destroyed.
    Effect::setEffectSettingsDocument(&conf);

    EXPECT_EQ(service.findOldScriptEffect(L"old").getName(), std::wstring(L"新名"));
    // A registered name wins over the mapping.
    EXPECT_EQ(service.findOldScriptEffect(L"旧名").getName(), std::wstring(L"旧名"));
    // A name that is neither registered nor mapped throws, as findEffect does, and no null comes
    // back.
    EXPECT_THROW(service.findOldScriptEffect(L"unknown"), std::exception);
    // A row without a new name maps nothing: the error names the effect the file asked for.
    try {
        service.findOldScriptEffect(L"blank");
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("blank"));
    }
    Effect::setEffectSettingsDocument(nullptr);
}

TEST_F(Registry, MenuListFilters) {
    using E = EffectBase;
    declare({L"in", E::kInput, E::kVideo, 1});
    declare({L"inAudio", E::kInput, E::kAudio, 2});
    declare({L"out", E::kOutput, E::kVideo, 1});
    // The last value marks an effect as usable in a filter object. Exactly the three entries
    // declared with true come back for kind 202.
    declare({L"filter", E::kFilter, E::kVideo, 1, L"", true});
    declare({L"local", E::kFilter, E::kVideo, 1, L"", false});
    declare({L"audio", E::kFilter, E::kAudio, 2, L"", true});
    declare({L"both", E::kFilter, E::kVideoAudio, 3, L"", false});
    declare({L"camera", E::kFilter, E::kCameraLight, 4});
    declare({L"control", E::kControl, E::kVideo, 1});
    declare({L"change", E::kControl, E::kVideo, 5, L"", true});
    EffectService& service = build();

    // Kind 0 and media 0 mean no restriction. An entry for both video and audio answers to 1, 2
    // and 3, and media 3 also takes entries that have only one of the two, so kind 3 with media 3
    // gives filter, local, audio and both. Media 5 matches nothing, so this is not a plain test
    // for common bits. Of the two kControl entries, control is listed under 200, and change under
    // 4 and 202.
    const struct {
        std::uint8_t kind, media;
        std::vector<std::wstring> expected;
    } cases[] = {
        {0, 0, {L"in", L"inAudio", L"out", L"filter", L"local", L"audio", L"both", L"camera", L"control", L"change"}},
        {0, 5, {}},
        {3, 0, {L"filter", L"local", L"audio", L"both", L"camera"}},
        {3, 1, {L"filter", L"local", L"both"}},
        {3, 2, {L"audio", L"both"}},
        {3, 3, {L"filter", L"local", L"audio", L"both"}},
        {3, 4, {L"camera"}},
        {200, 0, {L"in", L"inAudio", L"control"}},
        {201, 0, {L"filter", L"local", L"audio", L"both", L"camera"}},
        {202, 0, {L"filter", L"audio", L"change"}},
        {203, 1, {L"filter"}},
        {4, 0, {L"change"}},
        {2, 1, {L"out"}},
    };
    for (const auto& c : cases) {
        // The casts to int make a failure print numbers; a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(names(service.getEffectMenuList(c.kind, c.media)), c.expected)
            << "kind " << int(c.kind) << " media " << int(c.media);
    }
}

TEST_F(Registry, MenuListsFollowTheStoredOrderAndLeaveOutTheFilterObject) {
    declare({L"first"});
    declare({L"second"});
    declare({L"third"});
    declare({L"holder", EffectBase::kControl, EffectBase::kVideoAudio, 3});
    // A stored order replaces the registration number, so it must be in the document before
    // build(). Here first moves from 9 to 100, while second, third and holder keep 10, 11 and 12.
    document().findOrAddValue("Effect.first", "order").text = "100";
    EffectService& service = build();
    // The flag is set after registration and still takes effect, so the menu list reads it no
    // earlier than the call.
    service.findEffect(L"holder").filterObject = true;

    EXPECT_EQ(names(service.getEffectMenuList(0, 0)), (std::vector<std::wstring>{L"second", L"third", L"first"}));
    // The sorted list of all effects keeps the filter object; only the menu list leaves it out.
    EXPECT_EQ(names(service.getSortedEffectDefines()),
              (std::vector<std::wstring>{L"second", L"third", L"holder", L"first"}));
}

// Entries whose stored orders are equal (a hand-edited settings file) keep the order they were registered
// in, whatever order the registry's map holds them in.
TEST_F(Registry, EqualStoredOrdersKeepTheRegistrationOrder) {
    std::vector<std::wstring> declared;
    // Without the reserve, growth would move the strings, and short text stored inside a string
    // object would move with it, leaving the declarations with dangling pointers.
    declared.reserve(24);  // the declarations keep pointers to the names
    for (int i = 0; i < 24; ++i) {
        declared.push_back(L"entry" + std::to_wstring(i));
        declare({declared.back().c_str()});
    }
    for (const std::wstring& name : declared)
        document().findOrAddValue("Effect." + System::wideToUtf8(name), "order").text = "7";
    EffectService& service = build();
    // The expected order differs from sorting by name, which would put entry10 ahead of entry2.
    // Code that sorts these lists has to keep equal orders in registration order.
    EXPECT_EQ(names(service.getEffectMenuList(0, 0)), declared);
}

TEST_F(Registry, AliasesAreListedWithEffectsAndAnswerFromTheirFile) {
    declare({L"filter", EffectBase::kFilter, EffectBase::kVideo, 1, L"", true});
    declare({L"sound", EffectBase::kInput, EffectBase::kAudio, 2});
    writeData("Alias/fx.effect", "[Effect.0]\neffect.name=filter\n");
    writeData("Alias/fx.object", "[0.0]\neffect.name=sound\n");
    writeData("Alias/both.effect", "[0.0]\neffect.name=sound\n[Effect.0]\neffect.name=filter\n");
    writeData("Alias/empty.effect", "[Other]\nx=1\n");
    writeData("Alias/gone.effect", "[Effect.0]\neffect.name=removed\n");
    EffectService& service = build();
    ::Test::LogCapture log;

    // Effects come first and aliases after them. The alias "both" appears for video, which only
    // filter can supply, so its [Effect.0] counts although [0.0] stands first in the file. The
    // aliases empty and gone answer media 0 and do not match.
    EXPECT_EQ(names(service.getEffectMenuList(201, 1)), (std::vector<std::wstring>{L"filter", L"both", L"fx"}));
    // The fx listed here is the object alias, whose effect is sound; the fx above is the effect
    // alias of the same name.
    EXPECT_EQ(names(service.getEffectMenuList(200, 2)), (std::vector<std::wstring>{L"sound", L"fx"}));

    Effect::AliasDefine* empty = nullptr;
    Effect::AliasDefine* gone = nullptr;
    for (auto& alias : service.aliases) {
        if (alias->name == L"empty") empty = alias.get();
        if (alias->name == L"gone") gone = alias.get();
    }
    ASSERT_TRUE(empty && gone);
    EXPECT_EQ(empty->getMedia(), 0);
    EXPECT_EQ(empty->getSubMedia(), 0);
    EXPECT_FALSE(empty->isFilterObjectUsable());
    EXPECT_EQ(gone->getMedia(), 0);
    // An alias that names an unregistered effect is an ordinary case, for example after a plug-in
    // is removed, so it must not log an error.
    EXPECT_EQ(log.count("ERROR"), 0u);
    // Read again at the next question: the file now names a known effect.
    writeData("Alias/gone.effect", "[Effect.0]\neffect.name=filter\n");
    // No reload lies between the two answers, so the alias must not keep the media from its first
    // reading.
    EXPECT_EQ(gone->getMedia(), EffectBase::kVideo);
    EXPECT_TRUE(gone->isFilterObjectUsable());
}

// Alias files are edited by hand and carried between machines: a section header without keys does not count
// as the first effect, and a file that is torn, binary, or holds its effect name in another code page answers
// media 0 without a word, as a file without sections does.
TEST_F(Registry, HandEditedAndDamagedAliasFilesAnswerTheirFirstEffectOrNothing) {
    // The bytes are a std::string because the binary row starts with a zero byte, which would end
    // a C string at once. That row passes its length, 14, for the same reason.
    struct Case {
        const char* file;
        std::string bytes;
        std::uint8_t media;
    };
    // In bare.object the empty [Effect.0] is skipped and [Object.0] answers with audio. In
    // unnamed.effect the first section does have a key, so it counts as the first effect; having
    // no name it gives 0, and the search does not go on to [0.0].
    const std::vector<Case> cases = {
        {"crlf.effect", "[Effect.0]\r\neffect.name=filter\r\n", EffectBase::kVideo},
        {"bare.object", "[Effect.0]\n[Object.0]\neffect.name=sound\n", EffectBase::kAudio},
        {"unnamed.effect", "[Effect.0]\nlevel=3\n[0.0]\neffect.name=sound\n", 0},
        {"blank.effect", "[Effect.0]\neffect.name=\n", 0},
        {"torn.effect", "[Effect.0]\neffect.na", 0},
        {"sjis.effect", "[Effect.0]\neffect.name=\x82\xDA\x82\xA9\x82\xB5\n", 0},
        {"binary.effect", std::string("\x00\xFF[\x01=\n\x89PNG\r\n\x1A\n", 14), 0},
    };
    declare({L"filter", EffectBase::kFilter, EffectBase::kVideo, 1, L"", true});
    declare({L"sound", EffectBase::kInput, EffectBase::kAudio, 2});
    declare({L"ぼかし", EffectBase::kFilter, EffectBase::kVideo, 1});
    for (const Case& c : cases) writeData(std::string("Alias/") + c.file, c.bytes);
    EffectService& service = build();
    ::Test::LogCapture log;
    // Every file gets an entry, even a damaged one: the listing goes by file name, and the content
    // matters only when the alias is asked.
    ASSERT_EQ(service.aliases.size(), cases.size());
    for (const Case& c : cases) {
        const std::string file = c.file;
        const std::wstring name = System::utf8ToWide(file.substr(0, file.find('.')));
        Effect::AliasDefine* alias = nullptr;
        for (auto& entry : service.aliases)
            if (entry->name == name) alias = entry.get();
        ASSERT_NE(alias, nullptr) << c.file;
        EXPECT_EQ(alias->getMedia(), c.media) << c.file;
        EXPECT_EQ(alias->getSubMedia(), c.media) << c.file;
        // The rows that expect video all lead to filter, which is declared usable in a filter
        // object, so the media also decides this answer. The audio effect sound is not declared
        // so.
        EXPECT_EQ(alias->isFilterObjectUsable(), c.media == EffectBase::kVideo) << c.file;
    }
    EXPECT_EQ(log.count("ERROR"), 0u);
}

TEST_F(Registry, AliasesOfBothKindsWithOneNameHaveTheirOwnSections) {
    writeData("Alias/same.object", "");
    writeData("Alias/same.effect", "");
    EffectService& service = build();
    ASSERT_EQ(service.aliases.size(), 2u);
    // The kind is part of the section name. With the name alone, both aliases would share one
    // label, order and hide setting.
    EXPECT_EQ(service.aliases[0]->section, "Effect.object.same");
    EXPECT_EQ(service.aliases[1]->section, "Effect.effect.same");
    EXPECT_NE(service.aliases[0]->getFilePath(), service.aliases[1]->getFilePath());
}

// The folder listing matches the extension in any case; the entry must then read the file that was
// listed, not one of the lower-case name that does not exist on a case-sensitive file system.
TEST_F(Registry, AnAliasListedWithACapitalisedExtensionReadsItsOwnFile) {
    declare({L"filter", EffectBase::kFilter, EffectBase::kVideo, 1, L"", true});
    writeData("Alias/Loud.EFFECT", "[Effect.0]\neffect.name=filter\n");
    EffectService& service = build();
    ASSERT_EQ(service.aliases.size(), 1u);
    Effect::AliasDefine& alias = *service.aliases[0];
    EXPECT_EQ(alias.name, L"Loud");
    // The section holds the kind in lower case whatever the file's extension looks like, while the
    // name keeps its capitals. Settings therefore do not depend on how the extension is written.
    EXPECT_EQ(alias.section, "Effect.effect.Loud");
    EXPECT_EQ(alias.getMedia(), EffectBase::kVideo);
    EXPECT_TRUE(alias.isFilterObjectUsable());
    EXPECT_EQ(alias.getFilePath(), System::utf8ToWide((dir.path() / "data" / "Alias" / "Loud.EFFECT").string()));
}

TEST_F(Registry, AliasLabelSurvivesAReload) {
    writeData("Alias/saved.effect", "");
    EffectService& service = build();
    service.setAliasLabel(L"saved", L"mine");
    // Setting a label for a name that no alias has must do nothing, and in particular must not
    // throw or add an entry.
    service.setAliasLabel(L"unknown", L"x");
    // The number is copied out before the reload, because the reload may replace the entries.
    const std::int32_t firstOrder = service.aliases[0]->order;

    writeData("Alias/added.effect", "");
    service.reloadAliases();
    ASSERT_EQ(service.aliases.size(), 2u);
    // The new file comes first by name, so an alias can change its index on a reload. It has to be
    // found again by name; its label and number stay with it.
    EXPECT_EQ(service.aliases[0]->name, L"added");
    EXPECT_EQ(service.aliases[1]->name, L"saved");
    EXPECT_EQ(service.aliases[1]->label, L"mine");
    EXPECT_EQ(service.aliases[1]->order, firstOrder);
}

TEST_F(Registry, LabelListHoldsEachNonEmptyLabelOnceInOrder) {
    declare({L"a", EffectBase::kFilter, 1, 1, L"色調整"});
    declare({L"b", EffectBase::kFilter, 1, 1, L""});
    declare({L"c", EffectBase::kFilter, 1, 1, L"ぼかし"});
    declare({L"d", EffectBase::kFilter, 1, 1, L"色調整"});
    writeData("Alias/z.effect", "");
    EffectService& service = build();
    service.setAliasLabel(L"z", L"自作");
    // The label shared by a and d appears once, at the place of its first use, and the empty label
    // of b is left out. Alias labels follow those of the effects.
    EXPECT_THAT(service.getEffectLabelList(), ElementsAre(L"色調整", L"ぼかし", L"自作"));
}

TEST_F(Registry, MovementListHoldsTheListedModesInOrder) {
    EffectService& service = build();
    // Eight of the nine registered modes; 再生範囲 is left out unless a caller adds it.
    const std::vector<std::wstring> listed = {L"移動無し", L"直線移動",           L"直線移動(時間制御)",
                                              L"補間移動", L"補間移動(時間制御)", L"ランダム移動",
                                              L"瞬間移動", L"移動量指定"};
    EXPECT_EQ(names(service.getMovementList()), listed);

    // The playback-position items add 再生範囲; the list is sorted afterwards.
    const auto withRange = service.getMovementList(
        [&](std::vector<Effect::MovementDefine*>& list) { list.push_back(service.movieRange); });
    ASSERT_EQ(withRange.size(), 9u);
    // The callback appends the mode at the end, yet it comes out at index 1, right after 移動無し.
    // Callers can add entries without caring about their position.
    EXPECT_EQ(withRange[1]->getName(), std::wstring(L"再生範囲"));
}

TEST_F(Registry, InputEffectNameFromTheFileFacts) {
    EffectService& service = build();
    struct Facts {
        EffectService::MediaFileInfo video, audio;
    };
    Facts facts;
    // The probe is static and so shared by the whole process. Its last function refers to the
    // local facts, which lets the loop change the answers without setting the probe again, but the
    // probe must be cleared before facts goes out of scope.
    EffectService::setInputFileProbe({
        [] {
            return std::vector<std::wstring>{L"avi", L"png"};
        },
        [] {
            return std::vector<std::wstring>{L"wav", L"avi"};
        },
        [&](const std::wstring&, bool asVideo) { return asVideo ? facts.video : facts.audio; },
    });
    using Info = EffectService::MediaFileInfo;
    // The second and third rows differ only in 1 against 300, which turns an audio file into a
    // video file. In the a.txt row both sets of facts are good and the answer is still empty,
    // because the extension is in neither list. The a.WAV row shows that extensions match in any
    // case.
    const struct {
        const wchar_t* path;
        Info video, audio;
        std::wstring expected;
    } cases[] = {
        {L"a.png", {true, true, 1, false}, {}, L"画像ファイル"},
        {L"a.avi", {true, true, 1, true}, {}, L"音声ファイル"},
        {L"a.avi", {true, true, 300, true}, {}, L"動画ファイル"},
        {L"a.avi", {true, false, 0, false}, {}, L""},
        {L"a.avi", {false}, {true, false, 0, true}, L"音声ファイル"},  // not a video: tried as audio
        {L"a.png", {false}, {true, false, 0, true}, L""},              // png is no audio extension
        {L"a.WAV", {}, {true, false, 0, true}, L"音声ファイル"},
        {L"a.txt", {true, true, 5, true}, {true, false, 0, true}, L""},
        {L"noextension", {true, true, 5, true}, {}, L""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        facts.video = cases[i].video;
        facts.audio = cases[i].audio;
        EXPECT_EQ(service.getInputEffectName(cases[i].path), cases[i].expected) << "case " << i;
    }
    EXPECT_TRUE(service.isMediaFile(L"x/y.Avi"));
    EXPECT_TRUE(service.isMediaFile(L"y.wav"));
    EXPECT_FALSE(service.isMediaFile(L"y.txt"));
    // Clearing the probe ends the use of the local facts. With no extension lists, no file counts
    // as media, and the name comes back empty without an exception.
    EffectService::setInputFileProbe({});
    EXPECT_FALSE(service.isMediaFile(L"y.wav"));
    EXPECT_EQ(service.getInputEffectName(L"y.wav"), L"");
}

TEST_F(Registry, OnRegisterReceivesItsEntry) {
    class Holder : public EffectBase {
    public:
        Holder() {
            name = L"フィルタオブジェクト";
            kind = kControl;
            media = kVideoAudio;
        }
        std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<Holder>(); }
        // The hook gets the registry's own entry and not a copy, so the flag set here stays on the
        // entry that findEffect returns.
        void onRegister(Effect::EffectDefine& define) override { define.filterObject = true; }
    };
    step([](EffectService& service) { service.registerEffect<Holder>("class Holder"); });
    EffectService& service = build();
    EXPECT_TRUE(service.findEffect(L"フィルタオブジェクト").isFilterObject());
    // The holder is the only effect registered, and an unrestricted menu list still leaves it out,
    // so the list is empty.
    EXPECT_TRUE(service.getEffectMenuList(0, 0).empty());
}

TEST_F(Registry, SettingsOfEveryEntryAreWrittenBackWhenReleased) {
    declare({L"A", EffectBase::kFilter, 1, 1, L"色調整"});
    writeData("Alias/x.object", "");
    // The reference that build() returns is not kept, since it would dangle after the reset below.
    build();
    registry.reset();
    // One section for each sort of entry: effect, mode and alias. 再生範囲 is included because modes
    // absent from the movement list have their settings written too.
    for (const char* section : {"Effect.A", "Movement.移動無し", "Movement.再生範囲", "Effect.object.x"}) {
        // The check is fatal because the loop below reads the section and needs it to exist.
        ASSERT_TRUE(document().hasSection(section)) << section;
        for (const char* key : {"label", "order", "hide"}) {
            EXPECT_TRUE(document().getSection(section).contains(key)) << section << " " << key;
        }
    }
    EXPECT_TRUE(document().getSection("Effect.A").contains("PresetExclude"));
    EXPECT_EQ(document().getSection("Effect.A").findValue("label").text, "色調整");
    // Without the registry, modes resolve to the built-in ones again.
    EXPECT_EQ(Effect::Movements::tryFind(L"補間移動"), Effect::Movements::builtin()[4].get());
}

}  // namespace
