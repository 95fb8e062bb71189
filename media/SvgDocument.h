#pragma once
// Media::SvgDocument: an SVG file read into a 2-D document and drawn into a new GPU texture of a requested
// size. A single-coloured drawing (every plain-colour fill one and the same red, green and blue) is
// recoloured to the caller's colour, each fill keeping its own alpha, so that an SVG icon is used like a
// built-in figure in any colour. Fills without a colour of their own inherit white from the root, which the
// recolouring then replaces.
//
// Threads: renderToBuffer on the video render object worker thread (its drawing holds the drawing lock);
// isSvgFile and tryLoad on any thread: loading parses with a parser of its own and touches nothing shared.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/draw2d/SvgDocument.h"

namespace Media {

class ResourceBuffer;

class SvgDocument {
public:
    using Color = Platform::Draw2d::Color;  // straight red, green, blue, alpha in 0 to 1

    // Loads the file with a viewport of 1 × 1. Throws (one error line logged) when the file can not be
    // read or is no document the 2-D layer accepts.
    explicit SvgDocument(const std::wstring& path);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // True when every plain-colour fill of the element and its descendants has the reference's red, green
    // and blue; the first colour other than the transparent-black start becomes the reference.
    bool checkMonochrome(Platform::Draw2d::SvgElement element, Color& reference);
    // Sets the red, green and blue of every plain-colour fill of the element and its descendants.
    void setColor(Platform::Draw2d::SvgElement element, const Color& color);
    // The root's width and height, as floats.
    void setSize(std::int32_t width, std::int32_t height);

    // The drawing in a new width × height buffer of the format (0: the service's pixel format); empty when
    // the file can not be read or drawn. A failed texture or surface throws; a renderer that gives up midway
    // leaves what it drew.
    static std::unique_ptr<ResourceBuffer> renderToBuffer(const std::wstring& path, std::int32_t width,
                                                          std::int32_t height, const Color& color,
                                                          std::uint32_t format);
    // The lower-case extension is exactly "svg".
    static bool isSvgFile(const std::wstring& path);
    // Whether the file loads; a failure has logged its line.
    static bool tryLoad(const std::wstring& path);

    std::shared_ptr<Platform::Draw2d::SvgDocument> document;
    bool monochrome = false;
    bool hasSize = false;
};

}  // namespace Media
