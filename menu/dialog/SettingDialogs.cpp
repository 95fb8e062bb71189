/*
 * Edits program-wide settings in four dialogs with one common flow. Their show methods fetch the
 * services, return false when a required one is absent, add items filled with the current values
 * and run the dialog in create. The item pointers kept from building are read after create
 * succeeds, and only then is a setting assigned. Except for the colour space, kept by name, a list
 * box stores the position of its entry, so the order of the choice texts is part of what the
 * stored numbers mean.
 */
#include "menu/dialog/SettingDialogs.h"

#include <algorithm>

#include "edit/EditService.h"
#include "edit/commands/ProjectCommands.h"
#include "media/Direct3DService.h"
#include "media/YUVformat.h"
#include "plugin/InputService.h"
#include "render/CacheService.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "script/ScriptService.h"
#include "system/FileDialog.h"
#include "system/Logger.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/dialog/DialogItems.h"

namespace Dialog {

namespace {

// selected is the position in entries, counted from 0. It is handed over before the strings are
// added, so entries must keep the order the stored number was made with.
DialogItemListBox* addChoices(DialogTemplate& dialog, const wchar_t* label, std::int32_t selected,
                              const std::vector<std::wstring>& entries) {
    DialogItemListBox* list = dialog.addListBox(label, selected);
    for (const std::wstring& entry : entries) list->addString(entry);
    return list;
}

DialogItemInteger* addInteger(DialogTemplate& dialog, const wchar_t* label, std::int32_t value, std::int32_t minimum,
                              std::int32_t maximum) {
    return dialog.addItem<DialogItemInteger>(label, value, minimum, maximum);
}

using namespace std::string_literals;

const std::vector<std::wstring> kNoYes{L"しない", L"する"};
// The s suffix keeps the embedded nulls, because the string's length comes from the literal. Built
// from a plain pointer, the string would end at the first null and hold just "WavFile (*.wav)",
// without the pattern.
const std::wstring kWavFilter = L"WavFile (*.wav)\0*.wav\0\0"s;

}  // namespace

// --- cache sizes ---

std::int32_t CacheSizeDialog::memoryLimit() {
    const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    // The floor also covers a missing settings service: 0 or 8192 gives 16384, while 32768 stays
    // 32768.
    return std::max<std::int32_t>(16384, settings ? settings->system.memorySize : 0);
}

std::int32_t CacheSizeDialog::vramLimit() {
    const Media::Direct3DService* gpu = Media::Direct3DService::instance();
    const std::int64_t memory = gpu ? static_cast<std::int64_t>(gpu->gpuMemory) : 0;
    // Clamped in 64 bits before narrowing, so a large memory figure cannot wrap to a negative
    // limit. 2048 or a missing device service gives 4096, and 8192 stays 8192.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(memory, 4096, INT32_MAX));
}

bool CacheSizeDialog::show() {
    Cache::CacheService* caches = Cache::CacheService::instance();
    Plugin::InputService* input = Plugin::InputService::instance();
    Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
    // The render service is left out of this test on purpose: without it the dialog still opens
    // and merely lacks the buffering time.
    if (!caches || !input) return false;
    const std::int32_t memory = memoryLimit();
    auto* image = addInteger(*this, L"画像キャッシュサイズ [MB]", caches->image.cacheSize, 100, memory);
    auto* audio = addInteger(*this, L"音声キャッシュサイズ [MB]", caches->audio.cacheSize, 10, memory);
    auto* waveform = addInteger(*this, L"音声波形キャッシュサイズ [MB]", caches->waveform.cacheSize, 10, memory);
    auto* model = addInteger(*this, L"モデルデータキャッシュサイズ [MB]", caches->model.cacheSize, 10, memory);
    auto* vram = addInteger(*this, L"VRAMデータキャッシュサイズ [MB]", caches->vram.cacheSize, 0, vramLimit());
    auto* handles = addInteger(*this, L"ファイルハンドルキャッシュ数", input->fileHandleMax, 5, 200);
    // Stays null when there is no render service; the write after create tests this pointer
    // instead of the service.
    DialogItemInteger* buffer = nullptr;
    if (render)
        buffer = addInteger(*this, L"プレビュー再生のバッファリング時間 [ms]", render->player().bufferTime, 100, 30000);
    if (!create(0, 0)) return false;
    // The chosen numbers are first stored as settings, then passed to the caches below. Both steps
    // use the same item values in MB, so a change to one of them needs the matching change in the
    // other.
    caches->image.cacheSize = image->value;
    caches->audio.cacheSize = audio->value;
    caches->waveform.cacheSize = waveform->value;
    caches->model.cacheSize = model->value;
    caches->vram.cacheSize = vram->value;
    if (buffer) render->player().bufferTime = buffer->value;
    // Each cache evicts down to its new limit at once, least recently used first.
    caches->image.setCacheSize(static_cast<std::uint64_t>(image->value));
    caches->audio.setCacheSize(static_cast<std::uint64_t>(audio->value));
    caches->waveform.setCacheSize(static_cast<std::uint64_t>(waveform->value));
    caches->model.setCacheSize(static_cast<std::uint64_t>(model->value));
    caches->vram.setCacheSize(static_cast<std::uint64_t>(vram->value));
    // The handle count has no separate assignment above; the setter alone receives it.
    input->setFileHandleMax(handles->value);
    return true;
}

// --- general ---

bool GeneralSettingDialog::show() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!edit || !settings) return false;
    Edit::EditOptions& o = edit->options();
    // Position 0 is off and position 1 selects while Shift is held; the position itself is what
    // gets stored.
    auto* selectRange = addChoices(*this, L"フレーム移動時の範囲選択", o.moveFrameSelectRangeMode,
                                   {L"しない", L"Shiftキーを押しながらフレーム移動した時"});
    // Here 0 does not mean off: it lets Enter confirm only in dialogs without an OK button, and 1
    // allows it in general.
    auto* enterSubmit = addChoices(*this, L"ダイアログをEnterキーで決定", settings->enableEnterSubmit,
                                   {L"決定ボタンが無い時のみ", L"する"});
    auto* altDrag =
        addChoices(*this, L"Alt+左クリックドラックで右クリックドラック操作", o.altLeftClickToRightClick, kNoYes);
    auto* scroll = addInteger(*this, L"ドラッグ時の自動スクロール速度", settings->dragAutoScrollRatio, 5, 500);
    addSeparator();
    auto* moveDelta = addInteger(*this, L"メディア移動量(ショートカットキー)", o.mediaMoveDelta, 1, 1000);
    auto* zoomDelta = addInteger(*this, L"メディア拡大量(ショートカットキー)", o.mediaZoomDelta, 1, 1000);
    auto* rotateDelta = addInteger(*this, L"メディア回転量(ショートカットキー)", o.mediaRotateDelta, 1, 1000);
    addSeparator();
    // These four are texts, not numbers, because the unit is part of the entry: "5f" means five
    // frames, a bare number seconds. The text is stored as the item returns it, with no conversion
    // here.
    auto* moveA = addItem<DialogItemMoveFrameText>(L"カスタムフレーム移動A", o.customMoveFrameA.value());
    auto* moveB = addItem<DialogItemMoveFrameText>(L"カスタムフレーム移動B", o.customMoveFrameB.value());
    auto* moveC = addItem<DialogItemMoveFrameText>(L"カスタムフレーム移動C", o.customMoveFrameC.value());
    auto* moveD = addItem<DialogItemMoveFrameText>(L"カスタムフレーム移動D", o.customMoveFrameD.value());
    addStatic(nullptr, L"移動量は秒数もしくはフレーム数(\"5f\")で指定出来ます");
    // The bounds of a script run (absent in a program without the script service).
    Plugin::ScriptService* scripts = System::Singleton<Plugin::ScriptService>::instance();
    // Both pointers are set together and only when the script service exists, so the single test
    // of scripts after create is enough to guard their use.
    DialogItemInteger* runTime = nullptr;
    DialogItemInteger* memory = nullptr;
    if (scripts) {
        addSeparator();
        runTime = addInteger(*this, L"スクリプトの実行時間の上限 [秒]", scripts->runTimeLimit, 1, 3600);
        memory = addInteger(*this, L"スクリプトのメモリの上限 [MB]", scripts->memoryLimit, 16, 65536);
    }
    if (!create(0, 0)) return false;
    if (scripts) {
        scripts->runTimeLimit = runTime->value;
        scripts->memoryLimit = memory->value;
    }
    o.moveFrameSelectRangeMode = selectRange->selected;
    settings->enableEnterSubmit = enterSubmit->selected;
    o.altLeftClickToRightClick = altDrag->selected;
    settings->dragAutoScrollRatio = scroll->value;
    o.mediaMoveDelta = moveDelta->value;
    o.mediaZoomDelta = zoomDelta->value;
    o.mediaRotateDelta = rotateDelta->value;
    o.customMoveFrameA = moveA->text;
    o.customMoveFrameB = moveB->text;
    o.customMoveFrameC = moveC->text;
    o.customMoveFrameD = moveD->text;
    return true;
}

