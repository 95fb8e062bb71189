#pragma once
// obj.getaudio: the samples, band spectrum or Fourier magnitudes of the frame's sound, from the scene's
// own mix or from a file, into a table. A Lua C body registered through LuaBoundary::entry<>; run on the
// script run's thread under the script lock, which the wait for the scene's mix gives up.

#include "script/LuaApi.h"

namespace Plugin::ScriptAudioApi {

int getaudio(Lua::lua_State* L);

}  // namespace Plugin::ScriptAudioApi
