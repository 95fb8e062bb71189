#include "platform/draw2d/SvgDocument.h"

#include <librsvg/rsvg.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/draw2d/CairoDetail.h"
#include "platform/draw2d/RenderTarget.h"

namespace Platform::Draw2d {

namespace {

struct NamedColor {
    const char* name;
    std::uint32_t rgb;
};

// The colour keywords of CSS, sorted by name.
// clang-format off
constexpr NamedColor kNamedColors[] = {
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff}, {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4}, {"black", 0x000000},
    {"blanchedalmond", 0xffebcd}, {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887}, {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e},
    {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c},
    {"cyan", 0x00ffff}, {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b}, {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00}, {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000}, {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f}, {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f}, {"darkturquoise", 0x00ced1}, {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493}, {"deepskyblue", 0x00bfff}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff}, {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0}, {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff}, {"gainsboro", 0xdcdcdc}, {"ghostwhite", 0xf8f8ff}, {"gold", 0xffd700},
    {"goldenrod", 0xdaa520}, {"gray", 0x808080}, {"green", 0x008000}, {"greenyellow", 0xadff2f}, {"grey", 0x808080},
    {"honeydew", 0xf0fff0}, {"hotpink", 0xff69b4}, {"indianred", 0xcd5c5c}, {"indigo", 0x4b0082},
    {"ivory", 0xfffff0}, {"khaki", 0xf0e68c}, {"lavender", 0xe6e6fa}, {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00}, {"lemonchiffon", 0xfffacd}, {"lightblue", 0xadd8e6}, {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff}, {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3}, {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1}, {"lightsalmon", 0xffa07a}, {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0}, {"lime", 0x00ff00}, {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3}, {"mediumpurple", 0x9370db}, {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee}, {"mediumspringgreen", 0x00fa9a}, {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585}, {"midnightblue", 0x191970}, {"mintcream", 0xf5fffa}, {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5}, {"navajowhite", 0xffdead}, {"navy", 0x000080}, {"oldlace", 0xfdf5e6},
    {"olive", 0x808000}, {"olivedrab", 0x6b8e23}, {"orange", 0xffa500}, {"orangered", 0xff4500},
    {"orchid", 0xda70d6}, {"palegoldenrod", 0xeee8aa}, {"palegreen", 0x98fb98}, {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093}, {"papayawhip", 0xffefd5}, {"peachpuff", 0xffdab9}, {"peru", 0xcd853f},
    {"pink", 0xffc0cb}, {"plum", 0xdda0dd}, {"powderblue", 0xb0e0e6}, {"purple", 0x800080},
    {"rebeccapurple", 0x663399}, {"red", 0xff0000}, {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513}, {"salmon", 0xfa8072}, {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee}, {"sienna", 0xa0522d}, {"silver", 0xc0c0c0}, {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd}, {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f}, {"steelblue", 0x4682b4}, {"tan", 0xd2b48c}, {"teal", 0x008080},
    {"thistle", 0xd8bfd8}, {"tomato", 0xff6347}, {"turquoise", 0x40e0d0}, {"violet", 0xee82ee}, {"wheat", 0xf5deb3},
    {"white", 0xffffff}, {"whitesmoke", 0xf5f5f5}, {"yellow", 0xffff00}, {"yellowgreen", 0x9acd32},
};
// clang-format on

// The SVG renderer and the object library under it are used by one thread at a time: loading on the main
// thread and drawing on the render thread take turns here (only around the renderer's calls, so the XML
// parse and the walk run side by side).
std::mutex& rendererMutex() {
    static std::mutex mutex;
    return mutex;
}

