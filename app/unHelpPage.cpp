// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unHelpPage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStringView>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace app {

namespace {

// The limits of a page's structure. The shipped pages hold about 400
// elements, 80 table cells, no table in a table and no list in a list.
constexpr int MaxElements = 4000;
// th and td together, over the whole page and not for one table.
constexpr int MaxCells = 400;
// Elements open at the same time: the 33rd fails the page.
constexpr int MaxDepth = 32;
constexpr int MaxTableDepth = 2; // every level doubles the time of the layout
constexpr int MaxListDepth = 8;
// Pictures written as svg and as img count together, and a refused svg counts as well.
constexpr int MaxImages = 100;
// A run of text without a place to break the line takes time that grows with
// the square of its length to lay out: it gets a zero-width space this often.
constexpr int MaxRun = 64;
// Marks stacked on one letter are shaped as one piece, slowly: the ones beyond
// these are dropped.
constexpr int MaxMarks = 4;
constexpr int MaxTitle = 200;
// A longer address is dropped whole: cut short, it would name something else.
constexpr int MaxUrl = 1000;
constexpr int MaxImageSide = 1024;

constexpr int MaxSvgChars = 64 * 1024;
constexpr int MaxSvgElements = 500;
// A larger picture is not refused: its sides are clamped to this.
constexpr int MaxSvgSide = 256;
// Text is the slow part of a picture: a few short labels at most.
constexpr double MaxSvgFontSize = 64;
// Counted over the whole picture, title and desc included, without the white space around each
// piece.
constexpr int MaxSvgTextChars = 100;
// Checked against the size in the image's header, before any pixel is decoded.
constexpr int MaxDecodedSide = 2048;

constexpr char16_t ZeroWidthSpace = 0x200B;

const QLatin1StringView SvgNamespace("http://www.w3.org/2000/svg");

// --- the page -------------------------------------------------------------------

enum class TRole {
    Block,  // kept, closes an open paragraph
    Inline, // kept
    Void,   // kept, has no end
    Skip,   // dropped with everything up to its end tag
    Svg,    // becomes an image
    Title,
};

// name is the tag as the page has it, out the tag written in its place: main becomes div, strong
// becomes b. out is empty for Skip, Svg and Title, which never reach Open.
struct TElement {
    QLatin1StringView name;
    QLatin1StringView out;
    TRole role;
};

// An element that is not listed loses its tags but keeps its content; one with the role Skip loses
// both.
constexpr TElement Elements[] = {
    {"p"_L1, "p"_L1, TRole::Block},         {"h1"_L1, "h1"_L1, TRole::Block},
    {"h2"_L1, "h2"_L1, TRole::Block},       {"h3"_L1, "h3"_L1, TRole::Block},
    {"h4"_L1, "h4"_L1, TRole::Block},       {"h5"_L1, "h5"_L1, TRole::Block},
    {"h6"_L1, "h6"_L1, TRole::Block},       {"ul"_L1, "ul"_L1, TRole::Block},
    {"ol"_L1, "ol"_L1, TRole::Block},       {"li"_L1, "li"_L1, TRole::Block},
    {"table"_L1, "table"_L1, TRole::Block}, {"thead"_L1, "thead"_L1, TRole::Block},
    {"tbody"_L1, "tbody"_L1, TRole::Block}, {"tfoot"_L1, "tfoot"_L1, TRole::Block},
    {"tr"_L1, "tr"_L1, TRole::Block},       {"th"_L1, "th"_L1, TRole::Block},
    {"td"_L1, "td"_L1, TRole::Block},       {"pre"_L1, "pre"_L1, TRole::Block},
    {"div"_L1, "div"_L1, TRole::Block},     {"main"_L1, "div"_L1, TRole::Block},
    {"nav"_L1, "div"_L1, TRole::Block},     {"section"_L1, "div"_L1, TRole::Block},
    {"article"_L1, "div"_L1, TRole::Block}, {"header"_L1, "div"_L1, TRole::Block},
    {"footer"_L1, "div"_L1, TRole::Block},  {"a"_L1, "a"_L1, TRole::Inline},
    {"b"_L1, "b"_L1, TRole::Inline},        {"strong"_L1, "b"_L1, TRole::Inline},
    {"i"_L1, "i"_L1, TRole::Inline},        {"em"_L1, "i"_L1, TRole::Inline},
    {"u"_L1, "u"_L1, TRole::Inline},        {"kbd"_L1, "kbd"_L1, TRole::Inline},
    {"code"_L1, "code"_L1, TRole::Inline},  {"span"_L1, "span"_L1, TRole::Inline},
    {"sub"_L1, "sub"_L1, TRole::Inline},    {"sup"_L1, "sup"_L1, TRole::Inline},
    {"br"_L1, "br"_L1, TRole::Void},        {"img"_L1, "img"_L1, TRole::Void},
    {"script"_L1, {}, TRole::Skip},         {"style"_L1, {}, TRole::Skip},
    {"template"_L1, {}, TRole::Skip},       {"noscript"_L1, {}, TRole::Skip},
    {"textarea"_L1, {}, TRole::Skip},       {"select"_L1, {}, TRole::Skip},
    {"iframe"_L1, {}, TRole::Skip},         {"object"_L1, {}, TRole::Skip},
    {"math"_L1, {}, TRole::Skip},           {"svg"_L1, {}, TRole::Svg},
    {"title"_L1, {}, TRole::Title},
};

// The comparison is exact, so callers lower the name's case first. The pointer leads into the
// constant table: it stays valid, and EndTag can compare elements by address.
const TElement *FindElement(QStringView name)
{
    for (const TElement &e : Elements)
        if (name == e.name)
            return &e;
    return nullptr;
}

bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Names are case-sensitive; 0 means unknown, and the reference then stays in the text as it was
// written.
char32_t NamedEntity(QStringView name)
{
    static constexpr struct {
        QLatin1StringView name;
        char32_t code;
    } table[] = {
        {"amp"_L1, U'&'},     {"lt"_L1, U'<'},      {"gt"_L1, U'>'},      {"quot"_L1, U'"'},     {"apos"_L1, U'\''},
        {"nbsp"_L1, 0xA0},    {"ndash"_L1, 0x2013}, {"mdash"_L1, 0x2014}, {"hellip"_L1, 0x2026}, {"times"_L1, 0xD7},
        {"minus"_L1, 0x2212}, {"larr"_L1, 0x2190},  {"uarr"_L1, 0x2191},  {"rarr"_L1, 0x2192},   {"darr"_L1, 0x2193},
        {"laquo"_L1, 0xAB},   {"raquo"_L1, 0xBB},   {"lsquo"_L1, 0x2018}, {"rsquo"_L1, 0x2019},  {"ldquo"_L1, 0x201C},
        {"rdquo"_L1, 0x201D}, {"bdquo"_L1, 0x201E}, {"copy"_L1, 0xA9},    {"deg"_L1, 0xB0},      {"middot"_L1, 0xB7},
        {"shy"_L1, 0xAD},
    };
    for (const auto &e : table)
        if (name == e.name)
            return e.code;
    return 0;
}

// The character reference starting at text[at] ('&'): the number of
// characters it takes, 0 when it is none (the '&' is then a character).
qsizetype CharacterReference(QStringView text, qsizetype at, char32_t &code)
{
    // Looking no further than 12 characters, '&' and ';' included, keeps a text full of '&' from
    // being searched to its end for each one. A result below 2 means no semicolon or an empty
    // "&;", so body below has at least one character.
    const qsizetype semicolon = text.sliced(at, std::min<qsizetype>(text.size() - at, 12)).indexOf(u';');
    if (semicolon < 2)
        return 0;
    const QStringView body = text.sliced(at + 1, semicolon - 1);
    if (body.front() == u'#') {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        // For "&#x41;" the semicolon is at 5 and body is "#x41": the digits after "#x" give 0x41,
        // and 6 characters are used up.
        const uint value = body.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // Zero, surrogates, values past the last code point and digits that cannot be read become
        // the replacement character, so fromUcs4 gets a valid code point from a reference.
        code = !ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ? 0xFFFD : value;
        return semicolon + 1;
    }
    code = NamedEntity(body);
    return code ? semicolon + 1 : 0;
}

// Text with its character references replaced.
QString Decoded(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    // One pass, and what a reference yields is not looked at again: "&amp;lt;" becomes "&lt;" and
    // not "<".
    for (qsizetype i = 0; i < raw.size();) {
        char32_t code = 0;
        const qsizetype used = raw[i] == u'&' ? CharacterReference(raw, i, code) : 0;
        if (used) {
            out += QStringView(QChar::fromUcs4(code));
            i += used;
        } else {
            out += raw[i++];
        }
    }
    return out;
}

// ASCII letters, digits and a few signs, none of which can end an attribute or a tag. The space is
// let in because a class attribute may list several names.
bool IsName(QStringView s, qsizetype most)
{
    return !s.isEmpty() && s.size() <= most && std::all_of(s.begin(), s.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'-' || c == u'.' || c == u':' || c == u' ';
    });
}

