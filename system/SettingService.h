#pragma once
// Setting::SettingService: the settings files of the program and a few facts about the machine.
//
// The service is created first and released last. It owns the documents of system.conf, style.conf and
// effect.conf (each read from %AppData% first and from %AppInstall% second, so the user's keys win and the
// installation supplies the rest; never written back) and takes the first reference to the configuration
// document (mobrix2.ini), so that the file is written once, when this service goes. Code everywhere reads
// its own keys through the section handles below:
//
//     Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
//     int height = settings->layout.findOrAddValue("FooterHeight").toInt(24);
//
// It also holds the "Edit" group of mobrix2.ini (the project defaults and editing options) and fills the
// process-wide settings-backed sizes (Setting::FooterHeight ...) through the reload callbacks, which run
// once at the end of its construction.
//
// Constructed and released on the main thread. The documents are read through the section handles, from
// any thread (a walk of a document takes lockDocuments()); the measured values, the handles and the Edit
// variables are plain data that other threads may read once the service exists.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "system/Config.h"
#include "system/IniFile.h"

namespace Setting {

// One section of a settings document: its name and the document that holds it.
struct SectionHandle {
    const char* name = nullptr;
    ::System::IniFile* document = nullptr;

    // The key's value, created empty when missing (which is what the readers' defaults rely on). Any thread:
    // the lookup holds the documents' lock (the value itself stays where it is and is not changed later).
    ::System::IniFile::VALUE& findOrAddValue(const char* key) const;
};

// The lock of the settings documents' lookups. A lookup of a missing key adds it, and render workers read
// their colours while the UI reads its sizes: the section handles take it for each lookup, and code that
// walks the style document itself takes it around the walk.
std::unique_lock<std::mutex> lockDocuments();

class SettingService {
public:
    // The system part: system.conf, the configuration document and the measured values.
    class System {
    public:
        System();
        ~System();
        System(const System&) = delete;
        System& operator=(const System&) = delete;

        ::System::IniFile system;
        SectionHandle config{"Config", &system};
        SectionHandle frameRate{"FrameRate", &system};
        SectionHandle keyCode{"KeyCode", &system};
        SectionHandle presetExclude{"PresetExclude", &system};

        // The high-resolution counter at construction and its ticks per second.
        std::int64_t startCounter = 0;
        std::int64_t counterFrequency = 0;

        std::int32_t keyRepeatDelay = 500;     // milliseconds
        std::int32_t keyRepeatInterval = 100;  // milliseconds
        std::int32_t caretBlinkTime = 500;     // milliseconds
        std::int32_t dragWidth = 6;            // pixels
        std::int32_t dragHeight = 6;           // pixels
        std::int32_t doubleClickTime = 500;    // milliseconds
        std::int32_t screenWidth = 1920;       // pixels, primary screen
        std::int32_t screenHeight = 1080;      // pixels, primary screen
        std::int32_t memorySize = 0;           // megabytes of installed memory
        float dpiScale = 1.0f;                 // system DPI / 96 while the high-DPI mode is on
        std::wstring cpuName;                  // the processor's brand string, blanks kept

        // The system DPI as measured (96 when the desktop does not tell).
        double systemDpi = 96.0;

    private:
        void measure();

        ::System::Config::DocumentReference configDocument_;
    };

    // Reads the files, measures the machine, loads the "Edit" group, applies the high-DPI mode and runs the
    // reload callbacks. A failure there ends start-up (the entry function's failure path).
    SettingService();
    // Writes the "Edit" group back and drops the reference to the configuration document; as the last
    // reference, that writes mobrix2.ini.
    ~SettingService();
    SettingService(const SettingService&) = delete;
    SettingService& operator=(const SettingService&) = delete;

    using ReloadCallback = std::function<void(SettingService&)>;

    // Sets the target to its empty value and adds a reload callback that assigns getter(service) to it.
    // Returns the empty value, so that a process-wide variable can be initialised with it.
    template <typename T, typename Getter>
    static T bindValue(T* target, Getter getter) {
        *target = T{};
        addReloadCallback([target, getter](SettingService& service) { *target = getter(service); });
        return T{};
    }
    static void addReloadCallback(ReloadCallback callback);
    // Calls every reload callback in the order of addition.
    void reload();