void initializeXml() {
    // The parser's global tables must be set up once before threads parse at the same time.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

xmlNode* node(void* n) { return static_cast<xmlNode*>(n); }

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One component of rgb()/rgba(): a number (0 to 255, or 0 to 1 for alpha) or a percentage.
bool readComponent(std::string_view text, bool alpha, float* out) {
    text = trim(text);
    if (text.empty()) return false;
    const std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite(v)) return false;
    const std::string_view rest = trim(std::string_view(end));
    double value;
    if (rest == "%") {
        value = v / 100.0;
    } else if (rest.empty()) {
        value = alpha ? v : v / 255.0;
    } else {
        return false;
    }
    *out = static_cast<float>(std::clamp(value, 0.0, 1.0));
    return true;
}

bool parseColor(std::string_view text, Color* out) {
    text = trim(text);
    if (text.empty()) return false;
    if (text.front() == '#') {
        const std::string_view h = text.substr(1);
        int d[8];
        for (std::size_t i = 0; i < h.size() && i < 8; ++i) {
            d[i] = hexDigit(h[i]);
            if (d[i] < 0) return false;
        }
        if (h.size() == 3 || h.size() == 4) {
            *out = {d[0] * 17 / 255.0f, d[1] * 17 / 255.0f, d[2] * 17 / 255.0f,
                    h.size() == 4 ? d[3] * 17 / 255.0f : 1.0f};
            return true;
        }
        if (h.size() == 6 || h.size() == 8) {
            *out = {(d[0] * 16 + d[1]) / 255.0f, (d[2] * 16 + d[3]) / 255.0f, (d[4] * 16 + d[5]) / 255.0f,
                    h.size() == 8 ? (d[6] * 16 + d[7]) / 255.0f : 1.0f};
            return true;
        }
        return false;
    }
    const std::size_t open = text.find('(');
    if (open != std::string_view::npos) {
        const std::string_view name = trim(text.substr(0, open));
        const bool withAlpha = equalsNoCase(name, "rgba");
        if (!withAlpha && !equalsNoCase(name, "rgb")) return false;
        if (text.back() != ')') return false;
        std::string_view args = text.substr(open + 1, text.size() - open - 2);
        float c[4] = {0, 0, 0, 1};
        int count = 0;
        for (;;) {
            const std::size_t comma = args.find(',');
            if (count == 4 || !readComponent(args.substr(0, comma), count == 3, &c[count])) return false;
            ++count;
            if (comma == std::string_view::npos) break;
            args.remove_prefix(comma + 1);
        }
        if (count < 3) return false;
        *out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    if (equalsNoCase(text, "transparent")) {
        *out = {0, 0, 0, 0};
        return true;
    }
    std::string lower(text);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const auto it = std::lower_bound(std::begin(kNamedColors), std::end(kNamedColors), lower,
                                     [](const NamedColor& c, const std::string& n) { return c.name < n; });
    if (it == std::end(kNamedColors) || lower != it->name) return false;
    *out = {((it->rgb >> 16) & 0xff) / 255.0f, ((it->rgb >> 8) & 0xff) / 255.0f, (it->rgb & 0xff) / 255.0f, 1.0f};
    return true;
}

bool parsePaint(std::string_view text, SvgPaint* out) {
    text = trim(text);
    SvgPaint paint;
    if (equalsNoCase(text, "none")) {
        paint.type = SvgPaintType::None;
    } else if (equalsNoCase(text, "currentColor")) {
        paint.type = SvgPaintType::CurrentColor;
    } else if (text.size() > 4 && equalsNoCase(text.substr(0, 4), "url(")) {
        const std::size_t close = text.find(')');
        if (close == std::string_view::npos) return false;
        paint.type = SvgPaintType::Uri;
        paint.uri = std::string(trim(text.substr(4, close - 4)));
    } else if (parseColor(text, &paint.color)) {
        paint.type = SvgPaintType::Color;
    } else {
        return false;
    }
    *out = std::move(paint);
    return true;
}

std::string attribute(xmlNode* n, const char* name, bool* found) {
    xmlChar* value = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(name));
    *found = value != nullptr;
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    if (value) xmlFree(value);
    return text;
}

HResult setAttribute(xmlNode* n, const char* name, const std::string& value) {
    if (!n) return E_NOT_INITIALIZED;
    if (!xmlSetProp(n, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(value.c_str())))
        return E_OUTOFMEMORY;
    return S_OK;
}

