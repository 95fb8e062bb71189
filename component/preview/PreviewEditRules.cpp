/*
 * Computes guide-line positions, audio levels and the action for dropped files from plain
 * arguments, keeping no state between calls. Line positions come out in device coordinates, where
 * the frame spans -1 to 1 on both axes. The drop decision tests the paths in a fixed order,
 * through the extension helper and the optional predicates in its facts.
 */
#include "component/preview/PreviewEditRules.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "media/AudioBuffer.h"

namespace Component {

std::vector<GridLine> previewGridLines(std::int32_t w, std::int32_t h, std::int32_t gridWidth, std::int32_t gridHeight,
                                       const std::vector<std::int32_t>& freeX, const std::vector<std::int32_t>& freeY) {
    std::vector<GridLine> lines;
    const double hw = w * 0.5, hh = h * 0.5;
    if (hw <= 0 || hh <= 0) return lines;
    // From the centre outwards: k × step ÷ half size until the edge; both sides but the centre line once.
    if (gridWidth >= 8) {
        // The minimum step of 8 keeps x growing with k, so the loop ends. With w = 1920 and
        // gridWidth = 400, hw is 960 and k = 0, 1, 2 give 0, 0.417 and 0.833; k = 3 gives 1.25 and
        // stops, leaving five lines.
        for (std::int32_t k = 0;; ++k) {
            const double x = k * double(gridWidth) / hw;
            if (x > 1) break;
            const float fx = static_cast<float>(x);
            lines.push_back({fx, -1, fx, 1});
            if (k >= 1) lines.push_back({-fx, -1, -fx, 1});
        }
    }
    if (gridHeight >= 8) {
        for (std::int32_t k = 0;; ++k) {
            const double y = k * double(gridHeight) / hh;
            if (y > 1) break;
            const float fy = static_cast<float>(y);
            lines.push_back({-1, fy, 1, fy});
            if (k >= 1) lines.push_back({-1, -fy, 1, -fy});
        }
    }
    for (const std::int32_t v : freeX) {
        const double x = v >= 0 ? v / hw - 1 : v / hw + 1;
        if (x < -1 || x > 1) continue;
        const float fx = static_cast<float>(x);
        lines.push_back({fx, -1, fx, 1});
    }
    for (const std::int32_t v : freeY) {
        // The result is negated below because pixels count downwards and device y upwards: with h
        // = 1080, v = 270 gives 270 / 540 - 1 = -0.5 and is drawn at 0.5, in the upper half.
        const double t = v >= 0 ? v / hh - 1 : v / hh + 1;
        if (t < -1 || t > 1) continue;
        const float fy = static_cast<float>(-t);
        lines.push_back({-1, fy, 1, fy});
    }
    return lines;
}

namespace {

void measureChannel(const float* samples, std::uint32_t count, float& peak, float& rms) {
    peak = 0.0f;
    double sum = 0.0;
    for (std::uint32_t i = 0; i < count; ++i) {
        peak = std::max(peak, samples[i]);
        sum += double(samples[i]) * samples[i];
    }
    rms = sum == 0.0 ? 0.0f : static_cast<float>(std::sqrt(sum / std::max<std::uint32_t>(count, 1)));
}

}  // namespace

BlockLevels measureBlockLevels(const Media::AudioBuffer& block) {
    BlockLevels out;
    if (block.samples == 0 || block.channels == 0) return out;
    measureChannel(block.getChannel(0), block.samples, out.leftPeak, out.leftRms);
    measureChannel(block.getChannel(1), block.samples, out.rightPeak, out.rightRms);
    return out;
}

std::wstring lowerExtension(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::size_t dot = path.rfind(L'.');
    // A dot before the last separator belongs to a folder, as in dir.x/file, so such a file has no
    // extension.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring extension = path.substr(dot + 1);
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return extension;
}

PreviewDrop planPreviewDrop(const std::vector<std::wstring>& files, const PreviewDropFacts& facts) {
    if (files.empty()) return PreviewDrop::kRefuse;
    if (files.size() == 1 && lowerExtension(files.front()) == L"mbl2") return PreviewDrop::kLanguageFile;
    // all_of is true for an empty list, so the empty check must stay above. One file that is not
    // installable sends a mixed drop on to the tests below, which read the first file alone.
    if (facts.installable && std::all_of(files.begin(), files.end(), facts.installable)) return PreviewDrop::kInstall;
    const std::wstring& first = files.front();
    const std::wstring extension = lowerExtension(first);
    if (extension == L"mbp2") return PreviewDrop::kOpenProject;
    if (extension == L"object" || (facts.mediaFile && facts.mediaFile(first))) return PreviewDrop::kAddToLayers;
    if (facts.hasDropHandler && facts.hasDropHandler(extension)) return PreviewDrop::kDropHandler;
    return PreviewDrop::kRefuse;
}

}  // namespace Component
