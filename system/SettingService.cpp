#include "system/SettingService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/os/SystemInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopMetrics.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Setting {

namespace {

constexpr const char* kSystemPlace = "Setting::SettingService::System::System";

std::vector<SettingService::ReloadCallback>& reloadCallbacks() {
    static std::vector<SettingService::ReloadCallback> callbacks;
    return callbacks;
}

std::int32_t atLeastOne(int value) { return value < 1 ? 1 : value; }

// value * scale to the nearest integer, halves away from zero, at least 1 and at most the largest size
// the settings hold (a huge size does not turn negative).
std::int32_t scaled(std::int32_t value, float scale) {
    const long long result = std::llround(static_cast<double>(value) * static_cast<double>(scale));
    if (result < 1) return 1;
    return static_cast<std::int32_t>(std::min<long long>(result, std::numeric_limits<std::int32_t>::max()));
}

// Reads a user file and then the installation's file of the same name into one document. A file that is
// there but cannot be read is said by its path: a hand-edited file the program leaves aside without a word
// looks as if its values were ignored.
void loadSettingsFile(::System::IniFile& document, const wchar_t* name) {
    const auto load = [&](const wchar_t* folder, bool append) {
        std::wstring path = std::wstring(folder) + name;
        document.loadFile(path, append, false);
        ::System::FileName::expand(path);
        if (::System::File::isPresentButUnreadable(path)) {
            ::System::Log::warn("Setting::SettingService", L"cannot read %s; its settings are not used in this run.",
                                path);
        }
    };
    load(L"%AppData%/", false);
    load(L"%AppInstall%/", true);
}

}  // namespace

// ---- the system part ------------------------------------------------------------------------------

SettingService::System::System() {
    loadSettingsFile(system, L"system.conf");

    const auto now = std::chrono::steady_clock::now();
    using Period = std::chrono::steady_clock::period;
    counterFrequency = static_cast<std::int64_t>(Period::den / Period::num);
    startCounter = static_cast<std::int64_t>(now.time_since_epoch().count());

    measure();

    ::System::IniFile& configuration = configDocument_.get();
    configuration.loadFile(L"%AppData%/mobrix2.ini", false, false);
    // A file that is there but could not be read stays as it is: written at exit, this run's defaults
    // would take the place of every setting the user has.
    if (configuration.sectionCount() == 0 && ::System::File::isPresentButUnreadable(configuration.path)) {
        ::System::Log::warn(kSystemPlace, L"cannot read %s; it is not written at exit, so its settings are kept.",
                            configuration.path);
        return;
    }
    configuration.saveOnDestroy = true;
}

SettingService::System::~System() = default;

void SettingService::System::measure() {
    // The desktop leaves out what it does not know; those values keep their start values. The keyboard
    // delay is not told here at all.
    const Platform::Ui::DesktopMetrics desktop = Platform::Ui::desktopMetrics();
    if (desktop.keyRepeatInterval) keyRepeatInterval = *desktop.keyRepeatInterval;
    if (desktop.caretBlinkTime) caretBlinkTime = *desktop.caretBlinkTime;
    if (desktop.dragDistance) {
        dragWidth = atLeastOne(*desktop.dragDistance);
        dragHeight = atLeastOne(*desktop.dragDistance);
    }
    if (desktop.screenWidth) screenWidth = atLeastOne(*desktop.screenWidth);
    if (desktop.screenHeight) screenHeight = atLeastOne(*desktop.screenHeight);
    if (desktop.doubleClickTime) doubleClickTime = *desktop.doubleClickTime;
    if (desktop.dpi && *desktop.dpi > 0) systemDpi = *desktop.dpi;

    if (const auto kilobytes = Platform::Os::installedMemoryKilobytes()) {
        memorySize = static_cast<std::int32_t>(*kilobytes / 1024);
    } else {
        // Logged by the exception builder and otherwise dropped: the memory size stays 0.
        [[maybe_unused]] const auto error =
            ::System::Exception::fromLastError("GetPhysicallyInstalledSystemMemory", kSystemPlace);
    }

    cpuName = ::System::ansiToWide(Platform::Os::processorName());
}

// ---- the service ------------------------------------------------------------------------------------

SettingService::SettingService() {
    loadSettingsFile(style, L"style.conf");
    loadSettingsFile(effect, L"effect.conf");
    editBinding_.emplace(editConfig);
    applyHighDpiMode(system.systemDpi);
    reload();
}

SettingService::~SettingService() {
    // The toolkit's font follows the desktop again (a later start reads its own mode).
    Platform::Ui::setFixedInterfaceSize(false);
}