// The value of the last declaration of the property in the element's "style" attribute. Drawing programs
// commonly write a shape's paint there rather than as an attribute, and it wins over the attribute.
bool styleDeclaration(xmlNode* n, const char* name, std::string* value) {
    bool found = false;
    const std::string style = attribute(n, "style", &found);
    if (!found) return false;
    bool declared = false;
    std::size_t start = 0;
    while (start <= style.size()) {
        std::size_t stop = style.find(';', start);
        if (stop == std::string::npos) stop = style.size();
        const std::string_view declaration = std::string_view(style).substr(start, stop - start);
        start = stop + 1;
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos || !equalsNoCase(trim(declaration.substr(0, colon)), name)) continue;
        *value = std::string(trim(declaration.substr(colon + 1)));
        declared = true;
    }
    return declared;
}

// Writes the value where the element declares the property: into every declaration of it in the "style"
// attribute (the other declarations kept as they stand) when it has one there, else as the attribute. A
// length takes its unit in a style declaration, where a bare number is no length.
HResult setDeclared(xmlNode* n, const char* name, const std::string& value, const char* styleUnit = "") {
    std::string declared;
    if (!n || !styleDeclaration(n, name, &declared)) return setAttribute(n, name, value);
    bool found = false;
    const std::string style = attribute(n, "style", &found);
    std::string rewritten;
    std::size_t start = 0;
    while (start <= style.size()) {
        std::size_t stop = style.find(';', start);
        if (stop == std::string::npos) stop = style.size();
        const std::string_view declaration = std::string_view(style).substr(start, stop - start);
        if (start > 0) rewritten += ';';
        start = stop + 1;
        const std::size_t colon = declaration.find(':');
        if (colon != std::string_view::npos && equalsNoCase(trim(declaration.substr(0, colon)), name)) {
            rewritten += std::string(name) + ':' + value + styleUnit;
        } else {
            rewritten += declaration;
        }
    }
    return setAttribute(n, "style", rewritten);
}

xmlNode* nextElement(xmlNode* n) {
    while (n && n->type != XML_ELEMENT_NODE) n = n->next;
    return n;
}

std::string formatNumber(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// The tree as the renderer reads it.
std::string serialize(xmlDoc* doc) {
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &bytes, &size);
    std::string text = bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)) : "";
    if (bytes) xmlFree(bytes);
    return text;
}

struct RsvgHandleRef {
    RsvgHandle* handle = nullptr;
    ~RsvgHandleRef() {
        if (handle) g_object_unref(handle);
    }
};

// Parses the text with the renderer; E_INVALIDARG when it refuses it.
HResult openRenderer(const std::string& text, RsvgHandleRef* out) {
    GError* error = nullptr;
    out->handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
    if (error) g_error_free(error);
    return out->handle ? S_OK : E_INVALIDARG;
}

// Text sizes the renderer can lay out. Its text layout keeps a font size as a fixed-point int and ends
// the whole program on a size past about two million pixels, so a document whose text may reach this
// bound is refused before the renderer sees it.
constexpr double kMaxFontSize = 1.0e6;
constexpr double kDefaultFontSize = 12.0;  // the renderer's "medium"

// One font-size value: a size in pixels, or a factor of the inherited size.
struct FontSize {
    bool relative = false;
    double value = 0;
};

