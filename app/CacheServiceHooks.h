#pragma once
// Makes the cache service and connects it to what sits above it: the input service's files (opened by
// track name through Cache::CacheHooks) and the edit service's scene switch. Every hook asks the service
// that exists at the time of the call, so a hook that outlives its service finds nothing.

#include "app/ServiceStack.h"

namespace Render {
class RenderService;
}

namespace App {

class Lifecycle;

// Acquires the cache service and installs its file hook (taken back before the service goes).
void acquireCacheService(ServiceStack& services);
// Installs the file hook over whatever input service exists (tests call it directly).
void installCacheFileHook();
// Installs the model hook: models are read by the OBJ reader, counted by their vertex bytes.
void installCacheModelHook();
// The step after the edit service: its scene switch quiesces the caches' scene entries.
void installCacheSceneSwitch(Lifecycle& lifecycle);
// The step after the render service: its video worker drops the scene preview's images and rolls the
// VRAM cache's upload counters at each frame, its audio worker drops the scene audio and makes the audio
// cache's scene blocks, over whatever cache and render services exist at the time, and it renders the scene
// frames that the image cache is asked for.
void installRenderCacheHooks(Lifecycle& lifecycle);
// The image cache's scene frames rendered by whatever render service exists, or by the one given (tests,
// which remove the hook before their service goes).
void installSceneImageHook(Render::RenderService* fixed);
// The audio cache's scene blocks mixed by the audio worker of whatever render service exists, or of the one
// given (tests, likewise).
void installSceneAudioHook(Render::RenderService* fixed);
// Shut-down: the waveform builds stop for good before any service is released.
void stopCacheThreads();

}  // namespace App
