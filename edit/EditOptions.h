#pragma once
// Edit::EditOptions: the edit service's options, keys of the section "Edit" of mobrix2.ini (the project
// defaults in the same section belong to the settings service). The edit service holds them: they are
// loaded when it is made and written back when it goes. Flags are 0 or 1.
//
// The main thread writes them (settings dialogs, tests); the numbers may be read from any thread, the
// texts on the main thread only (system/Config.h).

#include "system/Config.h"

namespace Edit {

class EditOptions {
public:
    EditOptions();
    ~EditOptions();
    EditOptions(const EditOptions&) = delete;
    EditOptions& operator=(const EditOptions&) = delete;

    System::Config::Group config{"Edit"};
    System::Config::Int editResume{config, "EditResume", 0};
    System::Config::Int autoBackup{config, "AutoBackup", 1};
    System::Config::Int autoBackupInterval{config, "AutoBackupInterval", 5};
    System::Config::Int autoBackupFileMax{config, "AutoBackupFileMax", 20};
    System::Config::Int historyFileMax{config, "HistoryFileMax", 10};
    System::Config::Int cursorFrameMoveSnap{config, "CursorFrameMoveSnap", 0};
    System::Config::Int layerObjectMoveSnap{config, "LayerObjectMoveSnap", 1};
    System::Config::Int anchorObjectMoveSnap{config, "AnchorObjectMoveSnap", 1};
    System::Config::Int singleClickFocusLayerObject{config, "SingleClickFocusLayerObject", 1};
    System::Config::Int singleClickFocusAnchorObject{config, "SingleClickFocusAnchorObject", 0};
    System::Config::Int clickLayerObjectSelectGroup{config, "ClickLayerObjectSelectGroup", 1};
    System::Config::Int clickAnchorObjectSelectGroup{config, "ClickAnchorObjectSelectGroup", 0};
    System::Config::Int displayObjectMovePoint{config, "DisplayObjectMovePoint", 1};
    System::Config::Int displayObjectCenterAnchor{config, "DisplayObjectCenterAnchor", 0};
    System::Config::Int prioritizeFocusObjectAnchor{config, "PrioritizeFocusObjectAnchor", 0};
    System::Config::Int mouseHoverHideOtherAnchor{config, "MouseHoverHideOtherAnchor", 0};
    System::Config::Int moveStartEndWithRelatedObject{config, "MoveStartEndWithRelatedObject", 1};
    System::Config::Int addSectionSplitByCursorFrame{config, "AddSectionSplitByCursorFrame", 0};
    System::Config::Int correctMediaLengthFixedStart{config, "CorrectMediaLengthFixedStart", 0};
    System::Config::Int fixedMovieTimeRange{config, "FixedMovieTimeRange", 0};
    System::Config::Int moveFrameSelectRangeMode{config, "MoveFrameSelectRangeMode", 1};
    System::Config::Int moveFrameFollowFocusObject{config, "MoveFrameFollowFocusObject", 1};
    System::Config::String customMoveFrameA{config, "CustomMoveFrameA", L"5f"};
    System::Config::String customMoveFrameB{config, "CustomMoveFrameB", L"1"};
    System::Config::String customMoveFrameC{config, "CustomMoveFrameC", L"30"};
    System::Config::String customMoveFrameD{config, "CustomMoveFrameD", L"60"};
    System::Config::String outputCompleteSoundFile{config, "OutputCompleteSoundFile", L""};
    System::Config::Int altLeftClickToRightClick{config, "AltLeftClickToRightClick", 0};
    System::Config::Int adjustSceneByDropFile{config, "AdjustSceneByDropFile", 0};
    System::Config::Int mediaMoveDelta{config, "MediaMoveDelta", 1};
    System::Config::Int mediaZoomDelta{config, "MediaZoomDelta", 1};
    System::Config::Int mediaRotateDelta{config, "MediaRotateDelta", 1};
    System::Config::GroupBinding configBinding{config};
};

}  // namespace Edit