std::string lowerCase(std::string_view s) {
    std::string text(s);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A CSS font-size value; false for one the renderer ignores (it then inherits). A number past what a
// double holds counts as too large.
bool parseFontSize(std::string_view text, FontSize* out) {
    std::string value = lowerCase(trim(text));
    if (const std::size_t important = value.find("!important"); important != std::string::npos)
        value = std::string(trim(std::string_view(value).substr(0, important)));
    if (value.empty()) return false;
    static const char* const kKeywords[] = {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large"};
    for (const char* keyword : kKeywords) {
        if (value == keyword) {
            *out = {false, 32.0};  // the largest keyword is below this
            return true;
        }
    }
    if (value == "larger" || value == "smaller") {
        *out = {true, value == "larger" ? 1.2 : 1.0};
        return true;
    }
    if (value == "inherit" || value == "unset") {
        *out = {true, 1.0};
        return true;
    }
    if (value == "initial") {
        *out = {false, kDefaultFontSize};
        return true;
    }
    // CSS numbers only: no "nan", "inf" or hexadecimal, which the conversion below would take.
    const std::size_t digits = value[0] == '+' || value[0] == '-' ? 1 : 0;
    if (digits >= value.size() || !(std::isdigit(static_cast<unsigned char>(value[digits])) || value[digits] == '.') ||
        value.find('x', digits) == digits + 1)
        return false;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (end == value.c_str()) return false;
    if (!std::isfinite(number)) {
        *out = {false, HUGE_VAL};
        return true;
    }
    if (number < 0) return false;
    const std::string_view unit = trim(std::string_view(end));
    static const struct {
        const char* unit;
        bool relative;
        double scale;
    } kUnits[] = {{"", false, 1},    {"px", false, 1},         {"pt", false, 96.0 / 72},  {"pc", false, 16},
                  {"in", false, 96}, {"cm", false, 96 / 2.54}, {"mm", false, 9.6 / 2.54}, {"q", false, 2.4 / 2.54},
                  {"em", true, 1},   {"ex", true, 1},          {"%", true, 0.01}};
    for (const auto& u : kUnits) {
        if (unit == u.unit) {
            *out = {u.relative, number * u.scale};
            return true;
        }
    }
    return false;
}

// The font sizes that CSS declarations set: "font-size" and the size inside the "font" shorthand (every
// token of it that reads as a size, which also takes in a size the shorthand does not mean).
void fontSizeDeclarations(std::string_view css, std::vector<FontSize>& out) {
    std::size_t start = 0;
    while (start <= css.size()) {
        std::size_t stop = css.find_first_of("{};", start);
        if (stop == std::string_view::npos) stop = css.size();
        const std::string_view declaration = css.substr(start, stop - start);
        start = stop + 1;
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = lowerCase(trim(declaration.substr(0, colon)));
        const std::string_view value = declaration.substr(colon + 1);
        FontSize size;
        if (name == "font-size") {
            if (parseFontSize(value, &size)) out.push_back(size);
        } else if (name == "font") {
            std::size_t at = 0;
            while (at < value.size()) {
                const std::size_t space = value.find_first_of(" \t\r\n", at);
                std::string_view token = value.substr(at, space == std::string_view::npos ? value.npos : space - at);
                at = space == std::string_view::npos ? value.size() : space + 1;
                token = token.substr(0, token.find('/'));
                if (!token.empty() && parseFontSize(token, &size)) out.push_back(size);
            }
        }
    }
}

std::string textContent(xmlNode* n) {
    xmlChar* text = xmlNodeGetContent(n);
    std::string content = text ? reinterpret_cast<const char*>(text) : "";
    if (text) xmlFree(text);
    return content;
}

// Whether any text of the tree may be laid out at a font size past kMaxFontSize, following the sizes
// down the tree and into every element a "use" draws again in its own place. Each value is an upper
// bound: a style sheet's declaration is taken to match every element.
class TextSizeCheck {
public:
    explicit TextSizeCheck(xmlDoc* doc) : root_(xmlDocGetRootElement(doc)) { collect(root_); }

    bool tooLarge() {
        visit(root_, kDefaultFontSize, 0);
        return tooLarge_;
    }

private:
    static constexpr std::size_t kBudget = 1000000;  // element visits; a tree that needs more is refused
    static constexpr int kMaxDepth = 1000;           // nesting through "use"

    void collect(xmlNode* n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            bool found = false;
            const std::string id = attribute(n, "id", &found);
            if (found) ids_.emplace(id, n);
            if (std::strcmp(reinterpret_cast<const char*>(n->name), "style") == 0)
                fontSizeDeclarations(textContent(n), sheet_);
            collect(n->children);
        }
    }

    static bool drawsText(xmlNode* n) {
        static const char* const kTextElements[] = {"text", "tspan", "textPath", "tref", "a", "altGlyph"};
        const char* name = reinterpret_cast<const char*>(n->name);
        if (std::none_of(std::begin(kTextElements), std::end(kTextElements),
                         [&](const char* t) { return std::strcmp(t, name) == 0; }))
            return false;
        if (std::strcmp(name, "tref") == 0) return true;
        for (xmlNode* c = n->children; c; c = c->next) {
            if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content &&
                !trim(reinterpret_cast<const char*>(c->content)).empty())
                return true;
        }
        return false;
    }

    static double sizeOf(const FontSize& size, double inherited) {
        return size.relative ? size.value * inherited : size.value;
    }

    double ownSize(xmlNode* n, double inherited) const {
        bool found = false;
        std::vector<FontSize> inStyle;
        fontSizeDeclarations(attribute(n, "style", &found), inStyle);
        // The style attribute wins over every other declaration.
        double size = 0;
        if (!inStyle.empty()) {
            for (const FontSize& s : inStyle) size = std::max(size, sizeOf(s, inherited));
            return size;
        }
        FontSize own;
        const std::string attributeValue = attribute(n, "font-size", &found);
        size = found && parseFontSize(attributeValue, &own) ? sizeOf(own, inherited) : inherited;
        for (const FontSize& s : sheet_) size = std::max(size, sizeOf(s, inherited));
        return size;
    }

    void visit(xmlNode* n, double inherited, int depth) {
        if (tooLarge_) return;
        if (++visits_ > kBudget || depth > kMaxDepth) {
            tooLarge_ = true;
            return;
        }
        // Visited before under as large an inherited size: nothing new can come of it.
        auto [seen, added] = visited_.emplace(n, inherited);
        if (!added) {
            if (!(inherited > seen->second)) return;
            seen->second = inherited;
        }
        const double size = ownSize(n, inherited);
        if (!(size <= kMaxFontSize) && drawsText(n)) {
            tooLarge_ = true;
            return;
        }
        for (xmlNode* c = n->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE) visit(c, size, depth + 1);
        }
        if (std::strcmp(reinterpret_cast<const char*>(n->name), "use") == 0) {
            for (xmlAttr* a = n->properties; a; a = a->next) {
                if (std::strcmp(reinterpret_cast<const char*>(a->name), "href") != 0) continue;
                const std::string href = textContent(reinterpret_cast<xmlNode*>(a));
                const std::string_view target = trim(href);
                if (target.empty() || target.front() != '#') continue;
                if (auto it = ids_.find(std::string(target.substr(1))); it != ids_.end())
                    visit(it->second, size, depth + 1);
            }
        }
    }

    xmlNode* root_;
    std::vector<FontSize> sheet_;
    std::map<std::string, xmlNode*> ids_;
    std::map<xmlNode*, double> visited_;
    std::size_t visits_ = 0;
    bool tooLarge_ = false;
};