std::unique_lock<std::mutex> lockDocuments() {
    static std::mutex documents;
    return std::unique_lock(documents);
}

::System::IniFile::VALUE& SectionHandle::findOrAddValue(const char* key) const {
    const std::unique_lock lock = lockDocuments();
    return document->findOrAddValue(name, key);
}

void SettingService::addReloadCallback(ReloadCallback callback) { reloadCallbacks().push_back(std::move(callback)); }

void SettingService::reload() {
    for (const ReloadCallback& callback : reloadCallbacks()) callback(*this);
}

void SettingService::applyHighDpiMode(double dpi) {
    ::System::IniFile* configuration = ::System::Config::document;
    if (!configuration) return;
    // Unset (the first start), the sizes stay as written: the GPU service's group then writes its own
    // default at exit, and the next start follows it. A hand-edited mode that is no number is read as that
    // group reads it, the enlarged one, so that it never keeps the program from starting.
    const ::System::IniFile::VALUE& mode = configuration->findOrAddValue("Direct3D", "HighDpiMode");
    std::int32_t highDpiMode = 0;
    if (!mode.text.empty() && !::System::IniFile::parseInt(mode.text.view(), highDpiMode)) {
        ::System::Log::warn("Setting::SettingService::applyHighDpiMode",
                            "invalid [Direct3D] HighDpiMode=%s in mobrix2.ini; the enlarged mode is used.",
                            std::string(mode.text.view()));
        highDpiMode = 1;
    }
    const bool fixedSize = highDpiMode == 0;
    // Fixed size is one size for everything: the toolkit's menus, boxes and dialogs too.
    Platform::Ui::setFixedInterfaceSize(fixedSize);
    if (fixedSize || dpi == 96.0) return;
    system.dpiScale = static_cast<float>(dpi / 96.0);
    scaleStyle(style, system.dpiScale);
}

void SettingService::scaleStyle(::System::IniFile& style, float scale) {
    for (::System::IniFile::Entry& entry : style.getSection("Layout")) {
        // The number of explorer windows is a count, not a size: a larger display gets no more windows.
        if (entry.key == "ExplorerWindowNum") continue;
        // A layer-height menu entry is a label and a height: the height grows, the label stays (also a
        // label that begins with digits).
        if (entry.key.starts_with("LayerHeightMenu")) {
            const std::string_view text = entry.value.text.view();
            const std::size_t comma = text.find(',');
            std::int32_t height = 0;
            if (comma == std::string_view::npos || !::System::IniFile::parseInt(text.substr(comma + 1), height))
                continue;
            entry.value.text = std::string(text.substr(0, comma + 1)) + ::System::format("%d", scaled(height, scale));
            continue;
        }
        std::int32_t value = 0;
        if (!::System::IniFile::parseInt(entry.value.text.view(), value)) continue;
        entry.value.text = ::System::format("%d", scaled(value, scale));
    }
    for (::System::IniFile::Entry& entry : style.getSection("Font")) {
        // The default family is a name, not a size: a family whose name begins with digits stays as written.
        if (entry.key == "DefaultFamily") continue;
        const std::string_view text = entry.value.text.view();
        const std::size_t comma = text.find(',');
        const std::string_view size = text.substr(0, comma);
        std::int32_t value = 0;
        if (!::System::IniFile::parseInt(size, value)) continue;
        std::string next = ::System::format("%d", scaled(value, scale));
        if (comma != std::string_view::npos) {
            const std::string_view rest = text.substr(comma + 1);
            next += ',';
            next += rest.substr(0, rest.find(','));
        }
        entry.value.text = next;
    }
}

// ---- the settings-backed variables ------------------------------------------------------------------

std::int32_t heldLayoutSize(const char* key, std::int32_t value) {
    const std::int32_t held = std::clamp<std::int32_t>(value, 0, kLargestLayoutSize);
    if (held != value)
        ::System::Log::warn("Setting::SettingService", "[Layout] %s=%d in style.conf is out of range; %d is used.", key,
                            value, held);
    return held;
}

