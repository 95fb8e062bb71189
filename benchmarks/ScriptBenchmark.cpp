// The script engine's hot paths on the real libraries: a script filter run with ten items on each engine
// (pooled state: no state is made after the first run, which the counter checks), a movement run, a text
// tag on a fresh restricted state, and a typed expression.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "app/ScriptHooks.h"
#include "effect/EffectItemNumber.h"
#include "effects/ScriptEffectKinds.h"
#include "effects/ScriptMovement.h"
#include "effects/TextInput.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "script/LuaBase.h"
#include "script/ScriptService.h"
#include "system/Singleton.h"

namespace {

struct Scripts {
    Scripts() { App::installScriptHooks(); }
    ~Scripts() { App::removeScriptHooks(); }
    System::Singleton<Plugin::ScriptService> service;
};

Scripts& scripts() {
    static Scripts s;
    return s;
}

constexpr const char* kTenItems =
    "--track0:A,0,100,10\n--track1:B,0,100,20\n--track2:C,0,100,30\n--track3:D,0,100,40\n"
    "--check0:E,1\n--track@f:F,0,10,1\n--color@g:G,0xff0000\n--text@h:H,text\n--value@i:I,{1,2,3}\n"
    "--value@j:J,1+2\nobj.ox = obj.track0 + obj.track1 + f + i[2] + j\n";

void BM_ScriptFilterRun(benchmark::State& state, const char* engine) {
    scripts();
    auto prototype = std::make_shared<Effect::ScriptFilter>();
    prototype->createCommonResource();
    prototype->setScriptSource({L"Bench", std::string("--script:") + engine + "\n" + kTenItems}, L"/b", nullptr,
                               nullptr);
    auto effect = std::static_pointer_cast<Effect::ScriptFilter>(prototype->newInstance());
    effect->shareResource(*prototype);
    Render::RenderSection section;
    std::unique_ptr<Media::ResourceBuffer> out;
    effect->filterVideo(out, section, nullptr);  // the first run makes the pooled state
    auto plugin = std::static_pointer_cast<Plugin::LuaBase>(Plugin::ScriptPlugin::find(engine));
    const int made = plugin->pooledStatesMade();
    for (auto _ : state) {
        effect->filterVideo(out, section, nullptr);
        benchmark::DoNotOptimize(section.view.values[0]);
    }
    if (plugin->pooledStatesMade() != made) state.SkipWithError("a pooled run made a state");
}
BENCHMARK_CAPTURE(BM_ScriptFilterRun, lua, "lua");
BENCHMARK_CAPTURE(BM_ScriptFilterRun, luaJIT, "luaJIT");

// Runs a trusted script filter of the given body on the engine, once per iteration.
void runScriptFilter(benchmark::State& state, const char* engine, const char* body) {
    scripts();
    auto prototype = std::make_shared<Effect::ScriptFilter>();
    prototype->createCommonResource();
    prototype->setScriptSource({L"Bench", std::string("--script:") + engine + "\n" + body}, L"/b", nullptr, nullptr);
    auto effect = std::static_pointer_cast<Effect::ScriptFilter>(prototype->newInstance());
    effect->shareResource(*prototype);
    Render::RenderSection section;
    std::unique_ptr<Media::ResourceBuffer> out;
    for (auto _ : state) {
        effect->filterVideo(out, section, nullptr);
        benchmark::DoNotOptimize(section.view.values[0]);
    }
}

// A heavy trusted script: 10^7 arithmetic steps in a pooled run, interpreted (the compiler is off).
void BM_HeavyScriptRun(benchmark::State& state, const char* engine) {
    runScriptFilter(state, engine, "local x = 0\nfor i = 1, 10000000 do x = x + i % 7 end\nobj.ox = x\n");
}
BENCHMARK_CAPTURE(BM_HeavyScriptRun, lua, "lua")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeavyScriptRun, luaJIT, "luaJIT")->Unit(benchmark::kMillisecond);

// Pattern work of a trusted script: 2000 gsub calls with a function replacement over a short text.
void BM_PatternRun(benchmark::State& state, const char* engine) {
    runScriptFilter(state, engine,
                    "local n = 0\nlocal s = string.rep('key = value; ', 20)\nfor i = 1, 2000 do\n"
                    "  n = n + #s:gsub('(%w+) = (%w+)', function(k, v) return v .. k end)\n"
                    "  n = n + (s:find('value', 1, true) or 0) + #(s:match('(%a+);') or '')\nend\nobj.ox = n\n");
}
BENCHMARK_CAPTURE(BM_PatternRun, lua, "lua")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PatternRun, luaJIT, "luaJIT")->Unit(benchmark::kMillisecond);

void BM_MovementRun(benchmark::State& state) {
    scripts();
    Effect::ScriptMovement movement(L"Bench");
    movement.source.text = "return 1 + 2";
    movement.makeScriptParams(nullptr, nullptr);
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber item(items, L"x", 0, 0, 10, 1);
    Render::SectionTime time;
    Render::RenderSection section;
    for (auto _ : state) benchmark::DoNotOptimize(movement.getValue(item, time, section));
}
BENCHMARK(BM_MovementRun);

void BM_TextTagOnARestrictedState(benchmark::State& state) {
    scripts();
    Effect::TextInput text;
    text.createResource();
    text.text.text = L"<?=1+2?>";
    Render::RenderSection section;
    for (auto _ : state) benchmark::DoNotOptimize(text.expandText(section));
}
BENCHMARK(BM_TextTagOnARestrictedState);

void BM_ExecuteCalc(benchmark::State& state) {
    Plugin::ScriptService& service = *scripts().service.instance();
    for (auto _ : state) benchmark::DoNotOptimize(service.executeCalc(L"2*(3+4)"));
}
BENCHMARK(BM_ExecuteCalc);

}  // namespace

BENCHMARK_MAIN();