// --- file output ---

std::vector<std::wstring> OutputFileSettingDialog::colorSpaceEntries() {
    // The automatic entry takes position 0, which shifts the table by one: its first record is
    // entry 1, its second entry 2. The preselected index and the lookup after OK both count this
    // way.
    std::vector<std::wstring> entries{L"自動"};
    for (const Media::YUVformat::ColorRecord& record : Media::YUVformat::rgbToYuvTable())
        entries.push_back(record.name);
    return entries;
}

bool OutputFileSettingDialog::show() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    Media::Direct3DService* gpu = Media::Direct3DService::instance();
    // The device service is required because the YUV colour space and range are stored in it.
    if (!edit || !gpu) return false;
    Edit::EditOptions& o = edit->options();
    auto* sound = addItem<DialogItemFile>(L"ファイル出力完了時のサウンド", o.outputCompleteSoundFile.value(), false);
    sound->buttonText = L"ファイル";
    // The callback captures the item pointer by value and runs while the dialog is open. Choosing
    // a file changes only the item; the setting itself waits for OK.
    sound->buttonId = addButton(nullptr, [sound] {
        // Read from the control, so that a path just typed is the picker's starting point even if
        // the item's text does not hold it yet.
        std::wstring path = Platform::Ui::controlText(sound->control);
        // No sound chosen yet: the picker opens where the project's dialogs do, not wherever the process runs.
        if (const auto* commands = System::Singleton<Edit::ProjectCommands>::instance())
            path = commands->withDialogFolder(path);
        // path is both the starting point and the result. When the picker returns false, the item
        // keeps its text, and the folder filled in above is discarded with the local.
        if (!openFileDialog(path, kWavFilter)) return;
        sound->text = path;
        sound->update();
    });
    addMargin(2);
    // Kept in a local because the same list fills the box and later turns the chosen position back
    // into a name.
    const std::vector<std::wstring> spaces = colorSpaceEntries();
    // The entry the export uses: the first colour setting of the name, or "自動" for an empty name and one
    // that is no longer in the table.
    const auto space =
        static_cast<std::int32_t>(Media::YUVformat::getColorSpaceIndex(gpu->outputYUVColorSpace.value()));
    auto* spaceList = addChoices(*this, L"YUV色空間", space, spaces);
    auto* range = addChoices(*this, L"YUVレンジ", gpu->outputYUVColorRange, {L"Limited", L"Full"});
    addStatic(nullptr, L"ファイル出力時にYUVが利用される場合の設定です");
    if (!create(0, 0)) return false;
    o.outputCompleteSoundFile = sound->text;
    // A negative selection counts as 0. Position 0, or one past the end, stores an empty name,
    // which stands for automatic; position 2 stores spaces[2], the table's second record.
    const std::size_t chosen = static_cast<std::size_t>(std::max(spaceList->selected, 0));
    gpu->outputYUVColorSpace = chosen == 0 || chosen >= spaces.size() ? std::wstring() : spaces[chosen];
    gpu->outputYUVColorRange = range->selected;
    return true;
}

