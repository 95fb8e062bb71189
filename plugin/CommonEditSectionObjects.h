#pragma once
// The edit-section calls on objects and the timeline a plug-in's section callback makes: creating (from
// an effect, a media file or an alias text), finding, moving and deleting objects, their items, names and
// alias texts, the focus and the selection, the pointer's layer and frame, media file facts and the
// plug-in's project data. Frames and layers are checked against the limits the project files hold, and a
// handle counts only for an object of the section's scene. Main thread, inside a section callback.

#include <cstdint>

#include "plugin/sdk/PluginSdk.h"

namespace Plugin::SectionCalls {

OBJECT_HANDLE createObject(const char16_t* effect, std::int32_t layer, std::int32_t frame, std::int32_t length);
OBJECT_HANDLE findObject(std::int32_t layer, std::int32_t frame);
std::int32_t countObjectEffect(OBJECT_HANDLE handle, const char16_t* effect);
OBJECT_LAYER_FRAME getObjectLayerFrame(OBJECT_HANDLE handle);
const char* getObjectItemValue(OBJECT_HANDLE handle, const char16_t* effect, const char16_t* item);
bool setObjectItemValue(OBJECT_HANDLE handle, const char16_t* effect, const char16_t* item, const char* value);
bool moveObject(OBJECT_HANDLE handle, std::int32_t layer, std::int32_t frame);
void deleteObject(OBJECT_HANDLE handle);
OBJECT_HANDLE getFocusObject();
void setFocusObject(OBJECT_HANDLE handle);
PROJECT_FILE* getProjectFile(EDIT_HANDLE* handle);
OBJECT_HANDLE getSelectedObject(std::int32_t index);
std::int32_t getSelectedObjectNum();
bool getMouseLayerFrame(std::int32_t* layer, std::int32_t* frame);
bool posToLayerFrame(std::int32_t x, std::int32_t y, std::int32_t* layer, std::int32_t* frame);
bool isSupportMediaFile(const char16_t* file, bool strict);
bool getMediaInfo(const char16_t* file, MEDIA_INFO* info, std::int32_t size);
OBJECT_HANDLE createObjectFromMediaFile(const char16_t* file, std::int32_t layer, std::int32_t frame,
                                        std::int32_t length);
OBJECT_HANDLE createObjectFromAlias(const char* alias, std::int32_t layer, std::int32_t frame, std::int32_t length);
const char* getObjectAlias(OBJECT_HANDLE handle);
const char16_t* getObjectName(OBJECT_HANDLE handle);
void setObjectName(OBJECT_HANDLE handle, const char16_t* name);

}  // namespace Plugin::SectionCalls