// Noise of more octaves than this draws no different at 8 bits (each octave adds half the amplitude of
// the one before; compared against far larger counts). The renderer computes every octave it is asked
// for at every pixel, which for a count in the millions never ends.
constexpr int kMaxNoiseOctaves = 24;

void limitNoiseOctaves(xmlNode* n) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (std::strcmp(reinterpret_cast<const char*>(n->name), "feTurbulence") == 0) {
            bool found = false;
            const std::string octaves = attribute(n, "numOctaves", &found);
            const double count = found ? std::strtod(octaves.c_str(), nullptr) : 0;
            if (!(count <= kMaxNoiseOctaves)) setAttribute(n, "numOctaves", std::to_string(kMaxNoiseOctaves));
        }
        limitNoiseOctaves(n->children);
    }
}

// The renderer holds a convolution kernel of up to 400 entries and ends the program on a larger one
// (or an order that asks for one), valid or not.
constexpr double kMaxKernelEntries = 400;

bool kernelTooLarge(xmlNode* n) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (std::strcmp(reinterpret_cast<const char*>(n->name), "feConvolveMatrix") == 0) {
            bool found = false;
            const std::string order = attribute(n, "order", &found);
            double entries = 1;
            int counted = 0;
            for (const char* at = order.c_str(); *at && counted < 2;) {
                char* end = nullptr;
                const double v = std::strtod(at, &end);
                if (end == at) {
                    ++at;
                    continue;
                }
                entries *= std::fabs(v);
                ++counted;
                at = end;
            }
            if (counted == 1) entries *= entries;  // one number: a square kernel
            if (counted > 0 && !(entries <= kMaxKernelEntries)) return true;
            const std::string kernel = attribute(n, "kernelMatrix", &found);
            double numbers = 0;
            for (const char* at = kernel.c_str(); *at;) {
                char* end = nullptr;
                std::strtod(at, &end);
                if (end == at) {
                    ++at;
                } else {
                    ++numbers;
                    at = end;
                }
            }
            if (numbers > kMaxKernelEntries) return true;
        }
        if (kernelTooLarge(n->children)) return true;
    }
    return false;
}

