/*
 * Opens one face of a font file with FreeType, shares it with HarfBuzz, and serves glyph indices,
 * design metrics, outlines, vertical variants and colour glyphs as layers, SVG or bitmaps.
 * FreeType loads a glyph into a single slot per face, so the public glyph methods hold mutex_ from
 * the load until the slot has been read. The same mutex covers the metrics cache, the vertical map
 * and the SVG table, which are filled on first use. Simulated bold and oblique are applied in
 * loadDesignGlyph, so metrics and outlines agree.
 */
#include "platform/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_COLOR_H
#include FT_ADVANCES_H
#include FT_GZIP_H
#include FT_TRUETYPE_TABLES_H

#include <hb-ft.h>
#include <hb-ot.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/text/FreeTypeDetail.h"

namespace Platform::Text {

namespace {

// Loads in font units, without hinting or embedded bitmaps. The result does not depend on the size
// that colorGlyphBitmap last selected on the face.
constexpr FT_Int32 kDesignLoad = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;

// State handed through FreeType's callbacks. Font y grows upwards and the output's downwards,
// hence the minus sign: at em size 16 with 2048 units per em, y = 1024 becomes -8.
struct OutlineWriter {
    GlyphOutline* out;
    float scale;
    bool open = false;
    float px(const FT_Vector* v) const { return static_cast<float>(v->x) * scale; }
    float py(const FT_Vector* v) const { return -static_cast<float>(v->y) * scale; }
};

int moveTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    // FreeType reports no end of a contour, so the start of the next one closes it; glyphOutline
    // closes the last.
    if (w->open) w->out->push_back({OutlineCommand::Close, {}, {}});
    OutlineCommand c;
    c.kind = OutlineCommand::MoveTo;
    c.x[0] = w->px(to), c.y[0] = w->py(to);
    w->out->push_back(c);
    w->open = true;
    // Zero lets the decomposition go on; any other value would abort it.
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    OutlineCommand c;
    c.kind = OutlineCommand::LineTo;
    c.x[0] = w->px(to), c.y[0] = w->py(to);
    w->out->push_back(c);
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    OutlineCommand c;
    // The control point goes in slot 0 and the end point in slot 1; the start is the end of the
    // previous command.
    c.kind = OutlineCommand::QuadTo;
    c.x[0] = w->px(control), c.y[0] = w->py(control);
    c.x[1] = w->px(to), c.y[1] = w->py(to);
    w->out->push_back(c);
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    OutlineCommand c;
    // Slots 0 and 1 hold the control points, slot 2 the end point.
    c.kind = OutlineCommand::CubicTo;
    c.x[0] = w->px(c1), c.y[0] = w->py(c1);
    c.x[1] = w->px(c2), c.y[1] = w->py(c2);
    c.x[2] = w->px(to), c.y[2] = w->py(to);
    w->out->push_back(c);
    return 0;
}

}  // namespace

FontFace::FontFace() : handles_(std::make_unique<Detail::FaceHandles>()) {}
FontFace::~FontFace() = default;

// Sets out only on success, which lets Font::createFontFace keep an empty slot after a failure and
// retry.
HResult FontFace::open(const std::string& path, int index, std::shared_ptr<FontFace>* out,
                       FontSimulations simulations) {
    FT_Library lib = Detail::library();
    if (!lib) return E_FAIL;
    std::shared_ptr<FontFace> face(new FontFace());
    {
        std::lock_guard lock(Detail::libraryMutex());
        if (FT_New_Face(lib, path.c_str(), index, &face->handles_->face) != 0) {
            // Leaves no stale pointer in the handles, which are destroyed when this function
            // returns.
            face->handles_->face = nullptr;
            return E_FILE_FORMAT;
        }
    }
    FT_Face ft = face->handles_->face;
    // HarfBuzz takes its own reference to the FreeType face, so the face lives at least as long as
    // hbFace.
    face->handles_->hbFace = hb_ft_face_create_referenced(ft);
    // The font-wide metrics are read from the font as it is; simulations change single glyphs
    // only.
    face->metrics_ = Detail::readMetrics(ft);
    // Glyph numbers are 16 bits wide here, so the count is capped at 65535.
    face->glyphCount_ = static_cast<std::uint16_t>(std::min<FT_Long>(ft->num_glyphs, 0xFFFF));
    face->simulations_ = simulations & (kSimulateBold | kSimulateOblique);
    *out = std::move(face);
    return S_OK;
}

