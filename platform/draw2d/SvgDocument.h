#pragma once
// SVG documents of the 2-D drawing layer. The XML is held as a tree (libxml2) that the caller may walk and
// change (the paint of "fill", float attributes such as "width"); drawing hands the current tree to the
// SVG renderer (librsvg), which lays it out in the viewport and draws it on a render target.
//
// Paints are read from the element's own attribute or its "style" attribute (whose declaration wins, and
// is where a colour is then written), never from a style sheet, and never inherited: "specified" means
// written on the element itself.
// Thread-compatible: one thread at a time per document. Documents are made on any thread without the
// drawing lock (each has a parser of its own; the renderer's few calls take a mutex of this file), and
// drawing on a shared target happens under the drawing lock like any other draw.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/draw2d/Draw2dTypes.h"

namespace Platform::Draw2d {

class RenderTarget;

enum class SvgPaintType { None, Color, CurrentColor, Uri };

struct SvgPaint {
    SvgPaintType type = SvgPaintType::None;
    Color color;      // for Color: straight red, green, blue, alpha
    std::string uri;  // for Uri: the reference as written, e.g. "#gradient"
};

// A handle to one element of a document; valid while the document lives. A default handle is empty.
class SvgElement {
public:
    SvgElement() = default;
    explicit operator bool() const { return node_ != nullptr; }

    std::string tagName() const;
    bool isAttributeSpecified(const char* name) const;
    // E_INVALIDARG when the attribute is not specified or does not read as a paint.
    HResult getPaint(const char* name, SvgPaint* out) const;
    // Writes the attribute as a plain colour paint (its alpha included), or a number: into the element's
    // "style" declaration of it when there is one, else as the attribute.
    HResult setColor(const char* name, const Color& color);
    HResult setFloat(const char* name, float value);

    // Child elements only (text and comments are skipped), in document order.
    SvgElement firstChild() const;
    SvgElement nextSibling() const;

private:
    friend class SvgDocument;
    explicit SvgElement(void* node) : node_(node) {}
    void* node_ = nullptr;
};

class SvgDocument {
public:
    // Parses the bytes. E_INVALIDARG for XML that does not parse, a root that is not an "svg" element or a
    // document the renderer refuses; E_OUTOFMEMORY when memory runs out.
    static HResult create(const void* data, std::size_t size, Size viewport, std::shared_ptr<SvgDocument>* out);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    SvgElement root() const;
    void setViewportSize(Size size) { viewport_ = size; }
    Size viewportSize() const { return viewport_; }

    // Draws the current tree, fitted into the viewport at the origin under the target's transform. A
    // failure is kept by the target and returned by its endDraw.
    void draw(RenderTarget& target) const;
    // Draws only the element of the id ("#name") with what it references, in the coordinates the whole
    // document has when laid into the viewport at the origin. False when the document has no such element.
    bool drawElement(RenderTarget& target, const std::string& id) const;
    // The bytes parsed as create parses them and the element of the id drawn from them as drawElement draws
    // it, the renderer reading them once: for a document that is drawn once as it stands. False when the
    // bytes do not parse, the renderer refuses them or they hold no such element.
    static bool drawElementFrom(const void* data, std::size_t size, Size viewport, RenderTarget& target,
                                const std::string& id);

private:
    SvgDocument() = default;
    // Draws the element of the id from the renderer's reading of a document (an RsvgHandle).
    static bool renderElement(void* renderer, RenderTarget& target, const std::string& id, Size viewport);
    void* document_ = nullptr;
    Size viewport_;
};

}  // namespace Platform::Draw2d