// --- log ---

bool LogSettingDialog::show() {
    System::Log::Logger* logger = System::Singleton<System::Log::Logger>::instance();
    if (!logger) return false;
    // One list serves all three outputs, and its positions are the stored levels: NONE is 0,
    // VERBOSE 1, INFO 2, WARN 3 and ERROR 4. Inserting a level in the middle would change the
    // meaning of the numbers already stored.
    const std::vector<std::wstring> levels{L"NONE", L"VERBOSE", L"INFO", L"WARN", L"ERROR"};
    auto* view = addChoices(*this, L"ログウィンドウの表示対象レベル", logger->viewLogLevel, levels);
    auto* file = addChoices(*this, L"ログファイルの記録対象レベル", logger->fileLogLevel, levels);
    auto* debugger = addChoices(*this, L"OutputDebugStringの出力対象レベル", logger->debuggerLogLevel, levels);
    auto* lines = addInteger(*this, L"ログウィンドウの最大行数", logger->maxViewLine, 1, 10000);
    auto* files = addInteger(*this, L"ログファイルの最大ファイル数", logger->maxFileNum, 1, 100);
    if (!create(0, 0)) return false;
    logger->viewLogLevel = view->selected;
    logger->fileLogLevel = file->selected;
    logger->debuggerLogLevel = debugger->selected;
    logger->maxViewLine = lines->value;
    logger->maxFileNum = files->value;
    return true;
}

// A new dialog object is made for each call because show adds its items every time it runs;
// reusing one would add them again. The title is set first, since show does not return until the
// dialog has closed.
bool showCacheSizeDialog() {
    CacheSizeDialog dialog;
    dialog.title = CacheSizeDialog::kTitle;
    return dialog.show();
}

bool showGeneralSettingDialog() {
    GeneralSettingDialog dialog;
    dialog.title = GeneralSettingDialog::kTitle;
    return dialog.show();
}

bool showOutputFileSettingDialog() {
    OutputFileSettingDialog dialog;
    dialog.title = OutputFileSettingDialog::kTitle;
    return dialog.show();
}

bool showLogSettingDialog() {
    LogSettingDialog dialog;
    dialog.title = LogSettingDialog::kTitle;
    return dialog.show();
}

}  // namespace Dialog