long FontFace::emboldenStrength() const {
    if (!(simulations_ & kSimulateBold)) return 0;
    // One 24th of the em in design units, 41 for an em of 1000 and 85 for 2048, and at least 1 for
    // a tiny em.
    return std::max(1, metrics_.designUnitsPerEm / 24);
}

// Leaves the glyph, with simulations applied, in the face's slot. The caller must hold mutex_ and
// read the slot before the next load.
bool FontFace::loadDesignGlyph(std::uint16_t glyph, int extraFlags) const {
    FT_Face face = handles_->face;
    if (FT_Load_Glyph(face, glyph, kDesignLoad | extraFlags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    // A glyph that is not an outline counts as loaded but cannot be simulated.
    if (simulations_ == kSimulateNone || slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
    if (simulations_ & kSimulateBold) {
        // The outline grows by the strength in width and height, keeping its left and bottom edges; the
        // advance grows with it so that emboldened letters do not run into each other.
        const FT_Pos strength = emboldenStrength();
        if (slot->outline.n_points > 0) FT_Outline_EmboldenXY(&slot->outline, strength, strength);
        // Outside the test for points, so that a space widens along with the letters.
        slot->metrics.horiAdvance += strength;
    }
    if ((simulations_ & kSimulateOblique) && slot->outline.n_points > 0) {
        // y grows upwards here: a point moves right in proportion to its height above the baseline.
        FT_Matrix shear;
        shear.xx = 0x10000;
        // FreeType matrices are 16.16 fixed point, so 0x10000 is 1. A shear of 0.25 would be
        // 0x4000 and move a point 1000 units up by 250 to the right. The advance stays as it is.
        shear.xy = static_cast<FT_Fixed>(kObliqueShear * 65536.0f);
        shear.yx = 0;
        shear.yy = 0x10000;
        FT_Outline_Transform(&slot->outline, &shear);
    }
    return true;
}

void FontFace::glyphIndices(const char32_t* characters, std::size_t count, std::uint16_t* glyphs) const {
    // Taken once for the whole run of characters. A character the font does not map gives glyph 0,
    // the missing-glyph glyph.
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < count; ++i)
        glyphs[i] = static_cast<std::uint16_t>(FT_Get_Char_Index(handles_->face, characters[i]));
}

namespace {

// Turned a quarter clockwise: the horizontal advance runs down the column.
GlyphMetrics turnedSideways(const GlyphMetrics& m, std::int32_t yMin, std::int32_t yMax, int ascent, int descent) {
    GlyphMetrics s;
    s.advanceHeight = m.advanceWidth;
    s.topSideBearing = m.leftSideBearing;
    s.bottomSideBearing = m.rightSideBearing;
    s.advanceWidth = static_cast<std::uint32_t>(ascent + descent);
    // After the turn the glyph's top points right, so its lowest point sets the left bearing. With
    // ascent 880, descent 120, yMin -20 and yMax 700 the bearings are 100 and 180, leaving 720 of
    // the 1000 for the ink.
    s.leftSideBearing = static_cast<std::int32_t>(descent + yMin);
    s.rightSideBearing = static_cast<std::int32_t>(ascent - yMax);
    s.verticalOriginY = 0;
    return s;
}

}  // namespace

HResult FontFace::designGlyphMetrics(const std::uint16_t* glyphs, std::size_t count, GlyphMetrics* out,
                                     bool sideways) const {
    std::lock_guard lock(mutex_);
    FT_Face face = handles_->face;
    const int ascent = metrics_.ascent, descent = metrics_.descent;
    // Design metrics never change: each glyph is loaded once per face (a long text repeats few glyphs).
    if (designCache_.empty()) designCache_.resize(glyphCount_);
    for (std::size_t i = 0; i < count; ++i) {
        // Stops at the first bad index; the entries before it have already been written.
        if (glyphs[i] >= glyphCount_) return E_INVALIDARG;
        GlyphMetrics m;
        const DesignEntry& known = designCache_[glyphs[i]];
        if (known.known) {
            // The cache holds upright metrics plus yMin and yMax, from which the sideways form is
            // worked out on each request.
            out[i] = sideways ? turnedSideways(known.metrics, known.yMin, known.yMax, ascent, descent) : known.metrics;
            continue;
        }
        FT_Fixed advance = 0;
        long xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        bool ink = false;
        if (loadDesignGlyph(glyphs[i])) {
            advance = face->glyph->metrics.horiAdvance;
            if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0) {
                FT_BBox box;
                // The control box also encloses off-curve points, so it can be slightly larger
                // than the visible ink.
                FT_Outline_Get_CBox(&face->glyph->outline, &box);
                xMin = box.xMin, xMax = box.xMax, yMin = box.yMin, yMax = box.yMax;
                ink = true;
            }
        } else if (FT_Get_Advance(face, glyphs[i], FT_LOAD_NO_SCALE, &advance) != 0) {
            // An outline that fails to load is tolerated while the advance can still be read, and
            // is then treated as having no ink. With neither, the whole call fails.
            return E_FAIL;
        }
        // A glyph without ink (a space) has its empty box at the origin of the baseline.
        if (!ink) xMin = xMax = 0, yMin = yMax = 0;
        m.advanceWidth = static_cast<std::uint32_t>(std::max<FT_Fixed>(0, advance));
        m.leftSideBearing = static_cast<std::int32_t>(xMin);
        // Negative when the ink overhangs the advance, hence the signed arithmetic. Advance 600
        // with xMax 560 gives 40.
        m.rightSideBearing = static_cast<std::int32_t>(static_cast<long>(m.advanceWidth) - xMax);
        // This load overwrites the slot, so the advance and box had to be copied out before. It
        // bypasses loadDesignGlyph and therefore returns the font's plain bearings.
        if (FT_HAS_VERTICAL(face) && FT_Load_Glyph(face, glyphs[i], kDesignLoad | FT_LOAD_VERTICAL_LAYOUT) == 0) {
            m.advanceHeight = static_cast<std::uint32_t>(std::max<FT_Pos>(0, face->glyph->metrics.vertAdvance));
            // An emboldened outline reaches higher than the font's own bearing says.
            m.topSideBearing =
                static_cast<std::int32_t>(ink ? face->glyph->metrics.vertBearingY - emboldenStrength() : 0);
            // The strength cancels out, so bold keeps the plain origin. With a bearing of 80,
            // strength 41 and yMax grown from 800 to 841, the top bearing is 39 and the origin
            // 880, the same as 80 + 800.
            m.verticalOriginY = static_cast<std::int32_t>(m.topSideBearing + yMax);
            if (!ink) m.verticalOriginY = ascent;
        } else {
            // Without vertical metrics every glyph stands in a box of the font's ascent plus descent,
            // hanging from the ascent.
            m.advanceHeight = static_cast<std::uint32_t>(ascent + descent);
            m.verticalOriginY = ascent;
            // With ascent 880, descent 120, yMax 700 and yMin -20 this gives 180, and the bottom
            // bearing below becomes 1000 - 880 - 20 = 100.
            m.topSideBearing = static_cast<std::int32_t>(ascent - yMax);
        }
        m.bottomSideBearing = static_cast<std::int32_t>(static_cast<long>(m.advanceHeight) - m.verticalOriginY + yMin);
        // The empty box sits on the baseline, so the two bearings share the full height: 880 and
        // 120 in a cell of 1000 with its origin at 880.
        if (!ink)
            m.topSideBearing = m.verticalOriginY,
            m.bottomSideBearing = static_cast<std::int32_t>(m.advanceHeight) - m.verticalOriginY;
        // Stored only once complete, so a glyph that failed is loaded afresh next time.
        designCache_[glyphs[i]] = {m, static_cast<std::int32_t>(yMin), static_cast<std::int32_t>(yMax), true};
        out[i] = sideways ? turnedSideways(m, static_cast<std::int32_t>(yMin), static_cast<std::int32_t>(yMax), ascent,
                                           descent)
                          : m;
    }
    return S_OK;
}

namespace {

// Big-endian reads inside a table; out-of-range reads give 0, so a damaged table maps nothing.
struct Table {
    const std::uint8_t* data;
    std::size_t size;
    unsigned u16(std::size_t at) const { return at + 2 <= size ? (data[at] << 8) | data[at + 1] : 0; }
    // The halves are checked separately, so a value that straddles the end keeps its upper half
    // and reads 0 for the rest.
    std::uint32_t u32(std::size_t at) const { return (static_cast<std::uint32_t>(u16(at)) << 16) | u16(at + 2); }
};

// The glyphs of a coverage table, in coverage order.
std::vector<unsigned> coverageGlyphs(const Table& t, std::size_t at) {
    // The position in this vector serves as the coverage index. Ranges 10 to 12 and 20 to 20 give
    // 10, 11, 12, 20, so glyph 20 has index 3.
    std::vector<unsigned> out;
    const unsigned format = t.u16(at), count = t.u16(at + 2);
    if (format == 1) {
        for (unsigned i = 0; i < count; ++i) out.push_back(t.u16(at + 4 + 2 * i));
    } else if (format == 2) {
        for (unsigned i = 0; i < count; ++i) {
            // A range record takes six bytes: first glyph, last glyph and a start index. The index
            // is not read, so the ranges are taken to follow one another without gaps.
            const std::size_t r = at + 4 + 6 * i;
            for (unsigned g = t.u16(r); g <= t.u16(r + 2) && g < 0x10000; ++g) out.push_back(g);
        }
    }
    return out;
}

// Adds the single substitutions of one lookup (type 1, or type 7 extensions of type 1) to the map; a
// glyph already mapped by an earlier lookup keeps that mapping.
void readSingleSubstitutions(const Table& t, std::size_t lookup, std::map<std::uint16_t, std::uint16_t>* map) {
    const unsigned type = t.u16(lookup), count = t.u16(lookup + 4);
    for (unsigned i = 0; i < count; ++i) {
        // Subtable offsets count from the start of the lookup.
        std::size_t sub = lookup + t.u16(lookup + 6 + 2 * i);
        unsigned subType = type;
        if (type == 7) {
            // The real type must be read before sub moves on. The 32-bit offset counts from the
            // extension subtable itself.
            subType = t.u16(sub + 2);
            sub += t.u32(sub + 4);
        }
        if (subType != 1) continue;
        const unsigned format = t.u16(sub);
        const auto glyphs = coverageGlyphs(t, sub + t.u16(sub + 2));
        for (std::size_t k = 0; k < glyphs.size(); ++k) {
            unsigned to = 0;
            if (format == 1) {
                // Format 1 adds one delta to all covered glyphs, modulo 65536, which allows steps
                // down: glyph 100 with delta 0xFFFE becomes 98.
                to = (glyphs[k] + t.u16(sub + 4)) & 0xFFFF;
            } else if (format == 2) {
                // Format 2 lists one substitute per coverage index, and glyphs beyond its count
                // have none.
                if (k >= t.u16(sub + 4)) break;
                to = t.u16(sub + 6 + 2 * k);
            } else {
                break;
            }
            map->emplace(static_cast<std::uint16_t>(glyphs[k]), static_cast<std::uint16_t>(to));
        }
    }
}

}  // namespace

bool FontFace::hasVerticalGlyphVariants() const {
    std::lock_guard lock(mutex_);
    if (!lookupsRead_) {
        // Set before the work, so that a font without vertical forms is not searched again on each
        // call.
        lookupsRead_ = true;
        std::vector<unsigned> lookups;
        for (hb_tag_t tag : {HB_TAG('v', 'r', 't', '2'), HB_TAG('v', 'e', 'r', 't')}) {
            hb_tag_t features[] = {tag, HB_TAG_NONE};
            hb_set_t* set = hb_set_create();
            // The null script and language lists ask for the feature's lookups under all scripts
            // and languages.
            hb_ot_layout_collect_lookups(handles_->hbFace, HB_OT_TAG_GSUB, nullptr, nullptr, features, set);
            // The invalid value starts the walk, which yields lookup numbers in ascending order.
            // As earlier mappings are kept, the lowest lookup wins.
            for (hb_codepoint_t l = HB_SET_VALUE_INVALID; hb_set_next(set, &l);) lookups.push_back(l);
            hb_set_destroy(set);
            if (!lookups.empty()) break;  // 'vrt2' replaces 'vert' where a font has both
        }
        if (!lookups.empty()) {
            hb_blob_t* blob = hb_face_reference_table(handles_->hbFace, HB_TAG('G', 'S', 'U', 'B'));
            unsigned length = 0;
            const char* data = hb_blob_get_data(blob, &length);
            const Table t{reinterpret_cast<const std::uint8_t*>(data), length};
            // Byte 8 of the GSUB header holds the offset of the lookup list, which starts with a
            // count followed by 16-bit offsets from the list's own start.
            const std::size_t list = t.u16(8);
            for (unsigned l : lookups) {
                if (l < t.u16(list)) readSingleSubstitutions(t, list + t.u16(list + 2 + 2 * l), &verticalMap_);
            }
            // Releases the table data, which is no longer needed: the map holds plain glyph
            // numbers.
            hb_blob_destroy(blob);
        }
    }
    return !verticalMap_.empty();
}

void FontFace::verticalGlyphVariants(std::size_t count, const std::uint16_t* glyphs, std::uint16_t* variants) const {
    // Called for its side effect of filling verticalMap_. It locks mutex_ itself, so it has to
    // return before the lock below is taken.
    hasVerticalGlyphVariants();
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < count; ++i) {
        auto it = verticalMap_.find(glyphs[i]);
        // A glyph without a vertical form maps to itself. Elements are handled one by one, so both
        // arrays may be the same.
        variants[i] = it == verticalMap_.end() ? glyphs[i] : it->second;
    }
}