// The name is in lower case and the value has its references replaced, so a value must be escaped
// again before it is written.
struct TAttribute {
    QString name, value;
};

// Reads the text once, front to back, and writes a new page from the elements and attributes it
// knows. Run hands each piece to Text, StartTag or EndTag; the last two return where reading goes
// on. FOpen mirrors the elements still open in FOut, so that each one gets its end tag. FFailed,
// once set, stops Run before the next piece and the page is given up.
class TRebuilder {
public:
    explicit TRebuilder(QStringView text) : FText(text) {}
    THelpPage Run();

private:
    struct TOpen {
        const TElement *element;
    };

    qsizetype StartTag(qsizetype at);
    qsizetype EndTag(qsizetype at);
    qsizetype SkipTo(qsizetype from, QStringView end) const;
    qsizetype RawEnd(qsizetype from, QLatin1StringView name, qsizetype *contentEnd) const;
    void Open(const TElement &element, const std::vector<TAttribute> &attributes);
    void Svg(qsizetype at, qsizetype tagEnd, const std::vector<TAttribute> &attributes, qsizetype &next);
    void CloseTo(std::size_t depth);
    void Text(QStringView raw);
    void Character(char32_t code, QString &plain);
    void Count(int &count, int most);
    int OpenCount(QLatin1StringView out) const;
    // The index of the innermost open element named one of names, -1 when none.
    int Innermost(std::initializer_list<QLatin1StringView> names) const;

