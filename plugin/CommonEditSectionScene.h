#pragma once
// The edit-section calls on the scene a plug-in's section callback makes: the cursor, the timeline's view
// and selected range, the tempo grid, layer names and the scene's name, size and rates; each refuses what
// the matching dialog refuses. Main thread, inside a section callback.

#include <cstdint>

#include "plugin/sdk/PluginSdk.h"

namespace Plugin::SectionCalls {

void setCursorLayerFrame(std::int32_t layer, std::int32_t frame);
void setDisplayLayerFrame(std::int32_t layer, std::int32_t frame);
void setSelectRange(std::int32_t start, std::int32_t end);
void setGridBpm(float bpm, std::int32_t beat, float offset);
const char16_t* getLayerName(std::int32_t layer);
void setLayerName(std::int32_t layer, const char16_t* name);
const char16_t* getSceneName();
void setSceneName(const char16_t* name);
void setSceneSize(std::int32_t width, std::int32_t height);
void setSceneFrameRate(std::int32_t rate, std::int32_t scale);
void setSceneSampleRate(std::int32_t sampleRate);

}  // namespace Plugin::SectionCalls