HResult FontFace::glyphOutline(std::uint16_t glyph, float emSize, GlyphOutline* outline) const {
    std::lock_guard lock(mutex_);
    outline->clear();
    if (glyph >= glyphCount_) return E_INVALIDARG;
    FT_Face face = handles_->face;
    if (!loadDesignGlyph(glyph)) return E_FAIL;
    // A glyph with no outline, such as a bitmap, succeeds with an empty result.
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return S_OK;
    OutlineWriter writer{outline, emSize / metrics_.designUnitsPerEm};
    // Zeroed shift and delta make FreeType pass the coordinates on unchanged; the scaling happens
    // in OutlineWriter.
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &writer) != 0) return E_FAIL;
    if (writer.open) outline->push_back({OutlineCommand::Close, {}, {}});
    return S_OK;
}

bool FontFace::hasColorGlyphs() const {
    std::lock_guard lock(mutex_);
    // SVG glyphs are looked for in their own table, as the first test need not report them.
    return FT_HAS_COLOR(handles_->face) || !svgTable().empty();
}

bool FontFace::colorGlyphLayers(std::uint16_t glyph, std::vector<ColorGlyphLayer>* layers) const {
    std::lock_guard lock(mutex_);
    layers->clear();
    FT_Face face = handles_->face;
    if (!FT_HAS_COLOR(face)) return false;
    FT_Color* palette = nullptr;
    FT_Palette_Data data;
    // Uses the font's first palette. If there is none, palette stays null and the layers fall back
    // to the text colour.
    if (FT_Palette_Data_Get(face, &data) == 0 && data.num_palettes > 0) FT_Palette_Select(face, 0, &palette);
    // A zeroed iterator starts at the glyph's first layer; layers arrive from bottom to top.
    FT_LayerIterator it{};
    FT_UInt layerGlyph = 0, colorIndex = 0;
    while (FT_Get_Color_Glyph_Layer(face, glyph, &layerGlyph, &colorIndex, &it)) {
        ColorGlyphLayer l;
        l.glyph = static_cast<std::uint16_t>(layerGlyph);
        // Index 0xFFFF means the text colour. palette is tested before data is read, because data
        // is filled only when the palette call succeeded.
        if (colorIndex == 0xFFFF || !palette || colorIndex >= data.num_palette_entries) {
            l.foreground = true;
        } else {
            const FT_Color& c = palette[colorIndex];
            l.r = c.red / 255.0f, l.g = c.green / 255.0f, l.b = c.blue / 255.0f, l.a = c.alpha / 255.0f;
        }
        layers->push_back(l);
    }
    return !layers->empty();
}

