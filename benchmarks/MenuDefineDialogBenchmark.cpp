// The menu definition dialog (the font menu's template) with 3,000 rows on the offscreen platform:
//   - Fill: the dialog is built, its rows made and shown, then closed;
//   - Search: a text typed into the search row highlights the rows that hold it;
//   - Group: "全ての項目をラベルのグループで纏める" over interleaved labels (one view update).
// Run with --benchmark_repetitions=5 for medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "menu/dialog/MenuDefineDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "system/Config.h"

namespace {

namespace Ui = Platform::Ui;
constexpr int kRows = 3000;

// An entry with the three menu settings, as a font entry carries them.
struct Entry {
    Entry(std::wstring name, std::wstring text) : name(std::move(name)) { label = text; }
    std::wstring getDisplayName() const { return name; }
    std::wstring name;
    System::Config::Group group{"Font"};
    System::Config::String label{group, "label", L""};
    System::Config::Int order{group, "order", 0};
    System::Config::Int hide{group, "hide", 0};
};

class EntryDialog : public Dialog::MenuDefineDialog<Entry> {
public:
    explicit EntryDialog(std::vector<std::unique_ptr<Entry>>& entries) : entries_(entries) {}
    void fillItems() override {
        for (auto& entry : entries_) addDefine(entry.get());
    }

private:
    std::vector<std::unique_ptr<Entry>>& entries_;
};

std::vector<std::unique_ptr<Entry>>& entries() {
    static std::vector<std::unique_ptr<Entry>> made = [] {
        std::vector<std::unique_ptr<Entry>> list;
        for (int i = 0; i < kRows; ++i)
            list.push_back(std::make_unique<Entry>(L"Font Family " + std::to_wstring(i),
                                                   i % 3 == 0 ? L"" : L"Group " + std::to_wstring(i % 7)));
        return list;
    }();
    return made;
}

bool start() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!Ui::ensureApplication()) return false;
    Ui::setDialogFont(L"DejaVu Sans", 13, false);
    return true;
}

void BM_MenuDefineFill(benchmark::State& state) {
    if (!start()) return state.SkipWithError("no application");
    for (auto _ : state) {
        EntryDialog dialog(entries());
        dialog.title = L"フォントメニューの設定";
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle) {});
        benchmark::DoNotOptimize(dialog.show());
    }
}

void BM_MenuDefineSearch(benchmark::State& state) {
    if (!start()) return state.SkipWithError("no application");
    EntryDialog dialog(entries());
    dialog.title = L"フォントメニューの設定";
    std::size_t hits = 0;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle) {
        int i = 0;
        for (auto _ : state) {
            // Alternating texts, so that every iteration changes the hits.
            Ui::setControlText(dialog.list->searchBox, i++ % 2 ? L"Family 12" : L"Family 2");
            hits = dialog.list->searchHits.size();
        }
    });
    dialog.show();
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_MenuDefineGroup(benchmark::State& state) {
    if (!start()) return state.SkipWithError("no application");
    EntryDialog dialog(entries());
    dialog.title = L"フォントメニューの設定";
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle) {
        using Item = Dialog::DialogItemListViewBase::Item;
        std::vector<Item*> initial;
        for (const auto& row : dialog.list->rows) initial.push_back(row.get());
        for (auto _ : state) {
            state.PauseTiming();
            dialog.list->setViewOrder(initial);
            state.ResumeTiming();
            dialog.rearrange(&EntryDialog::groupByLabel);
        }
    });
    dialog.show();
}

}  // namespace

BENCHMARK(BM_MenuDefineFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuDefineSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuDefineGroup)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