// The tree as text for the renderer; E_INVALIDARG for one it must not see (text it can not lay out, a
// kernel larger than it holds). Work that could never show is taken out of the tree first.
HResult rendererText(xmlDoc* doc, std::string* out) {
    if (TextSizeCheck(doc).tooLarge() || kernelTooLarge(xmlDocGetRootElement(doc))) return E_INVALIDARG;
    limitNoiseOctaves(xmlDocGetRootElement(doc));
    *out = serialize(doc);
    return S_OK;
}

// The bytes as a tree, with no network and no entity expansion (a drawing must not reach outside its own
// file); null when they do not parse or the root is no "svg" element.
xmlDoc* parseTree(const void* data, std::size_t size) {
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    initializeXml();
    xmlDoc* doc = xmlReadMemory(static_cast<const char*>(data), static_cast<int>(size), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return nullptr;
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "svg") != 0) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

}  // namespace

std::string SvgElement::tagName() const { return node_ ? reinterpret_cast<const char*>(node(node_)->name) : ""; }

bool SvgElement::isAttributeSpecified(const char* name) const {
    std::string declared;
    return node_ && (xmlHasNsProp(node(node_), reinterpret_cast<const xmlChar*>(name), nullptr) != nullptr ||
                     styleDeclaration(node(node_), name, &declared));
}

HResult SvgElement::getPaint(const char* name, SvgPaint* out) const {
    if (!node_) return E_NOT_INITIALIZED;
    std::string text;
    bool found = styleDeclaration(node(node_), name, &text);
    if (!found) text = attribute(node(node_), name, &found);
    if (!found || !parsePaint(text, out)) return E_INVALIDARG;
    return S_OK;
}

HResult SvgElement::setColor(const char* name, const Color& color) {
    if (!(std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b) && std::isfinite(color.a)))
        return E_BAD_NUMBER;
    const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char text[96];
    std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%s)", byte(color.r), byte(color.g), byte(color.b),
                  formatNumber(std::clamp(color.a, 0.0f, 1.0f)).c_str());
    return setDeclared(node(node_), name, text);
}

HResult SvgElement::setFloat(const char* name, float value) {
    if (!std::isfinite(value)) return E_BAD_NUMBER;
    return setDeclared(node(node_), name, formatNumber(value), "px");
}

SvgElement SvgElement::firstChild() const { return SvgElement(node_ ? nextElement(node(node_)->children) : nullptr); }
SvgElement SvgElement::nextSibling() const { return SvgElement(node_ ? nextElement(node(node_)->next) : nullptr); }