    // Only a view: whoever makes the rebuilder must keep the text alive until Run returns.
    QStringView FText;
    QString FOut, FTitle;
    // A picture's index here is the number in the address of the img that stands for it, so the
    // order must not change.
    QStringList FSvgs;
    std::vector<TOpen> FOpen;
    // FRun counts the characters since the last place to break the line, FMarks the marks in a
    // row. Both last from one Text call to the next: "<b>" in the middle of a word offers no
    // break.
    int FElements = 0, FCells = 0, FImages = 0, FRun = 0, FMarks = 0;
    bool FHasTitle = false, FFailed = false;
};

// Returns the place just after end, or the end of the text when it is missing: an unclosed comment
// takes the rest of the page with it.
qsizetype TRebuilder::SkipTo(qsizetype from, QStringView end) const
{
    const qsizetype found = FText.indexOf(end, from, Qt::CaseInsensitive);
    return found < 0 ? FText.size() : found + end.size();
}

// Where the raw content of an element ends: after "</name ...>"; contentEnd
// gets the start of that end tag.
qsizetype TRebuilder::RawEnd(qsizetype from, QLatin1StringView name, qsizetype *contentEnd) const
{
    const QString close = QStringLiteral("</") + name;
    const qsizetype found = FText.indexOf(close, from, Qt::CaseInsensitive);
    if (found < 0) {
        *contentEnd = FText.size();
        // Without an end tag the content reaches to the end of the text.
        return FText.size();
    }
    *contentEnd = found;
    return SkipTo(found, u">");
}

void TRebuilder::Count(int &count, int most)
{
    // Only notes the failure: the caller finishes its piece, and Run stops before the next one.
    if (++count > most)
        FFailed = true;
}

int TRebuilder::OpenCount(QLatin1StringView out) const
{
    return int(std::count_if(FOpen.begin(), FOpen.end(), [&](const TOpen &o) { return o.element->out == out; }));
}

// Callers name the container along with the element they look for, so that the search stops at the
// nearest container and leaves elements outside it alone.
int TRebuilder::Innermost(std::initializer_list<QLatin1StringView> names) const
{
    for (int i = int(FOpen.size()) - 1; i >= 0; --i)
        for (QLatin1StringView name : names)
            if (FOpen[std::size_t(i)].element->out == name)
                return i;
    return -1;
}

// Ends the innermost element first, so that the tags in FOut stay properly nested; depth is how
// many elements remain open.
void TRebuilder::CloseTo(std::size_t depth)
{
    while (FOpen.size() > depth) {
        FOut += QStringLiteral("</") + FOpen.back().element->out + QLatin1Char('>');
        FOpen.pop_back();
    }
}