namespace {

// Does no bounds check, unlike Table; colorGlyphSvg compares offsets with the table size before
// calling it.
std::uint32_t readU32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Larger documents are taken for a damaged table rather than a glyph.
constexpr std::uint32_t kMaxSvgDocument = 16u << 20;

}  // namespace

// The caller must hold mutex_. The flag is set first, so a font without the table is asked just
// once and yields an empty vector from then on.
const std::vector<std::uint8_t>& FontFace::svgTable() const {
    if (!svgTableRead_) {
        svgTableRead_ = true;
        const FT_ULong tag = FT_MAKE_TAG('S', 'V', 'G', ' ');
        FT_ULong length = 0;
        // With a null buffer the call only reports the table's length. Ten bytes is the size of
        // the header.
        if (FT_Load_Sfnt_Table(handles_->face, tag, 0, nullptr, &length) == 0 && length >= 10) {
            svgTable_.resize(length);
            if (FT_Load_Sfnt_Table(handles_->face, tag, 0, svgTable_.data(), &length) != 0) svgTable_.clear();
        }
    }
    return svgTable_;
}

bool FontFace::colorGlyphSvg(std::uint16_t glyph, ColorGlyphSvg* svg) const {
    std::lock_guard lock(mutex_);
    FT_Face face = handles_->face;
    const std::vector<std::uint8_t>& t = svgTable();
    if (t.size() < 10) return false;
    const std::uint32_t list = readU32(t.data() + 2);
    // Leaves room for the two-byte entry count. The subtraction cannot wrap, as the size is at
    // least 10.
    if (list > t.size() - 2) return false;
    const std::uint16_t entries = readU16(t.data() + list);
    // Entries take 12 bytes each; the sum is done in 64 bits so that a huge offset cannot wrap
    // round and pass.
    if (static_cast<std::uint64_t>(list) + 2 + entries * 12ull > t.size()) return false;
    for (std::uint16_t i = 0; i < entries; ++i) {
        const std::uint8_t* e = t.data() + list + 2 + i * 12;
        // Both ends of the glyph range are included, and the first entry that covers the glyph
        // decides the result.
        if (glyph < readU16(e) || glyph > readU16(e + 2)) continue;
        // Document offsets count from the start of the document list, not of the table.
        const std::uint64_t offset = static_cast<std::uint64_t>(list) + readU32(e + 4), size = readU32(e + 8);
        if (size == 0 || offset + size > t.size()) return false;
        const std::uint8_t* doc = t.data() + offset;
        // The two bytes mark gzip data. A gzip member has a 10-byte header and an 8-byte trailer,
        // so anything of 18 bytes or less cannot hold compressed content.
        if (size > 18 && doc[0] == 0x1F && doc[1] == 0x8B) {
            // A gzip member: its last four bytes hold the uncompressed length (little-endian).
            const std::uint8_t* end = doc + size - 4;
            FT_ULong out = std::uint32_t{end[0]} | (std::uint32_t{end[1]} << 8) | (std::uint32_t{end[2]} << 16) |
                           (std::uint32_t{end[3]} << 24);
            // Checked before the resize, since the length comes from the font file and would
            // otherwise set the size of the allocation.
            if (out == 0 || out > kMaxSvgDocument) return false;
            svg->document.resize(out);
            if (FT_Gzip_Uncompress(face->memory, reinterpret_cast<FT_Byte*>(svg->document.data()), &out, doc,
                                   static_cast<FT_ULong>(size)) != 0)
                return false;
            // FreeType has replaced out with the number of bytes really written.
            svg->document.resize(out);
        } else {
            svg->document.assign(reinterpret_cast<const char*>(doc), static_cast<std::size_t>(size));
        }
        // One document can cover a range of glyphs, so the id picks the element to draw: glyph 42
        // is "#glyph42".
        svg->elementId = "#glyph" + std::to_string(glyph);
        svg->unitsPerEm = static_cast<float>(face->units_per_EM);
        return true;
    }
    return false;
}