    // With HighDpiMode on in the configuration document and a DPI other than 96: sets dpiScale and scales
    // the sizes of the style document's Layout and Font sections (the document only, never the file).
    void applyHighDpiMode(double dpi);
    // Multiplies every integer of section Layout, and the size before the first "," of every value of
    // section Font, by scale (nearest integer, halves away from zero, at least 1). Other text stays, and so
    // do the counts, labels and family names kept among the sizes (ExplorerWindowNum, DefaultFamily).
    static void scaleStyle(::System::IniFile& style, float scale);

    System system;

    ::System::IniFile style;
    SectionHandle color{"Color", &style};
    SectionHandle layout{"Layout", &style};
    SectionHandle font{"Font", &style};
    SectionHandle format{"Format", &style};

    ::System::IniFile effect;

    // Section "Edit" of mobrix2.ini: the defaults of new projects and editing options.
    ::System::Config::Group editConfig{"Edit"};
    ::System::Config::Int projectWidth{editConfig, "ProjectWidth", 1920};
    ::System::Config::Int projectHeight{editConfig, "ProjectHeight", 1080};
    ::System::Config::Int projectVideoRate{editConfig, "ProjectVideoRate", 30};
    ::System::Config::Int projectVideoScale{editConfig, "ProjectVideoScale", 1};
    ::System::Config::Int projectAudioRate{editConfig, "ProjectAudioRate", 44100};
    ::System::Config::Float tempoBeatPerMinute{editConfig, "TempoBeatPerMinute", 120.0f};
    ::System::Config::Int tempoBeatTime{editConfig, "TempoBeatTime", 4};
    ::System::Config::Float tempoOffsetTime{editConfig, "TempoOffsetTime", 0.0f};
    ::System::Config::Int gridWidth{editConfig, "GridWidth", 200};
    ::System::Config::Int gridHeight{editConfig, "GridHeight", 200};
    ::System::Config::String gridX{editConfig, "GridX", L"16,-16"};
    ::System::Config::String gridY{editConfig, "GridY", L"16,-16"};
    ::System::Config::Float gridStep{editConfig, "GridStep", 200.0f};
    ::System::Config::Float gridRange{editConfig, "GridRange", 10000.0f};
    ::System::Config::Int enableEnterSubmit{editConfig, "EnableEnterSubmit", 0};       // 0 or 1
    ::System::Config::Int dragAutoScrollRatio{editConfig, "DragAutoScrollRatio", 50};  // percent

private:
    // Bound after style.conf and effect.conf are read.
    std::optional<::System::Config::GroupBinding> editBinding_;
};

// The largest pixel size a [Layout] key may give: a window's coordinates on the display are 16-bit, and a
// size held there leaves every sum the panels take over it (rows plus margins, twice a width) inside an int.
inline constexpr std::int32_t kLargestLayoutSize = 32767;

// A [Layout] size as read, held within 0..kLargestLayoutSize; a value outside is logged with the key.
std::int32_t heldLayoutSize(const char* key, std::int32_t value);

// The settings-backed sizes (pixels) and the default font family, from style.conf. They hold 0 (or the
// empty text) until the settings service has been created.
extern std::int32_t WindowSeparatorSize;
extern std::int32_t FooterHeight;
extern std::int32_t GroupTabHeight;     // the height of a panel group's tab strip, at most
extern std::int32_t ExplorerWindowNum;  // how many media explorers there are
extern std::int32_t ScrollBarSize;
extern std::int32_t SettingItemHeight;
extern std::int32_t SettingItemRowHeight;
extern std::int32_t SettingItemHeaderWidth;  // the name column of the object setting window's rows
extern std::int32_t SettingItemMarginWidth;  // the rows' left and right margin
extern std::int32_t SettingHeaderHeight;     // the object setting window's header row
extern std::int32_t TitleHeaderHeight;
extern std::int32_t ExplorerHeaderHeight;
extern std::int32_t ListItemHeight;
extern std::int32_t PlayerControlHeight;  // the preview windows' player bar
extern std::int32_t LevelMeterWidth;      // the preview windows' level meter
extern std::wstring DefaultFamily;

}  // namespace Setting