THelpPage TRebuilder::Run()
{
    const qsizetype n = FText.size();
    qsizetype i = 0;
    while (i < n && !FFailed) {
        if (FText[i] != u'<') {
            qsizetype next = FText.indexOf(u'<', i);
            if (next < 0)
                next = n;
            Text(FText.sliced(i, next - i));
            i = next;
            continue;
        }
        // At the end of the text this is a null character, which matches none of the cases below,
        // so a last "<" becomes text.
        const QChar after = i + 1 < n ? FText[i + 1] : QChar();
        if (FText.sliced(i).startsWith(u"<!--"))
            i = SkipTo(i + 4, u"-->");
        else if (after == u'!' || after == u'?')
            i = SkipTo(i + 2, u">");
        else if (after == u'/')
            i = EndTag(i);
        else if (after.isLetter())
            i = StartTag(i);
        else {
            // The "<" in "a < b" begins no tag; Text escapes it, so it is shown as a sign.
            Text(u"<");
            ++i;
        }
    }
    // Ends what the page left open, before FOut is put between the body tags.
    CloseTo(0);
    THelpPage page;
    page.ok = !FFailed;
    // A failed page goes back without title, pictures or html: half a page is not handed out.
    if (!page.ok)
        return page;
    page.title = FTitle;
    page.svgs = FSvgs;
    page.html = QStringLiteral("<html><head><title>") + FTitle.toHtmlEscaped() +
                QStringLiteral("</title></head><body>") + FOut + QStringLiteral("</body></html>");
    return page;
}

qsizetype TRebuilder::EndTag(qsizetype at)
{
    qsizetype j = at + 2;
    while (j < FText.size() && !IsSpace(FText[j]) && FText[j] != u'>' && FText[j] != u'/')
        ++j;
    const QString name = FText.sliced(at + 2, j - at - 2).toString().toLower();
    const qsizetype next = SkipTo(j, u">");
    const TElement *element = FindElement(name);
    // The other roles are never on FOpen, so a stray "</br>" or "</svg>" is just stepped over.
    if (!element || (element->role != TRole::Block && element->role != TRole::Inline))
        return next;
    // Compares table entries, not written names: "</div>" does not end a main, though both are
    // written as div. Elements opened inside are ended too: "<b><i>x</b>" becomes
    // "<b><i>x</i></b>", and a later "</i>" finds nothing to end. An end tag without an open
    // element has no effect.
    for (std::size_t k = FOpen.size(); k-- > 0;)
        if (FOpen[k].element == element) {
            CloseTo(k);
            break;
        }
    if (element->role == TRole::Block)
        FRun = 0;
    return next;
}

// Reads the tag and its attributes, then acts by the element's role. Returns the place after the
// tag, or after the whole element where its content is dealt with here (Skip, Title, Svg).
qsizetype TRebuilder::StartTag(qsizetype at)
{
    const qsizetype n = FText.size();
    qsizetype j = at + 1;
    while (j < n && !IsSpace(FText[j]) && FText[j] != u'>' && FText[j] != u'/')
        ++j;
    const QString name = FText.sliced(at + 1, j - at - 1).toString().toLower();
    std::vector<TAttribute> attributes;
    while (j < n) {
        // A slash counts as space, so "<br/>" reads like "<br>". It closes nothing: "<div/>" opens
        // a div.
        while (j < n && (IsSpace(FText[j]) || FText[j] == u'/'))
            ++j;
        if (j >= n)
            break;
        if (FText[j] == u'>') {
            ++j;
            break;
        }
        const qsizetype nameStart = j;
        while (j < n && !IsSpace(FText[j]) && FText[j] != u'>' && FText[j] != u'/' && FText[j] != u'=')
            ++j;
        TAttribute attribute{FText.sliced(nameStart, j - nameStart).toString().toLower(), QString()};
        while (j < n && IsSpace(FText[j]))
            ++j;
        if (j < n && FText[j] == u'=') {
            ++j;
            while (j < n && IsSpace(FText[j]))
                ++j;
            qsizetype valueStart = j, valueEnd = j;
            if (j < n && (FText[j] == u'"' || FText[j] == u'\'')) {
                // Within quotes ">" and spaces belong to the value. When the closing quote is
                // missing, the value runs to the end of the text.
                const qsizetype close = FText.indexOf(FText[j], j + 1);
                valueStart = j + 1;
                valueEnd = close < 0 ? n : close;
                j = close < 0 ? n : close + 1;
            } else {
                // An unquoted value may hold slashes: href=a/b.html is read whole.
                while (j < n && !IsSpace(FText[j]) && FText[j] != u'>')
                    ++j;
                valueEnd = j;
            }
            attribute.value = Decoded(FText.sliced(valueStart, valueEnd - valueStart));
        } else if (attribute.name.isEmpty()) {
            ++j; // a lone "=": step over it
            continue;
        }
        attributes.push_back(std::move(attribute));
    }

    const TElement *element = FindElement(name);
    // An unknown tag is dropped by itself: reading goes on right behind it, so its content is
    // still handled.
    if (!element)
        return j;
    switch (element->role) {
    case TRole::Skip: {
        qsizetype contentEnd = 0;
        return RawEnd(j, element->name, &contentEnd);
    }
    case TRole::Title: {
        qsizetype contentEnd = 0;
        const qsizetype next = RawEnd(j, element->name, &contentEnd);
        // The first title counts, even an empty one; the text of later ones is dropped. It is cut
        // after decoding, so the cut cannot fall inside a reference.
        if (!FHasTitle) {
            FHasTitle = true;
            FTitle = Decoded(FText.sliced(j, contentEnd - j)).simplified().left(MaxTitle);
        }
        return next;
    }
    case TRole::Svg: {
        qsizetype next = j;
        Svg(at, j, attributes, next);
        return next;
    }
    default:
        Open(*element, attributes);
        return j;
    }
}

