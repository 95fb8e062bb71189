/*
 * Builds the names under which the caches file their entries, and hashes name and number into one
 * value. The first character tells some kinds apart: '*' leads a scene's id, ':' a track digit or
 * an effect's id. getSceneFromName reverses getSceneCacheName and looks the scene up in the open
 * project.
 */
#include "render/CacheKey.h"

#include <cwchar>

#include "edit/EditService.h"
#include "system/Exception.h"
#include "system/Singleton.h"

namespace Cache {

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// The FNV-1a step: exclusive-or first, then multiply, wrapping at 64 bits.
std::uint64_t fnvByte(std::uint64_t hash, std::uint8_t byte) { return (hash ^ byte) * kFnvPrime; }

}  // namespace

// Name and number are hashed apart and joined by exclusive-or. Both go in byte by byte, low byte
// first, so the result depends neither on the machine's byte order nor on the width of wchar_t.
std::uint64_t hashCacheKey(const CacheKey& key) noexcept {
    std::uint64_t nameHash = kFnvOffset;
    const auto addUnit = [&nameHash](std::uint32_t unit) {
        nameHash = fnvByte(nameHash, static_cast<std::uint8_t>(unit & 0xFF));
        nameHash = fnvByte(nameHash, static_cast<std::uint8_t>((unit >> 8) & 0xFF));
    };
    // The name is hashed as UTF-16: a wide character above U+FFFF is its surrogate pair, so that a path
    // with such a character does not hash like the one whose character has the same low 16 bits.
    for (wchar_t c : key.name) {
        const auto point = static_cast<std::uint32_t>(c);
        if (point > 0xFFFF && point <= 0x10FFFF) {
            // U+1F600 leaves 0xF600 after the subtraction and becomes 0xD83D, 0xDE00.
            addUnit(0xD800 + ((point - 0x10000) >> 10));
            addUnit(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            addUnit(point);
        }
    }
    std::uint64_t numberHash = kFnvOffset;
    // Sign-extended to eight bytes, so -1 is hashed as eight 0xFF bytes.
    const auto number = static_cast<std::uint64_t>(static_cast<std::int64_t>(key.number));
    for (int i = 0; i < 8; ++i) numberHash = fnvByte(numberHash, static_cast<std::uint8_t>(number >> (8 * i)));
    return nameHash ^ numberHash;
}

// Track 0 keeps the plain path; track 2 of a.mp4 becomes :2a.mp4, the track taking exactly one
// character.
std::wstring makeTrackName(const std::wstring& path, std::uint32_t track) {
    if (track > kMaxTrack)
        throw System::Exception::fromMessage("Plugin::InputService::MakeMultiTrackFileName", "invalid track index",
                                             nullptr);
    if (track == 0) return path;
    std::wstring name = L":";
    name += static_cast<wchar_t>(L'0' + track);
    return name + path;
}

std::wstring getSceneCacheName(std::uint32_t sceneId) { return L"*" + std::to_wstring(sceneId); }

std::wstring getEffectCacheName(std::uint64_t effectId) { return L":" + std::to_wstring(effectId); }

std::wstring getEffectCacheName(std::uint64_t effectId, const std::string& sceneChain) {
    // The chain holds only '@' and digits.
    return std::wstring(sceneChain.begin(), sceneChain.end()) + getEffectCacheName(effectId);
}

std::shared_ptr<Edit::Scene> getSceneFromName(const std::wstring& name) {
    if (!isSceneName(name)) return nullptr;
    const unsigned long long id = std::wcstoull(name.c_str() + 1, nullptr, 10);
    // wcstoull gives 0 without digits and its maximum on overflow, so both are refused here.
    // Without the upper bound the cast would turn 4294967297 into scene 1.
    if (id == 0 || id > 0xFFFFFFFFull) return nullptr;
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit) return nullptr;
    return edit->project.findScene(static_cast<std::uint32_t>(id));
}

}  // namespace Cache
