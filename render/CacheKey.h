#pragma once
// The keys and names of the media caches. A key is a name and a number (audio block, video frame, or 0);
// names are a media file's path, ":" + ('0' + track) + the path for track 1 to 50 of a multi-track file,
// "*" + a scene id for a scene used as media, ":" + an effect instance id for an effect's GPU buffer,
// and "*" + a path for an OBJ model loaded with its coordinate adjustment.

#include <cstdint>
#include <memory>
#include <string>

namespace Edit {
class Scene;
}

namespace Cache {

struct CacheKey {
    std::wstring name;
    std::int32_t number = 0;

    friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

// Exclusive-or of two 64-bit FNV-1a hashes: over the name's UTF-16 code units (two little-endian bytes
// each) and over the number sign-extended to eight little-endian bytes.
std::uint64_t hashCacheKey(const CacheKey& key) noexcept;

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& key) const noexcept { return static_cast<std::size_t>(hashCacheKey(key)); }
};

using ImageCacheKey = CacheKey;
using AudioCacheKey = CacheKey;
using ModelCacheKey = CacheKey;
using WaveformCacheKey = CacheKey;

inline constexpr std::uint32_t kMaxTrack = 50;

// The path itself for track 0, else ":" + ('0' + track) + path; a track above 50 throws "invalid track
// index" (the input service reads the same form back).
std::wstring makeTrackName(const std::wstring& path, std::uint32_t track);
// "*" + the scene id in decimal.
std::wstring getSceneCacheName(std::uint32_t sceneId);
// ":" + the effect instance id in decimal.
std::wstring getEffectCacheName(std::uint64_t effectId);
// The name of an effect instance's buffer for one shown copy of its scene: the walk's scene chain (empty
// for a direct render, giving the instance's own name) before the instance's name.
std::wstring getEffectCacheName(std::uint64_t effectId, const std::string& sceneChain);
// Whether the name is a scene's (begins with "*").
inline bool isSceneName(const std::wstring& name) { return !name.empty() && name[0] == L'*'; }
// The scene of a scene name in the open project: the decimal number after "*"; 0, a number that names
// no scene, or no edit service give none.
std::shared_ptr<Edit::Scene> getSceneFromName(const std::wstring& name);

}  // namespace Cache