// Stores the picture's source in FSvgs and writes an img in its place, whose address is the scheme
// and the index. next is set to the place after the end tag, whether the picture is accepted or
// not.
void TRebuilder::Svg(qsizetype at, qsizetype tagEnd, const std::vector<TAttribute> &attributes, qsizetype &next)
{
    // Up to the first end of a picture: a picture within a picture is none
    // the viewer draws anyway.
    qsizetype contentEnd = 0;
    next = RawEnd(tagEnd, "svg"_L1, &contentEnd);
    // Counted before the check, so that refused pictures, which cost time as well, use up the
    // limits too.
    Count(FElements, MaxElements);
    Count(FImages, MaxImages);
    const QString svg = FText.sliced(at, next - at).toString();
    // The same check that RenderHelpSvg makes, so a picture listed here is not refused by it
    // later.
    const QSize size = HelpSvgSize(svg);
    if (size.isEmpty())
        return; // neither drawn nor its text shown
    FSvgs.append(svg);
    QString tag = QStringLiteral("<img src=\"%1:%2\" width=\"%3\" height=\"%4\"")
                      .arg(QLatin1StringView(HelpSvgScheme))
                      .arg(FSvgs.size() - 1)
                      .arg(size.width())
                      .arg(size.height());
    for (const TAttribute &a : attributes)
        if (a.name == "class"_L1 && IsName(a.value, 64))
            tag += QStringLiteral(" class=\"%1\"").arg(a.value.toHtmlEscaped());
    FOut += tag + QLatin1Char('>');
    FRun = 0;
}

