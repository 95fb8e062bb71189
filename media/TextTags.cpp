// The inline control tags of text objects. Layout offers the text after each "<" to parseTag; a tag that
// matches is applied and skipped, anything else leaves the "<" to be drawn as a character. Tags are read
// again in every pass with the same effect on the layout; only brushes are made in the drawing pass.

#include "media/TextTags.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <stdexcept>

#include "media/TextDraw.h"
#include "system/Color.h"
#include "system/TextUtil.h"

namespace Media {

namespace {

// A decimal number from the start of the text, up to the first character that does not continue it.
double readDouble(const std::wstring& text) {
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    const double value = std::wcstod(begin, &end);
    if (end == begin) throw std::invalid_argument("no number");
    if (errno == ERANGE) throw std::out_of_range("number out of range");
    return value;
}

float readFloat(const std::wstring& text) {
    const double value = readDouble(text);
    // Too large, or too small to be told from 0, for a float: as for a double, no number.
    if (value > FLT_MAX || value < -FLT_MAX || (value != 0 && std::fabs(value) < FLT_MIN))
        throw std::out_of_range("number out of range");
    return static_cast<float>(value);
}

// "+k" and "-k" move from the current value, a plain number replaces it. Moves that add up past the range of
// a float stop at its end: an infinite pen would leave no text image to draw the text before it in.
float readCoordinate(const std::wstring& text, float current) {
    const float value = readFloat(text);
    if (text[0] != L'+' && text[0] != L'-') return value;
    return std::clamp(current + value, -FLT_MAX, FLT_MAX);
}

// Six hexadecimal digits, or the name of a preset colour; anything else leaves the colour as it is.
void readColor(const std::wstring& text, TextDraw::Color* color, const TextDraw::PresetColorLookup& lookup) {
    if (text.size() == 6 && std::all_of(text.begin(), text.end(),
                                        [](wchar_t c) { return System::hexDigit(static_cast<char32_t>(c)) >= 0; })) {
        System::Color::RGBA hex;
        System::Color::fromHexStringW(hex, text);
        *color = {hex.red, hex.green, hex.blue, hex.alpha};
        return;
    }
    TextDraw::Color preset{};
    if (lookup && lookup(text, &preset)) *color = preset;
}

}  // namespace

TextDraw::PresetColorLookup presetColorLookupCopy();

namespace {

bool isNumberCharacter(wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'.'; }
bool isStyleCharacter(wchar_t c) { return c == L'B' || c == L'I' || c == L'S'; }

const wchar_t* skipNumberCharacters(const wchar_t* p) {
    while (isNumberCharacter(*p)) ++p;
    return p;
}

// A number field: an optional sign of signs, then one or more digits or points. Its end, or null.
const wchar_t* numberField(const wchar_t* p, const wchar_t* signs) {
    const wchar_t* digits = *p != 0 && std::wcschr(signs, *p) ? p + 1 : p;
    const wchar_t* end = skipNumberCharacters(digits);
    return end == digits ? nullptr : end;
}

void setField(TagMatch& match, std::size_t i, const wchar_t* begin, const wchar_t* end) {
    match.fields[i] = {begin, end};
}

// The tag ends with the ">" at close: the whole match runs from the tag's letter through it.
bool accept(TagMatch& match, const wchar_t* at, const wchar_t* close) {
    setField(match, 0, at, close + 1);
    return true;
}

// The end of the size tag after its family: the optional styles and border fields and the ">". Each
// field starts with a "," that nothing else can take, so the fields are taken greedily in order, and the
// styles are left out only when the border then follows.
bool sizeTail(TagMatch& match, const wchar_t* at, const wchar_t* p) {
    if (*p == L'>') return accept(match, at, p);
    if (*p != L',') return false;
    const wchar_t* styles = p + 1;
    while (isStyleCharacter(*styles)) ++styles;
    if (*styles == L',') {
        const wchar_t* border = numberField(styles + 1, L"");
        if (border && *border == L'>') {
            setField(match, 3, p + 1, styles);
            setField(match, 4, styles + 1, border);
            return accept(match, at, border);
        }
    } else if (*styles == L'>') {
        setField(match, 3, p + 1, styles);
        return accept(match, at, styles);
    }
    const wchar_t* border = numberField(p + 1, L"");
    if (border && *border == L'>') {
        setField(match, 4, p + 1, border);
        return accept(match, at, border);
    }
    return false;
}

}  // namespace

const wchar_t* TagScanner::NextOf::find(const wchar_t* p) {
    if (from_ && p >= from_ && p <= found_) return found_;
    const wchar_t* q = p;
    while (*q != 0 && *q != c_) ++q;
    from_ = p;
    found_ = q;
    return q;
}

void TagScanner::reset() {
    close_.reset();
    firstComma_.reset();
    secondComma_.reset();
}

const wchar_t* TagScanner::fieldEnd(NextOf& commas, const wchar_t* p, const wchar_t* close) {
    const wchar_t* comma = commas.find(p);
    return *comma == L',' && comma < close ? comma : close;
}

// # then a text colour and a decoration colour after a ",": at most one "," before the ">".
bool TagScanner::color(const wchar_t* at, TagMatch& match) {
    const wchar_t* close = close_.find(at + 1);
    if (*close != L'>') return false;
    const wchar_t* first = fieldEnd(firstComma_, at + 1, close);
    setField(match, 1, at + 1, first);
    if (first != close) {
        if (fieldEnd(secondComma_, first + 1, close) != close) return false;
        setField(match, 2, first + 1, close);
    }
    return accept(match, at, close);
}

// @ then anything up to the ">".
bool TagScanner::font(const wchar_t* at, TagMatch& match) {
    const wchar_t* close = close_.find(at + 1);
    if (*close != L'>') return false;
    setField(match, 1, at + 1, close);
    return accept(match, at, close);
}

bool TagScanner::size(const wchar_t* at, TagMatch& match) {
    const wchar_t* close = close_.find(at + 1);
    if (*close != L'>') return false;
    const wchar_t* p = at + 1;
    if (const wchar_t* end = numberField(p, L"*+-")) {
        setField(match, 1, p, end);
        p = end;
    }
    // The family takes everything up to the next "," or ">"; what follows must then end the tag.
    // Leaving the family out could only hand the same characters to the styles or the border, which
    // take no more than the family did.
    if (*p == L',') {
        const wchar_t* end = fieldEnd(firstComma_, p + 1, close);
        setField(match, 2, p + 1, end);
        p = end;
    }
    return sizeTail(match, at, p);
}

bool TagScanner::scan(const wchar_t* at, TagMatch& match) {
    match = TagMatch{};
    bool found = false;
    switch (*at) {
        case L'#':
            found = color(at, match);
            break;
        case L'@':
            found = font(at, match);
            break;
        case L's':
            found = size(at, match);
            break;
        case L'p': {
            // Up to three coordinates; a "," always starts the next one, so each is taken when present.
            const wchar_t* p = at + 1;
            std::size_t field = 1;
            if (const wchar_t* end = numberField(p, L"+-")) {
                setField(match, field, p, end);
                p = end;
            }
            field = 2;
            while (*p == L',' && field <= 3) {
                const wchar_t* end = numberField(p + 1, L"+-");
                if (!end) break;
                setField(match, field++, p + 1, end);
                p = end;
            }
            found = *p == L'>' && accept(match, at, p);
            break;
        }
        case L'r':
        case L'w':
        case L'c': {
            // r: digits; w: an optional "*" and digits, required; c: the same, optional.
            const wchar_t* end = numberField(at + 1, *at == L'r' ? L"" : L"*");
            if (end) {
                setField(match, 1, at + 1, end);
                found = *end == L'>' && accept(match, at, end);
            } else {
                found = *at != L'w' && at[1] == L'>' && accept(match, at, at + 1);
            }
            break;
        }
        default:
            break;
    }
    if (!found) match = TagMatch{};
    return found;
}

bool TextDraw::parseTag() {
    const wchar_t first = *cursor_;
    switch (first) {
        case L'#':
        case L'@':
        case L'c':
        case L'p':
        case L'r':
        case L's':
        case L'w':
            break;
        default:
            return false;
    }
    // The strike-through drawn so far keeps the colour, font and place it had.
    if (first == L'#' || first == L'@' || first == L'p' || first == L's') flushLine();
    TagMatch m;
    if (!tags_.scan(cursor_, m)) return false;
    const std::size_t length = m.length();
    try {
        switch (first) {
            case L'#':
                tagColor(m);
                break;
            case L'@':
                tagFont(m);
                break;
            case L'c':
                tagClear(m);
                break;
            case L'p':
                if (!tagPosition(m)) return false;
                break;
            case L'r':
                tagSpeed(m);
                break;
            case L's':
                tagSize(m);
                break;
            case L'w':
                tagWait(m);
                break;
            default:
                return false;
        }
    } catch (const std::exception&) {
        // A number that cannot be read, or a font that cannot be had: the tag is drawn as text.
        return false;
    }
    cursor_ += length;
    // A clear at the end of a text line adds no empty line.
    if (first == L'c' && *cursor_ == L'\n') ++cursor_;
    return true;
}

void TextDraw::tagColor(const TagMatch& m) {
    Color text = baseTextColor_, decoration = baseDecorationColor_;
    const PresetColorLookup lookup = presetColorLookupCopy();
    if (m[1].matched()) readColor(m[1].str(), &text, lookup);
    if (m[2].matched()) readColor(m[2].str(), &decoration, lookup);
    applyColors(text, decoration);
}

void TextDraw::tagFont(const TagMatch& m) {
    const std::wstring family = m[1].matched() && m[1].length() > 0 ? m[1].str() : baseFontName_;
    applyFont(family, size, borderWidth, bold_, italic_, strike_);
    fontName = family;
    growLine();
}

void TextDraw::tagSize(const TagMatch& m) {
    float newSize = limitedSize(baseSize_);
    if (m[1].matched()) {
        const std::wstring field = m[1].str();
        if (field[0] == L'*')
            newSize = readFloat(field.substr(1)) * size;
        else if (field[0] == L'+' || field[0] == L'-')
            newSize = size + readFloat(field);
        else
            newSize = readFloat(field);
    }
    if (!(newSize == newSize)) throw std::out_of_range("size");
    newSize = std::clamp(newSize, 1.0f, 1000.0f);
    // A family named here is for this tag only; later size tags use the font tag's family again.
    const std::wstring family = m[2].matched() && m[2].length() > 0 ? m[2].str() : fontName;
    bool isBold = bold_, isItalic = italic_, isStrike = false;
    if (m[3].matched()) {
        const std::wstring styles = m[3].str();
        isBold = styles.find(L'B') != std::wstring::npos;
        isItalic = styles.find(L'I') != std::wstring::npos;
        isStrike = styles.find(L'S') != std::wstring::npos;
    }
    const float border = m[4].matched() ? std::min(readFloat(m[4].str()), newSize) : objectBorderWidth();
    applyFont(family, newSize, border, isBold, isItalic, isStrike);
    growLine();
}

bool TextDraw::tagPosition(const TagMatch& m) {
    if (!m[1].matched() || !m[2].matched()) return false;
    const float x = readCoordinate(m[1].str(), penX);
    const float y = readCoordinate(m[2].str(), penY);
    const float z = m[3].matched() ? readCoordinate(m[3].str(), penZ) : penZ;
    penX = x;
    penY = y;
    penZ = z;
    return true;
}

void TextDraw::tagSpeed(const TagMatch& m) {
    const double speed = m[1].matched() ? readDouble(m[1].str()) : speed_;
    secondsPerCharacter = speed > 0 ? 1.0 / speed : 0.0;
}

void TextDraw::tagWait(const TagMatch& m) {
    const std::wstring field = m[1].str();
    if (field[0] == L'*') {
        time += charactersSinceWait_ * readDouble(field.substr(1));
        charactersSinceWait_ = 0;
    } else {
        time += readDouble(field);
    }
}

void TextDraw::tagClear(const TagMatch& m) {
    double wait = 0;
    bool relative = false;
    if (m[1].matched()) {
        const std::wstring field = m[1].str();
        relative = field[0] == L'*';
        wait = readDouble(relative ? field.substr(1) : field);
    }
    time += relative ? charactersSinceWait_ * wait : wait;
    charactersSinceWait_ = 0;
    // Already cleared at the object's time: what came before is no longer drawn.
    if (hasAppeared(time)) firstVisible = std::max<std::int64_t>(firstVisible, characterCount);
    flushLine();
    endLine();
    if (vertical_)
        penX = target_ ? width : 0.0f;
    else
        penY = 0;
    beginLine();
    rowY_ = 0;
}

}  // namespace Media