HResult SvgDocument::create(const void* data, std::size_t size, Size viewport, std::shared_ptr<SvgDocument>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    xmlDoc* doc = parseTree(data, size);
    if (!doc) return E_INVALIDARG;
    std::shared_ptr<SvgDocument> made(new (std::nothrow) SvgDocument());
    if (!made) {
        xmlFreeDoc(doc);
        return E_OUTOFMEMORY;
    }
    made->document_ = doc;
    made->viewport_ = viewport;
    std::string text;
    if (failed(rendererText(doc, &text))) return E_INVALIDARG;
    const std::lock_guard<std::mutex> lock(rendererMutex());
    RsvgHandleRef check;
    if (failed(openRenderer(text, &check))) return E_INVALIDARG;
    *out = std::move(made);
    return S_OK;
}

bool SvgDocument::drawElementFrom(const void* data, std::size_t size, Size viewport, RenderTarget& target,
                                  const std::string& id) {
    if (!target.ready()) return false;
    xmlDoc* doc = parseTree(data, size);
    if (!doc) return false;
    std::string text;
    const HResult checked = rendererText(doc, &text);
    xmlFreeDoc(doc);
    if (failed(checked)) return false;
    const std::lock_guard<std::mutex> lock(rendererMutex());
    RsvgHandleRef renderer;
    if (failed(openRenderer(text, &renderer))) return false;
    return renderElement(renderer.handle, target, id, viewport);
}

SvgDocument::~SvgDocument() {
    if (document_) xmlFreeDoc(static_cast<xmlDoc*>(document_));
}

SvgElement SvgDocument::root() const {
    return SvgElement(document_ ? xmlDocGetRootElement(static_cast<xmlDoc*>(document_)) : nullptr);
}

void SvgDocument::draw(RenderTarget& target) const {
    if (!target.ready()) return;
    std::string text;
    const bool drawable = succeeded(rendererText(static_cast<xmlDoc*>(document_), &text));
    const std::lock_guard<std::mutex> lock(rendererMutex());
    RsvgHandleRef renderer;
    if (!drawable || failed(openRenderer(text, &renderer))) {
        target.fail(E_INVALIDARG);
        return;
    }
    cairo_t* cr = target.context_->cr;
    cairo_save(cr);
    // A root with an absolute width and height has that size in the viewport's units, as the drawing code
    // expects: the viewport only sizes documents without one (and percentages of it).
    RsvgRectangle viewport{0, 0, viewport_.width, viewport_.height};
    gdouble width = 0, height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(renderer.handle, &width, &height)) {
        viewport.width = width;
        viewport.height = height;
    }
    GError* error = nullptr;
    const gboolean drawn = rsvg_handle_render_document(renderer.handle, cr, &viewport, &error);
    if (error) g_error_free(error);
    cairo_restore(cr);
    if (!drawn) target.fail(E_FAIL);
}

bool SvgDocument::drawElement(RenderTarget& target, const std::string& id) const {
    if (!target.ready()) return false;
    std::string text;
    if (failed(rendererText(static_cast<xmlDoc*>(document_), &text))) return false;
    const std::lock_guard<std::mutex> lock(rendererMutex());
    RsvgHandleRef renderer;
    if (failed(openRenderer(text, &renderer))) return false;
    return renderElement(renderer.handle, target, id, viewport_);
}

bool SvgDocument::renderElement(void* handle, RenderTarget& target, const std::string& id, Size viewport) {
    auto* renderer = static_cast<RsvgHandle*>(handle);
    if (!rsvg_handle_has_sub(renderer, id.c_str())) return false;
    cairo_t* cr = target.context_->cr;
    cairo_save(cr);
    const RsvgRectangle area{0, 0, viewport.width, viewport.height};
    GError* error = nullptr;
    const gboolean drawn = rsvg_handle_render_layer(renderer, cr, id.c_str(), &area, &error);
    if (error) g_error_free(error);
    cairo_restore(cr);
    if (!drawn) target.fail(E_FAIL);
    return true;
}

}  // namespace Platform::Draw2d