void TRebuilder::Open(const TElement &element, const std::vector<TAttribute> &attributes)
{
    const QLatin1StringView out = element.out;
    if (element.role == TRole::Block) {
        FRun = 0;
        // What a browser closes by itself when the next one starts.
        if (out == "li"_L1) {
            // In "<ul><li>a<li>b" the second li ends the first. In "<li><ul><li>" the inner ul is
            // found first, so the outer li stays open around its list.
            const int at = Innermost({"li"_L1, "ul"_L1, "ol"_L1});
            if (at >= 0 && FOpen[std::size_t(at)].element->out == "li"_L1)
                CloseTo(std::size_t(at));
        } else if (out == "tr"_L1) {
            // Ends the row before, with a cell still open in it; a table found first means that
            // the row outside belongs to an outer table.
            const int at = Innermost({"tr"_L1, "table"_L1});
            if (at >= 0 && FOpen[std::size_t(at)].element->out == "tr"_L1)
                CloseTo(std::size_t(at));
        } else if (out == "td"_L1 || out == "th"_L1) {
            // Finding tr or table first means that this row has no open cell, and that cells of an
            // outer table are left alone.
            const int at = Innermost({"td"_L1, "th"_L1, "tr"_L1, "table"_L1});
            if (at >= 0 &&
                (FOpen[std::size_t(at)].element->out == "td"_L1 || FOpen[std::size_t(at)].element->out == "th"_L1))
                CloseTo(std::size_t(at));
        } else if (!FOpen.empty() && FOpen.back().element->out == "p"_L1) {
            // "<p>a<p>b" gives two paragraphs side by side, not one inside the other.
            CloseTo(FOpen.size() - 1);
        }
    }
    Count(FElements, MaxElements);
    if (out == "td"_L1 || out == "th"_L1)
        Count(FCells, MaxCells);
    if (out == "img"_L1)
        Count(FImages, MaxImages);

    QString tag = QLatin1Char('<') + out;
    // Attributes are kept by a list of what is known; others, such as style or onclick, are left
    // out.
    for (const TAttribute &a : attributes) {
        const bool kept = ((a.name == "id"_L1 || a.name == "class"_L1) && IsName(a.value, 64)) ||
                          (out == "a"_L1 && a.name == "name"_L1 && IsName(a.value, 64)) ||
                          (out == "a"_L1 && a.name == "href"_L1 && a.value.size() <= MaxUrl) ||
                          (out == "img"_L1 && a.name == "src"_L1 && a.value.size() <= MaxUrl);
        if (kept) {
            // The value was decoded while reading: unescaped, a quote in it would end the
            // attribute early.
            tag += QStringLiteral(" %1=\"%2\"").arg(a.name, a.value.toHtmlEscaped());
        } else if (out == "img"_L1 && (a.name == "width"_L1 || a.name == "height"_L1)) {
            bool ok = false;
            // Plain whole numbers of up to six characters: "40px" is left out, 5000 becomes 1024.
            // Longer values leave ok false.
            const int side = a.value.size() <= 6 ? a.value.toInt(&ok) : 0;
            if (ok && side > 0)
                tag += QStringLiteral(" %1=\"%2\"").arg(a.name).arg(std::min(side, MaxImageSide));
        }
    }
    if (out == "table"_L1)
        tag += QStringLiteral(" cellspacing=\"0\"");
    FOut += tag + QLatin1Char('>');
    // br and img have no end tag, so they must not get onto FOpen, where CloseTo would write one.
    if (element.role == TRole::Void) {
        FRun = 0;
        return;
    }
    FOpen.push_back({&element});
    // Tested with the new element already on FOpen: a third table within tables fails the page,
    // and so does a ninth list, ul and ol counted together.
    if (FOpen.size() > std::size_t(MaxDepth) || OpenCount("table"_L1) > MaxTableDepth ||
        OpenCount("ul"_L1) + OpenCount("ol"_L1) > MaxListDepth)
        FFailed = true;
}

// Replaces references, filters the characters one by one and escapes the result again, so
// "&lt;b&gt;" stays the text "<b>" and does not become a tag.
void TRebuilder::Text(QStringView raw)
{
    QString plain;
    plain.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size();) {
        char32_t code = raw[i].unicode();
        qsizetype used = 1;
        if (code == u'&') {
            char32_t referenced = 0;
            if (const qsizetype taken = CharacterReference(raw, i, referenced)) {
                code = referenced;
                used = taken;
            }
        } else if (QChar::isHighSurrogate(code) && i + 1 < raw.size() && raw[i + 1].isLowSurrogate()) {
            // A surrogate pair goes on as one character: its category is the right one, and no
            // zero-width space can land between its halves.
            code = QChar::surrogateToUcs4(raw[i], raw[i + 1]);
            used = 2;
        }
        Character(code, plain);
        i += used;
    }
    FOut += plain.toHtmlEscaped();
}

