#include "effects/SceneChange.h"

#include <array>

#include "effects/OptionList.h"
#include "effects/SettingRefresh.h"

namespace Effect {

namespace {

constexpr std::array<SceneChange::SceneChangeDefine, 13> kTransitions{{
    {L"クロスフェード", 0},
    {L"暗転", 0},
    {L"ホワイトアウト", 0},
    {L"スライス", 37},
    {L"ランダムライン", 36},
    {L"スライド", 3},
    {L"押し出し", 33},
    {L"スワップ", 33},
    {L"縮小回転", 1},
    {L"回転", 33},
    {L"キューブ回転", 33},
    {L"放射ブラー", 0},
    {L"ぼかし", 0},
}};

// The built-in transitions, then the wipes numbered on from them.
std::shared_ptr<const EffectItemSelect::SharedList> buildTypeList(const std::vector<std::wstring>& wipes) {
    std::vector<std::wstring> names;
    for (const SceneChange::SceneChangeDefine& row : kTransitions) names.emplace_back(row.name);
    names.insert(names.end(), wipes.begin(), wipes.end());
    return makeOptionList(names);
}

std::shared_ptr<const EffectItemSelect::SharedList>& currentTypeList() {
    static std::shared_ptr<const EffectItemSelect::SharedList> list = buildTypeList({});
    return list;
}

}  // namespace

std::span<const SceneChange::SceneChangeDefine> SceneChange::transitions() { return kTransitions; }

std::uint32_t SceneChange::rowsOf(std::int32_t type) {
    if (type >= kFirstWipe) return kWipeRows;
    if (type < 0) return 0;
    return kTransitions[static_cast<std::size_t>(type)].rows;
}

std::shared_ptr<const EffectItemSelect::SharedList> SceneChange::typeList() { return currentTypeList(); }

void SceneChange::setTransitionNames(const std::vector<std::wstring>& names) {
    currentTypeList() = buildTypeList(names);
}

SceneChange::SceneChange() {
    declare(kControl, kVideo, kVideo, L"シーンチェンジ", true);
    type.notifyOnChange = 1;
    // Works on the frame drawn so far: the walk flushes the camera-sorted objects before it.
    readsFrame = 1;
    subMedia = kSubMediaSceneChange;
}

bool SceneChange::itemCommand(ItemCommandRequest& request) {
    if (request.kind != ItemCommandRequest::ItemChanged) return false;
    // Another type shows other rows.
    raiseSettingRefresh(request.section);
    return true;
}

void SceneChange::updateItemVisibility() {
    const std::uint32_t rows = rowsOf(type.value);
    const auto shown = [rows](std::uint32_t bit) -> std::uint8_t { return (rows & bit) ? 1 : 0; };
    angle.hasControl = shown(kShowAngle);
    divisions.hasControl = shown(kShowDivisions);
    blur.hasControl = shown(kShowBlur);
    invert.hasControl = shown(kShowInvert);
    keepAspect.hasControl = shown(kShowKeepAspect);
    vertical.hasControl = shown(kShowVertical);
}

}  // namespace Effect