bool FontFace::colorGlyphBitmap(std::uint16_t glyph, float emSize, ColorGlyphBitmap* bitmap) const {
    std::lock_guard lock(mutex_);
    FT_Face face = handles_->face;
    if (!FT_HAS_COLOR(face) || glyph >= glyphCount_) return false;
    if (face->num_fixed_sizes > 0) {
        // The strike nearest to the em size, preferring a larger one to scale down from.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            // y_ppem is in 26.6 fixed point, so a stored 6976 means 109 pixels per em.
            const float a = face->available_sizes[best].y_ppem / 64.0f, b = face->available_sizes[i].y_ppem / 64.0f;
            const bool aBig = a >= emSize, bBig = b >= emSize;
            // A strike at least as large as the em beats a smaller one; within the same group the
            // nearer wins. For em size 50 and strikes 32, 64 and 128 this picks 64, and for 200 it
            // picks 128.
            if ((bBig && !aBig) || (bBig == aBig && std::abs(b - emSize) < std::abs(a - emSize))) best = i;
        }
        if (FT_Select_Size(face, best) != 0) return false;
    } else if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1.0f, emSize))) != 0) {
        return false;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0) return false;
    const FT_Bitmap& b = face->glyph->bitmap;
    // A glyph rendered in another form, such as an outline, is turned down here.
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP || b.pixel_mode != FT_PIXEL_MODE_BGRA) return false;
    bitmap->width = b.width;
    bitmap->height = b.rows;
    // Four bytes per pixel with no padding between rows. The source may pad its rows, so they are
    // copied one at a time by its pitch.
    bitmap->pixels.resize(static_cast<std::size_t>(b.width) * b.rows * 4);
    for (unsigned y = 0; y < b.rows; ++y)
        std::memcpy(bitmap->pixels.data() + static_cast<std::size_t>(y) * b.width * 4, b.buffer + y * b.pitch,
                    static_cast<std::size_t>(b.width) * 4);
    bitmap->left = face->glyph->bitmap_left;
    bitmap->top = face->glyph->bitmap_top;
    // The size the pixels were really made for, by which a caller can scale: a 128 strike drawn at
    // em size 32 shrinks to a quarter.
    bitmap->ppem = face->size ? static_cast<float>(face->size->metrics.y_ppem) : emSize;
    return true;
}

}  // namespace Platform::Text