void TRebuilder::Character(char32_t code, QString &plain)
{
    // Control characters other than tab and line ends are dropped, also those written as
    // references, such as "&#1;".
    if (code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r')
        return;
    const QChar::Category category = QChar::category(code);
    const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
                      category == QChar::Mark_Enclosing;
    // Any character that is not a mark starts the count again: a letter with six marks keeps the
    // first four.
    FMarks = mark ? FMarks + 1 : 0;
    if (FMarks > MaxMarks)
        return;
    // A no-break space is not among these: it offers no place to break, so it counts as part of
    // the run.
    if (code == u' ' || code == u'\t' || code == u'\n' || code == u'\r' || code == ZeroWidthSpace) {
        FRun = 0;
    } else if (++FRun > MaxRun) {
        // The 65th character of a run gets the space in front of it and counts as the first of the
        // next run.
        plain += QChar(ZeroWidthSpace);
        FRun = 1;
    }
    plain += QStringView(QChar::fromUcs4(code));
}

// --- pictures -------------------------------------------------------------------

bool SvgElementAllowed(QStringView name)
{
    // svg is missing because CheckSvg tests the root by itself, so a picture within a picture is
    // refused. Elements that bring in other content, such as image, use or style, are not listed
    // either.
    static constexpr QLatin1StringView allowed[] = {
        "g"_L1,        "path"_L1,    "rect"_L1, "circle"_L1, "ellipse"_L1, "line"_L1,
        "polyline"_L1, "polygon"_L1, "text"_L1, "tspan"_L1,  "title"_L1,   "desc"_L1,
    };
    return std::find(std::begin(allowed), std::end(allowed), name) != std::end(allowed);
}

bool SvgAttributeAllowed(QStringView name)
{
    // Exact names, as XML is case-sensitive. Neither style nor href is listed, so one of them
    // anywhere refuses the picture.
    static constexpr QLatin1StringView allowed[] = {
        "id"_L1,
        "class"_L1,
        "width"_L1,
        "height"_L1,
        "viewBox"_L1,
        "x"_L1,
        "y"_L1,
        "x1"_L1,
        "y1"_L1,
        "x2"_L1,
        "y2"_L1,
        "cx"_L1,
        "cy"_L1,
        "r"_L1,
        "rx"_L1,
        "ry"_L1,
        "d"_L1,
        "points"_L1,
        "transform"_L1,
        "fill"_L1,
        "fill-rule"_L1,
        "fill-opacity"_L1,
        "stroke"_L1,
        "stroke-width"_L1,
        "stroke-linejoin"_L1,
        "stroke-linecap"_L1,
        "stroke-opacity"_L1,
        "stroke-miterlimit"_L1,
        "stroke-dasharray"_L1,
        "opacity"_L1,
        "font-family"_L1,
        "font-size"_L1,
        "font-weight"_L1,
        "font-style"_L1,
        "text-anchor"_L1,
        "dx"_L1,
        "dy"_L1,
        "aria-hidden"_L1,
        "role"_L1,
        "version"_L1,
        "focusable"_L1,
        "preserveAspectRatio"_L1,
    };
    return std::find(std::begin(allowed), std::end(allowed), name) != std::end(allowed);
}

// A length attribute in pixels ("40", "40px"); 0 when it is none.
double Length(QStringView value)
{
    value = value.trimmed();
    if (value.endsWith(u"px"))
        value.chop(2);
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && std::isfinite(v) && v > 0 ? v : 0;
}

// Whether svg is a picture the viewer draws; its size and whether it names
// the SVG namespace itself.
bool CheckSvg(const QString &svg, QSize &size, bool &namespaced)
{
    if (svg.size() > MaxSvgChars)
        return false;
    QXmlStreamReader xml(svg);
    int elements = 0;
    qsizetype text = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            // Trimmed, so that the indentation between elements does not use up the limit.
            text += xml.text().trimmed().size();
            if (text > MaxSvgTextChars)
                return false;
            break;
        case QXmlStreamReader::StartElement: {
            ++elements;
            if (elements > MaxSvgElements)
                return false;
            if (elements == 1) {
                if (xml.name() != "svg"_L1)
                    return false;
                // Not a reason to refuse: RenderHelpSvg adds the namespace when it is missing.
                namespaced = xml.namespaceUri() == SvgNamespace;
                const QXmlStreamAttributes a = xml.attributes();
                double width = Length(a.value("width"_L1));
                double height = Length(a.value("height"_L1));
                const QList<QStringView> box = a.value("viewBox"_L1).split(u' ', Qt::SkipEmptyParts);
                // With one side missing both come from the viewBox, so that they fit together: "0
                // 0 24 16" gives 24 by 16.
                if ((width <= 0 || height <= 0) && box.size() == 4) {
                    width = Length(box[2]);
                    height = Length(box[3]);
                }
                // Still no usable size: a square of 32.
                if (width <= 0 || height <= 0)
                    width = height = 32;
                // Cut to a million first, as a huge value would not fit lround's result or an int.
                // Then 0.3 rounds to 0 and is raised to 1, and 1000 becomes 256.
                size = QSize(std::clamp(int(std::lround(std::min(width, 1e6))), 1, MaxSvgSide),
                             std::clamp(int(std::lround(std::min(height, 1e6))), 1, MaxSvgSide));
            } else if (!SvgElementAllowed(xml.name())) {
                return false;
            }
            // The root's attributes are checked as well. An xmlns declaration is not among them,
            // since the reader reports namespaces apart.
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                // A prefix refuses the picture whatever the name after it, as in xlink:href.
                if (!a.prefix().isEmpty() || !SvgAttributeAllowed(a.name()))
                    return false;
                // Paint servers and markers are other elements: none here.
                if (a.value().contains(u"url(", Qt::CaseInsensitive))
                    return false;
                if (a.name() == "font-size"_L1 && !(Length(a.value()) > 0 && Length(a.value()) <= MaxSvgFontSize))
                    return false;
            }
            break;
        }
        // A DTD could declare entities that expand to far more text than the source holds. Invalid
        // is what the reader returns for malformed XML.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return !xml.hasError() && elements > 0;
}

} // namespace

