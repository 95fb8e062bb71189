#include "media/SvgDocument.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/Surface.h"
#include "platform/os/FileStream.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Media {

namespace {

using Platform::Draw2d::Color;
using Platform::Draw2d::SvgElement;
using Platform::Draw2d::SvgPaint;
using Platform::Draw2d::SvgPaintType;

constexpr const char* kLoadPlace = "Media::SvgDocument::SvgDocument";
// Larger files are no icons; refusing them keeps a stray path from filling memory.
constexpr std::uint64_t kMaxFileSize = 64u << 20;

// Thrown as the failed platform call at the load's place, as every failed call is; the file is named in
// the exception's note and, with the reason, in a log line, so that a project with many drawings shows
// which one is at fault.
[[noreturn]] void loadFailed(const char* call, const std::wstring& path, std::int32_t hresult, const char* reason) {
    System::Log::warn(kLoadPlace, L"SVG file %s: %s", path, reason);
    throw System::Exception::fromHResult(call, kLoadPlace, hresult, System::wideToUtf8(path));
}

std::vector<std::uint8_t> readFile(const std::wstring& path) {
    std::wstring native = path;
    System::FileName::normalizeSeparators(native);
    Platform::Os::FileStream stream;
    std::int32_t error = stream.open(System::wideToUtf8(native), Platform::Os::FileStream::Mode::Read);
    std::uint64_t size = 0;
    if (error == 0) error = stream.size(size);
    if (error == 0 && size > kMaxFileSize) error = Platform::Os::ERROR_NOT_ENOUGH_MEMORY;
    std::vector<std::uint8_t> bytes;
    if (error == 0) {
        bytes.resize(static_cast<std::size_t>(size));
        std::size_t done = 0;
        error = stream.read(bytes.data(), bytes.size(), done);
        if (error == 0 && done != bytes.size()) error = Platform::Os::ERROR_READ_FAULT;
    }
    if (error != 0) {
        const std::int32_t hresult = System::Exception::hresultFromError(error);
        loadFailed("SHCreateStreamOnFileEx", path, hresult, System::Exception::messageOf(hresult).c_str());
    }
    return bytes;
}

// The fill of the element as a plain colour; false for no fill, other paints and fills that do not read
// as a paint (the renderer decides what those look like).
bool plainFill(const SvgElement& element, Color* color, const char* place) {
    if (!element.isAttributeSpecified("fill")) return false;
    SvgPaint paint;
    const Platform::Draw2d::HResult hr = element.getPaint("fill", &paint);
    if (hr == Platform::Os::E_INVALIDARG) return false;
    if (Platform::Draw2d::failed(hr)) throw System::Exception::fromHResult("element->GetAttributeValue", place, hr);
    if (paint.type != SvgPaintType::Color) return false;
    *color = paint.color;
    return true;
}

}  // namespace

SvgDocument::SvgDocument(const std::wstring& path) {
    const std::vector<std::uint8_t> bytes = readFile(path);
    // Each document has a parser of its own, so loading needs no drawing lock and may run beside a draw.
    const Platform::Draw2d::HResult hr =
        Platform::Draw2d::SvgDocument::create(bytes.data(), bytes.size(), {1.0f, 1.0f}, &document);
    if (Platform::Draw2d::failed(hr)) {
        loadFailed(
            "Direct3DService::Get().d2dContext->CreateSvgDocument", path, hr,
            hr == Platform::Os::E_OUTOFMEMORY
                ? "out of memory"
                : "not an SVG document that can be drawn (broken or too deeply nested XML, no svg root "
                  "element, text too large to lay out, a filter kernel too large, or content the renderer refuses)");
    }
    SvgElement root = document->root();
    Color reference{0, 0, 0, 0};
    monochrome = checkMonochrome(root, reference);
    if (reference.a == 0) {
        // Elements without a fill of their own inherit white instead of black, so the recolouring reaches them.
        const Platform::Draw2d::HResult set = root.setColor("fill", {1, 1, 1, 1});
        if (Platform::Draw2d::failed(set)) {
            throw System::Exception::fromHResult("element->SetAttributeValue", kLoadPlace, set);
        }
    }
    hasSize = root.isAttributeSpecified("width") || root.isAttributeSpecified("height");
}

SvgDocument::~SvgDocument() = default;

bool SvgDocument::checkMonochrome(SvgElement element, Color& reference) {
    Color color;
    if (plainFill(element, &color, "Media::SvgDocument::checkMonochrome") &&
        (color.r != reference.r || color.g != reference.g || color.b != reference.b)) {
        if (reference.a > 0) return false;
        reference = color;
    }
    for (SvgElement child = element.firstChild(); child; child = child.nextSibling()) {
        if (!checkMonochrome(child, reference)) return false;
    }
    return true;
}

void SvgDocument::setColor(SvgElement element, const Color& color) {
    Color own;
    if (plainFill(element, &own, "Media::SvgDocument::setColor")) {
        const Platform::Draw2d::HResult hr = element.setColor("fill", {color.r, color.g, color.b, own.a});
        if (Platform::Draw2d::failed(hr)) {
            throw System::Exception::fromHResult("paint->SetColor", "Media::SvgDocument::setColor", hr);
        }
    }
    for (SvgElement child = element.firstChild(); child; child = child.nextSibling()) setColor(child, color);
}

void SvgDocument::setSize(std::int32_t width, std::int32_t height) {
    SvgElement root = document->root();
    Platform::Draw2d::HResult hr = root.setFloat("width", static_cast<float>(width));
    if (Platform::Draw2d::succeeded(hr)) hr = root.setFloat("height", static_cast<float>(height));
    if (Platform::Draw2d::failed(hr)) {
        throw System::Exception::fromHResult("element->SetAttributeValue", "Media::SvgDocument::setSize", hr);
    }
}

std::unique_ptr<ResourceBuffer> SvgDocument::renderToBuffer(const std::wstring& path, std::int32_t width,
                                                            std::int32_t height, const Color& color,
                                                            std::uint32_t format) {
    Direct3DService& direct3D = Direct3DService::Get();
    if (format == 0) format = direct3D.pixelFormat;
    // The upload of the surface replaces the whole texture, so the new buffer needs no clear of its own.
    auto buffer = std::make_unique<ResourceBuffer>(static_cast<std::uint32_t>(std::max(width, 0)),
                                                   static_cast<std::uint32_t>(std::max(height, 0)), format);
    Surface surface = buffer->getSurface();
    SurfaceDrawScope scope(surface);
    try {
        SvgDocument svg(path);
        if (svg.monochrome) svg.setColor(svg.document->root(), color);
        if (svg.hasSize) svg.setSize(width, height);
        svg.document->setViewportSize({static_cast<float>(width), static_cast<float>(height)});
        svg.document->draw(scope.context());
    } catch (const std::exception&) {
        // Logged when it was made: the caller draws nothing for an unreadable drawing.
        scope.cancel();
        return nullptr;
    }
    // The renderer may give up on a document it accepted (too many instances of a referenced group, say);
    // what it drew up to then is the drawing, and a failed end of the draw is no error of the caller's.
    scope.cancel();
    uploadSurface(*surface.bitmap, *buffer);
    return buffer;
}

bool SvgDocument::isSvgFile(const std::wstring& path) { return System::FileName::getExtension(path) == L"svg"; }

bool SvgDocument::tryLoad(const std::wstring& path) {
    try {
        SvgDocument document(path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Media