namespace {

// A size with a fixed default. A value that is no number, or a negative one, would end the program at its
// first paint; it falls back to the default with a warning instead.
template <std::int32_t Default>
std::int32_t layoutInt(SettingService& service, const char* key) {
    const ::System::IniFile::VALUE& value = service.layout.findOrAddValue(key);
    if (value.text.empty()) return Default;
    std::int32_t result = 0;
    if (!::System::IniFile::parseInt(value.text.view(), result) || result < 0) {
        ::System::Log::warn("Setting::SettingService", "invalid [Layout] %s=%s in style.conf; %d is used.", key,
                            std::string(value.text.view()), Default);
        return Default;
    }
    return heldLayoutSize(key, result);
}

// A count with a fixed default: any number is taken, and one below zero counts as none. A value that is no
// number falls back to the default with a warning.
template <std::int32_t Default>
std::int32_t layoutCount(SettingService& service, const char* key) {
    const ::System::IniFile::VALUE& value = service.layout.findOrAddValue(key);
    if (value.text.empty()) return Default;
    std::int32_t result = 0;
    if (!::System::IniFile::parseInt(value.text.view(), result)) {
        ::System::Log::warn("Setting::SettingService", "invalid [Layout] %s=%s in style.conf; %d is used.", key,
                            std::string(value.text.view()), Default);
        return Default;
    }
    return std::max<std::int32_t>(result, 0);
}

std::int32_t layoutRequired(SettingService& service, const char* key) {
    return heldLayoutSize(key, service.layout.findOrAddValue(key).toInt());
}

}  // namespace

std::int32_t WindowSeparatorSize = SettingService::bindValue(
    &WindowSeparatorSize, [](SettingService& s) { return layoutInt<5>(s, "WindowSeparatorSize"); });
std::int32_t FooterHeight =
    SettingService::bindValue(&FooterHeight, [](SettingService& s) { return layoutInt<24>(s, "FooterHeight"); });
std::int32_t GroupTabHeight =
    SettingService::bindValue(&GroupTabHeight, [](SettingService& s) { return layoutInt<20>(s, "GroupTabHeight"); });
std::int32_t ExplorerWindowNum = SettingService::bindValue(
    &ExplorerWindowNum, [](SettingService& s) { return layoutCount<1>(s, "ExplorerWindowNum"); });
std::int32_t ScrollBarSize =
    SettingService::bindValue(&ScrollBarSize, [](SettingService& s) { return layoutInt<20>(s, "ScrollBarSize"); });
std::int32_t SettingItemHeight = SettingService::bindValue(
    &SettingItemHeight, [](SettingService& s) { return layoutRequired(s, "SettingItemHeight"); });
// The row is two pixels taller than the item.
std::int32_t SettingItemRowHeight = SettingService::bindValue(
    &SettingItemRowHeight, [](SettingService& s) { return layoutRequired(s, "SettingItemHeight") + 2; });
std::int32_t SettingItemHeaderWidth = SettingService::bindValue(
    &SettingItemHeaderWidth, [](SettingService& s) { return layoutInt<56>(s, "SettingItemHeaderWidth"); });
std::int32_t SettingItemMarginWidth = SettingService::bindValue(
    &SettingItemMarginWidth, [](SettingService& s) { return layoutInt<4>(s, "SettingItemMarginWidth"); });
std::int32_t SettingHeaderHeight = SettingService::bindValue(
    &SettingHeaderHeight, [](SettingService& s) { return layoutInt<40>(s, "SettingHeaderHeight"); });
std::int32_t TitleHeaderHeight = SettingService::bindValue(
    &TitleHeaderHeight, [](SettingService& s) { return layoutInt<22>(s, "TitleHeaderHeight"); });
std::int32_t ExplorerHeaderHeight = SettingService::bindValue(
    &ExplorerHeaderHeight, [](SettingService& s) { return layoutRequired(s, "ExplorerHeaderHeight"); });
// The list rows have no size of their own: the installation's style.conf gives it.
std::int32_t ListItemHeight =
    SettingService::bindValue(&ListItemHeight, [](SettingService& s) { return layoutRequired(s, "ListItemHeight"); });
// The two below are the shipped style.conf's values: a user's file that has no size there keeps the
// preview windows' player bars and level meters drawable instead of stopping the program at start-up.
std::int32_t PlayerControlHeight = SettingService::bindValue(
    &PlayerControlHeight, [](SettingService& s) { return layoutInt<36>(s, "PlayerControlHeight"); });
std::int32_t LevelMeterWidth =
    SettingService::bindValue(&LevelMeterWidth, [](SettingService& s) { return layoutInt<32>(s, "LevelMeterWidth"); });

std::wstring DefaultFamily;

namespace {
// DefaultFamily is constructed above, before its callback is added.
const bool defaultFamilyBound =
    (SettingService::bindValue(
         &DefaultFamily,
         [](SettingService& s) { return s.font.findOrAddValue("DefaultFamily").toString(L"Yu Gothic UI"); }),
     true);
}  // namespace

}  // namespace Setting