// Gives the file's bytes if it is a regular file inside folder and within the size limit. Other
// failures return file with the state it was made with; only too large a file is told apart.
THelpFile ReadHelpFile(const QString &folder, const QString &path)
{
    THelpFile file;
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    // Both paths have their links and ".." resolved, and are empty when nothing is there. The
    // slash keeps a folder "help2" from passing as inside "help".
    if (root.isEmpty() || real.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
        return file;
    // Without waiting: a fifo would block in open() already, until a writer
    // comes. The name was resolved just before: a link put there since is
    // not followed.
    const int fd = ::open(QFile::encodeName(real).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return file;
    struct stat held {};
    // Asked of the open descriptor, not of the path, so the file checked is the one read.
    // O_NONBLOCK lets a fifo be opened; here it is turned away.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)) {
        if (held.st_size > MaxHelpFileBytes) {
            file.state = THelpFile::TState::TooLarge;
        } else {
            // One byte more than the limit: a file that grew since fstat is
            // still caught.
            QByteArray bytes(MaxHelpFileBytes + 1, Qt::Uninitialized);
            qsizetype got = 0;
            bool failed = false;
            while (got < bytes.size()) {
                // One read may bring less than was asked for, so it goes on until the buffer is
                // full or 0 tells the end of the file.
                const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
                // A signal came before any byte was read: try again.
                if (n < 0 && errno == EINTR)
                    continue;
                failed = n < 0;
                if (n <= 0)
                    break;
                got += n;
            }
            bytes.truncate(got);
            if (!failed) {
                // Only the extra byte can make got exceed the limit; bytes are handed over only
                // for a file read to its end.
                file.state = got > MaxHelpFileBytes ? THelpFile::TState::TooLarge : THelpFile::TState::Read;
                if (file.state == THelpFile::TState::Read)
                    file.bytes = bytes;
            }
        }
    }
    ::close(fd);
    return file;
}

THelpPage RebuildHelpPage(const QByteArray &bytes)
{
    // Kept in a variable because TRebuilder holds only a view of it. Bytes that are not valid
    // UTF-8 become replacement characters.
    const QString text = QString::fromUtf8(bytes);
    return TRebuilder(text).Run();
}

// An empty size means that the picture is refused.
QSize HelpSvgSize(const QString &svg)
{
    QSize size;
    bool namespaced = false;
    return CheckSvg(svg, size, namespaced) ? size : QSize();
}

QImage RenderHelpSvg(const QString &svg, qreal dpr)
{
    QSize size;
    bool namespaced = false;
    // Checked here again, since HelpImage passes on SVG files that no rebuilder has looked at.
    if (!CheckSvg(svg, size, namespaced))
        return QImage();
    QString document = svg;
    // A picture inside an HTML page may leave its namespace out; the renderer wants it.
    if (!namespaced)
        document.insert(document.indexOf("<svg"_L1) + 4, QStringLiteral(" xmlns=\"http://www.w3.org/2000/svg\""));
    QSvgRenderer renderer(document.toUtf8());
    if (!renderer.isValid())
        return QImage();
    // With sides of at most 256 and a ratio of at most 4, the image has at most 1024 pixels a
    // side.
    dpr = std::clamp(dpr, qreal(1), qreal(4));
    // A picture of 40 by 30 at a ratio of 2 gets 80 by 60 pixels. With the ratio set on the image,
    // the painter still works in 40 by 30, so the render call below needs no scaling of its own.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QImage HelpImage(const QByteArray &bytes, qreal dpr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Found from the bytes, as the reader knows no file name: a wrong extension makes no
    // difference.
    const QByteArray format = reader.format();
    // SVG must not reach reader.read(), which would draw it without the checks of CheckSvg.
    if (format == "svg")
        return RenderHelpSvg(QString::fromUtf8(bytes), dpr);
    if (format != "png" && format != "jpeg" && format != "jpg" && format != "gif" && format != "bmp")
        return QImage();
    // Taken from the header, so a small file that claims huge dimensions is turned away before
    // memory is set aside for its pixels. A size the reader cannot tell is invalid and refused
    // too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxDecodedSide || size.height() > MaxDecodedSide)
        return QImage();
    // A null image when decoding fails, as in the refusals above; of an animated GIF, the first
    // frame.
    return reader.read();
}

} // namespace app
