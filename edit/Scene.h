#pragma once
// Edit::Scene: one timeline: its layers and objects (the Edit::LayerObjectManager part), size, rates,
// export settings, cursor and view state, grid and tempo, the focus object, the selection and its own undo
// history.
//
// Held by shared pointer, so render workers and panels keep a scene alive while the main thread switches
// or removes it. Changed on the main thread, as a rule inside an edit section; the render threads read it
// under the shared edit lock. The cursor frame and the focus object change without a section (the cursor
// moves while the player runs), so they are kept atomically: any thread may read them at any time.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edit/FrameZoom.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/ObjectSelection.h"
#include "edit/SharedSlot.h"
#include "edit/undo/UndoHistory.h"

namespace Edit {

class Scene : public LayerObjectManager {
public:
    // A scene with the project defaults that the settings hold now.
    Scene(std::uint32_t id, std::int32_t displayOrder);
    ~Scene();

    // "Root" for scene 0, else "Scene" and the id ("Scene3"); translated while a language is loaded. The id
    // is signed and wide, so that a scene reference read from a file shows as written (-5 as "Scene-5").
    static std::wstring getDefaultName(std::int64_t id);
    // Empties the list and appends the comma-separated integers up to the first part that is not one.
    static void parseGridList(std::vector<std::int32_t>& list, const std::wstring& text);
    // The integers in decimal joined by "," without spaces ("10,20,30"); empty for an empty list.
    static std::wstring formatIntList(const std::vector<std::int32_t>& list);

    // Copies the source's settings, layers and objects into this new, empty scene (duplicate and paste).
    // Objects get new ids and fresh effect copies; objects grouped in the source share one new group here.
    // The name, id, display order, preview frame, play state, selected range, row height, focus, selection
    // and undo history stay this scene's own.
    void copyFrom(const Scene& source);

    // The project defaults of a new scene and of a scene section that lacks a key: the settings' current
    // values, or the settings' own defaults without a settings service (tools, tests).
    struct ProjectDefaults {
        std::int32_t width = 1920;
        std::int32_t height = 1080;
        std::int32_t videoRate = 30;
        std::int32_t videoScale = 1;
        std::int32_t audioRate = 44100;
        std::wstring gridX = L"16,-16";
        std::wstring gridY = L"16,-16";
        std::int32_t gridWidth = 200;
        std::int32_t gridHeight = 200;
        float gridStep = 200.0f;
        float gridRange = 10000.0f;
        float tempoBpm = 120.0f;
        std::int32_t tempoBeat = 4;
        float tempoOffset = 0.0f;

        static ProjectDefaults current();
    };

    std::shared_ptr<Object> getFocusObject() const { return focusObject.load(); }
    // Only the value: Edit::EditService::setFocusObject also announces the change.
    void setFocusObjectValue(std::shared_ptr<Object> object) { focusObject.store(std::move(object)); }
    std::int32_t getCursorFrame() const { return cursorFrame.load(std::memory_order_acquire); }

    Undo::UndoHistory undoHistory;
    std::wstring name;
    std::uint32_t id;
    std::int32_t videoRate = 30;
    std::int32_t videoScale = 1;
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    std::array<float, 4> background = {0.0f, 0.0f, 0.0f, 0.0f};  // alpha 0: no background
    std::int32_t audioRate = 48000;
    std::wstring outputFile;
    std::int32_t outputWidth = 0;   // 0: the scene's width
    std::int32_t outputHeight = 0;  // 0: the scene's height
    std::uint8_t outputAudio = 1;
    std::atomic<std::int32_t> cursorFrame{0};
    std::int32_t cursorLayer = 0;
    // Written by the player on the main thread; the render threads and the caches read the flag, the
    // previews the position, at any time.
    std::atomic<std::uint8_t> playing{0};
    std::atomic<std::int32_t> playPosition{0};  // the frame the player showed last
    std::int32_t playStartFrame = 0;
    std::int32_t playMode = 0;  // 3 the timeline's scene plays, 4 the scene preview plays
    std::int32_t previewFrame = 0;
    SharedSlot<Object> focusObject;
    std::int32_t selectFrameStart = -1;
    std::int32_t selectFrameEnd = -1;
    std::int32_t selectAnchorFrame = 0;
    // The tempo's range, as the grid dialog offers it. Read values are clamped into it: a tempo far above
    // it would put millions of grid lines into one row of the timeline.
    static constexpr float kMinTempo = 1.0f;
    static constexpr float kMaxTempo = 1000.0f;
    // The tempo clamped into kMinTempo .. kMaxTempo; a WARN with the place when it had to be changed.
    static float clampTempo(float bpm, const char* place);
    float tempoBpm = 120.0f;
    std::int32_t tempoBeat = 4;
    float tempoOffset = 0.0f;
    std::vector<std::int32_t> gridX;
    std::vector<std::int32_t> gridY;
    std::int32_t gridWidth = 200;
    std::int32_t gridHeight = 200;
    float gridStep = 200.0f;
    float gridRange = 10000.0f;
    std::array<float, 14> camera = {0, 0, -1024, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1024};
    std::int32_t displayFrame = 0;
    std::int32_t displayLayer = 0;
    FrameZoom frameZoom;
    std::int32_t layerHeight = 0;  // 0: the default row height
    ObjectSelection selection;
    std::int32_t displayOrder;
};

}  // namespace Edit
