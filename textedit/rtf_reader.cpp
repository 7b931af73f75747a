// RTF reader: one pass over the bytes with a stack of group states. Every read is bounds-checked; no count
// or number in the input is believed beyond the limits below.
#include "textedit/rtf_codec.h"

#include "platform/codepage.h"
#include "textedit/text_format.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int MaxDepth = 200;     // deeper groups are read as skipped
constexpr int MaxWordLength = 32; // longer control words are cut
constexpr int MaxFontName = 64;
constexpr qint64 MaxParameter = 1 << 30;

enum class Dest {
    Text,
    Skip,
    FontTable,
    ColorTable,
    Bullet,      // \*\pn: bullet numbering of the paragraph
    FieldResult, // the shown result of a field
    Picture,
    Object,
};

struct CharState {
    int font = -1;
    int halfPoints = -1; // -1: the base size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0;    // index into the colour table; 0 automatic
    int vertical = 0; // 1 superscript, -1 subscript
    bool operator==(const CharState &) const = default;
};

struct State {
    CharState chr;
    textfmt::ParaFormat para;
    Dest dest = Dest::Text;
    int uc = 1;
};

struct FontEntry {
    QString name;
    int charset = 0;
};

class Reader {
public:
    Reader(QByteArrayView rtf, QTextDocument *doc, const QTextCharFormat &base)
        : m_in(rtf), m_doc(doc), m_base(base), m_cursor(doc) {}

    RtfReadResult Run();

private:
    void ControlWord(const QByteArray &word, bool hasParam, int param);
    void ControlSymbol(char c);
    void Character(char16_t c);
    void GroupOpen();
    void GroupClose();
    void Flush();
    void Paragraph();
    void Finish();
    void Warn(const QString &text);
    QTextCharFormat CharFormat(const CharState &s);
    void InsertPlaceholder(int kind);
    void EndFontEntry();
    void EndColorEntry();

    State &Cur() { return m_stack.back(); }

    QByteArrayView m_in;
    QTextDocument *m_doc;
    QTextCharFormat m_base;
    QTextCursor m_cursor;
    std::vector<State> m_stack;
    int m_skippedDepth = 0; // groups opened beyond MaxDepth
    bool m_ended = false;
    bool m_pendingBreak = false;
    bool m_anyParagraph = false;
    int m_fallback = 0; // \uN fallback units still to skip
    bool m_starPending = false;

    QString m_pending;
    CharState m_pendingState;
    bool m_haveCachedFormat = false;
    CharState m_cachedState;
    QTextCharFormat m_cachedFormat;

    std::map<int, FontEntry> m_fonts;
    int m_deff = 0;
    int m_fontEntry = -1;
    int m_fontCharset = 0;
    QString m_fontName;
    std::vector<QColor> m_colors; // entry 0 may be invalid: automatic
    int m_red = -1, m_green = -1, m_blue = -1;

    RtfReadResult m_result;
};

void Reader::Warn(const QString &text) {
    if (!m_result.warnings.contains(text))
        m_result.warnings.append(text);
}

QTextCharFormat Reader::CharFormat(const CharState &s) {
    if (m_haveCachedFormat && s == m_cachedState)
        return m_cachedFormat;
    QTextCharFormat f = m_base;
    const int font = s.font >= 0 ? s.font : m_deff;
    if (const auto it = m_fonts.find(font); it != m_fonts.end()) {
        if (!it->second.name.isEmpty())
            f.setFontFamilies({it->second.name});
        f.setProperty(textfmt::Charset, it->second.charset);
    }
    if (s.halfPoints > 0)
        f.setFontPointSize(s.halfPoints / 2.0);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strike);
    if (s.color > 0 && s.color < int(m_colors.size()) && m_colors[size_t(s.color)].isValid())
        f.setForeground(m_colors[size_t(s.color)]);
    else
        f.clearForeground();
    f.setVerticalAlignment(s.vertical > 0   ? QTextCharFormat::AlignSuperScript
                           : s.vertical < 0 ? QTextCharFormat::AlignSubScript
                                            : QTextCharFormat::AlignNormal);
    m_cachedState = s;
    m_cachedFormat = f;
    m_haveCachedFormat = true;
    return f;
}

void Reader::Flush() {
    if (m_pending.isEmpty())
        return;
    if (m_pendingBreak) {
        m_cursor.insertBlock();
        m_pendingBreak = false;
    }
    m_cursor.insertText(m_pending, CharFormat(m_pendingState));
    m_pending.clear();
}

void Reader::Character(char16_t c) {
    if ((c < 0x20 && c != u'\t') || c >= 0xFFFE)
        return; // controls and non-characters are not text
    const State &s = Cur();
    switch (s.dest) {
    case Dest::Text:
    case Dest::FieldResult:
        break;
    case Dest::FontTable:
        if (c == u';')
            EndFontEntry();
        else if (m_fontName.size() < MaxFontName)
            m_fontName.append(QChar(c));
        return;
    case Dest::ColorTable:
        if (c == u';')
            EndColorEntry();
        return;
    default:
        return;
    }
    if (!m_pending.isEmpty() && !(m_pendingState == s.chr))
        Flush();
    if (m_pending.isEmpty())
        m_pendingState = s.chr;
    m_pending.append(QChar(c));
}

void Reader::InsertPlaceholder(int kind) {
    Flush();
    if (m_pendingBreak) {
        m_cursor.insertBlock();
        m_pendingBreak = false;
    }
    QTextCharFormat f = CharFormat(Cur().chr);
    f.setProperty(textfmt::Placeholder, kind);
    f.setBackground(QColor(0xe0, 0xe0, 0xe0));
    m_cursor.insertText(
        kind == textfmt::PictureHolder ? QStringLiteral("[Picture]") : QStringLiteral("[Object]"), f);
    ++m_result.placeholders;
}

void Reader::EndFontEntry() {
    if (m_fontEntry >= 0) {
        m_fonts[m_fontEntry] = {m_fontName.trimmed(), m_fontCharset};
    }
    m_fontEntry = -1;
    m_fontCharset = 0;
    m_fontName.clear();
}

void Reader::EndColorEntry() {
    if (m_red < 0 && m_green < 0 && m_blue < 0)
        m_colors.emplace_back();
    else
        m_colors.emplace_back(qBound(0, m_red, 255), qBound(0, m_green, 255), qBound(0, m_blue, 255));
    m_red = m_green = m_blue = -1;
}

void Reader::Paragraph() {
    Flush();
    if (m_pendingBreak)
        m_cursor.insertBlock();
    textfmt::SetBlockParaFormat(m_cursor, Cur().para);
    m_pendingBreak = true;
    m_anyParagraph = true;
}

void Reader::Finish() {
    Flush();
    // Text after the last paragraph mark forms the last paragraph; a final mark adds none.
    if (!m_pendingBreak)
        textfmt::SetBlockParaFormat(m_cursor, Cur().para);
}

void Reader::GroupOpen() {
    Flush();
    m_fallback = 0;
    if (m_ended)
        return;
    if (m_skippedDepth > 0 || int(m_stack.size()) >= MaxDepth) {
        if (m_skippedDepth == 0)
            Warn(QStringLiteral("groups nested too deeply were skipped"));
        ++m_skippedDepth;
        return;
    }
    State s = Cur();
    if (s.dest == Dest::Picture || s.dest == Dest::Object)
        s.dest = Dest::Skip;
    m_stack.push_back(s);
}

void Reader::GroupClose() {
    Flush();
    m_fallback = 0;
    if (m_skippedDepth > 0) {
        --m_skippedDepth;
        return;
    }
    const Dest leaving = Cur().dest;
    if (leaving == Dest::FontTable && m_fontEntry >= 0)
        EndFontEntry();
    if (m_stack.size() <= 1) {
        m_ended = true; // the document's own group closed
        return;
    }
    const bool bullet = leaving == Dest::Bullet && Cur().para.bullet;
    m_stack.pop_back();
    if (bullet)
        Cur().para.bullet = true;
    if (leaving == Dest::Picture && Cur().dest != Dest::Picture)
        InsertPlaceholder(textfmt::PictureHolder);
    else if (leaving == Dest::Object && Cur().dest != Dest::Object)
        InsertPlaceholder(textfmt::ObjectHolder);
    if (m_stack.size() == 1 && m_fontEntry >= 0)
        EndFontEntry();
}

// Destinations this reader knows; any other starred destination is skipped, an unstarred unknown one read.
bool IsSkippedDestination(const QByteArray &w) {
    static const char *const names[] = {
        "stylesheet",
        "info",
        "header",
        "footer",
        "headerl",
        "headerr",
        "headerf",
        "footerl",
        "footerr",
        "footerf",
        "footnote",
        "pntext",
        "listtext",
        "fldinst",
        "xe",
        "tc",
        "author",
        "operator",
        "title",
        "subject",
        "comment",
        "doccomm",
        "keywords",
        "company",
        "template",
        "bkmkstart",
        "bkmkend",
        "themedata",
        "colorschememapping",
        "datastore",
        "latentstyles",
        "listtable",
        "listoverridetable",
        "rsidtbl",
        "generator",
        "filetbl",
        "revtbl",
        "pgdsctbl",
        "objdata",
    };
    for (const char *n : names)
        if (w == n)
            return true;
    return false;
}

void Reader::ControlWord(const QByteArray &w, bool hasParam, int param) {
    State &s = Cur();
    const bool isStarred = m_starPending;
    m_starPending = false;
    if (m_fallback > 0) {
        --m_fallback;
        return;
    }
    const int p = hasParam ? param : 1;
    const bool on = !hasParam || param != 0;

    // Destinations.
    if (w == "fonttbl") {
        s.dest = Dest::FontTable;
        return;
    }
    if (w == "colortbl") {
        s.dest = Dest::ColorTable;
        m_colors.clear();
        return;
    }
    if (w == "pict") {
        s.dest = s.dest == Dest::Text || s.dest == Dest::FieldResult ? Dest::Picture : Dest::Skip;
        return;
    }
    if (w == "object") {
        s.dest = s.dest == Dest::Text || s.dest == Dest::FieldResult ? Dest::Object : Dest::Skip;
        return;
    }
    if (w == "pn") {
        s.dest = Dest::Bullet;
        return;
    }
    if (w == "fldrslt") {
        s.dest = s.dest == Dest::Skip ? Dest::Skip : Dest::FieldResult;
        return;
    }
    if (w == "field" || w == "result" || w == "shppict") {
        return; // the shown result is read; the instruction and picture groups decide for themselves
    }
    if (w == "nonshppict") {
        s.dest = Dest::Skip;
        return;
    }
    if (IsSkippedDestination(w)) {
        s.dest = Dest::Skip;
        return;
    }
    if (isStarred) {
        s.dest = Dest::Skip;
        return;
    }

    // Tables.
    if (s.dest == Dest::FontTable) {
        if (w == "f") {
            if (m_fontEntry >= 0)
                EndFontEntry();
            m_fontEntry = hasParam ? param : 0;
        } else if (w == "fcharset") {
            m_fontCharset = p;
        }
        return;
    }
    if (s.dest == Dest::ColorTable) {
        if (w == "red")
            m_red = p;
        else if (w == "green")
            m_green = p;
        else if (w == "blue")
            m_blue = p;
        return;
    }
    if (s.dest == Dest::Bullet) {
        if (w == "pnlvlblt")
            s.para.bullet = true;
        return;
    }
    if (s.dest != Dest::Text && s.dest != Dest::FieldResult)
        return;

    // Paragraphs and special characters.
    if (w == "par" || w == "sect" || w == "page") {
        Paragraph();
        return;
    }
    if (w == "line") {
        Character(0x2028);
        return;
    }
    if (w == "tab") {
        Character(u'\t');
        return;
    }
    if (w == "u") {
        const int code = param < 0 ? param + 65536 : param;
        if (code > 0 && code < 65536)
            Character(char16_t(code));
        m_fallback = s.uc;
        return;
    }
    if (w == "uc") {
        s.uc = qBound(0, p, 8);
        return;
    }
    struct Named {
        const char *word;
        char16_t c;
    };
    static const Named named[] = {{"emdash", 0x2014},    {"endash", 0x2013},  {"bullet", 0x2022},
                                  {"lquote", 0x2018},    {"rquote", 0x2019},  {"ldblquote", 0x201C},
                                  {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}};
    for (const Named &n : named)
        if (w == n.word) {
            Character(n.c);
            return;
        }

    // Document.
    if (w == "deff") {
        m_deff = p;
        return;
    }
    if (w == "ansicpg" && hasParam && param != 1252) {
        Warn(QStringLiteral("code page %1 read as Windows-1252").arg(param));
        return;
    }

    // Paragraph formats.
    textfmt::ParaFormat &para = s.para;
    if (w == "pard") {
        para = {};
        return;
    }
    if (w == "ql") {
        para.align = textfmt::Align::Left;
        return;
    }
    if (w == "qr") {
        para.align = textfmt::Align::Right;
        return;
    }
    if (w == "qc") {
        para.align = textfmt::Align::Center;
        return;
    }
    if (w == "qj") {
        para.align = textfmt::Align::Justify;
        return;
    }
    const int clamped = qBound(-textfmt::MaxIndentTwips, hasParam ? param : 0, textfmt::MaxIndentTwips);
    if (w == "li" || w == "fi") {
        // \li is the left indent of the lines after the first, \fi the first line relative to it.
        int li = para.start + para.offset;
        int fi = -para.offset;
        (w == "li" ? li : fi) = clamped;
        para.offset = -fi;
        para.start = li + fi;
        return;
    }
    if (w == "ri") {
        para.right = clamped;
        return;
    }
    if (w == "tx" || w == "tb") {
        if (clamped > 0 && para.tabs.size() < textfmt::MaxTabStops && !para.tabs.contains(clamped)) {
            para.tabs.append(clamped);
            std::sort(para.tabs.begin(), para.tabs.end());
        } else if (para.tabs.size() >= textfmt::MaxTabStops) {
            Warn(QStringLiteral("tab stops beyond 32 were dropped"));
        }
        return;
    }

    // Character formats.
    CharState &c = s.chr;
    if (w == "plain") {
        c = {};
        return;
    }
    if (w == "f") {
        c.font = qMax(0, p);
        return;
    }
    if (w == "fs") {
        c.halfPoints = hasParam && param > 0 ? qBound(2, param, 3276) : -1;
        return;
    }
    if (w == "b") {
        c.bold = on;
        return;
    }
    if (w == "i") {
        c.italic = on;
        return;
    }
    if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw") {
        c.underline = on;
        return;
    }
    if (w == "ulnone") {
        c.underline = false;
        return;
    }
    if (w == "strike") {
        c.strike = on;
        return;
    }
    if (w == "cf") {
        c.color = qMax(0, hasParam ? param : 0);
        return;
    }
    if (w == "up" || w == "super") {
        c.vertical = on ? 1 : 0;
        return;
    }
    if (w == "dn" || w == "sub") {
        c.vertical = on ? -1 : 0;
        return;
    }
    if (w == "nosupersub") {
        c.vertical = 0;
        return;
    }
    // Anything else (page size, margins, languages, spacing, protection...) is not kept.
}

void Reader::ControlSymbol(char sym) {
    if (sym == '*') {
        m_starPending = true;
        return;
    }
    if (m_fallback > 0 && sym != '\'') {
        --m_fallback;
        return;
    }
    switch (sym) {
    case '\\':
    case '{':
    case '}':
        Character(char16_t(sym));
        break;
    case '~':
        Character(0x00A0);
        break;
    case '_':
        Character(0x2011);
        break;
    case '-': // optional hyphen: not shown
        break;
    case '\n':
    case '\r':
        ControlWord("par", false, 0);
        break;
    default:
        break;
    }
}

RtfReadResult Reader::Run() {
    m_doc->clear();
    m_doc->setUndoRedoEnabled(false);
    m_cursor = QTextCursor(m_doc);
    m_cursor.beginEditBlock();
    m_stack.push_back(State{});
    const qsizetype n = m_in.size();
    const char *b = m_in.data();
    qsizetype i = 0;
    // The document group itself; text before it is read as text.
    bool sawOpen = false;
    while (i < n && !m_ended) {
        const char ch = b[i];
        if (ch == '{') {
            ++i;
            if (!sawOpen) {
                sawOpen = true; // the outermost group is the state at the stack's bottom
                continue;
            }
            GroupOpen();
            continue;
        }
        if (ch == '}') {
            ++i;
            GroupClose();
            continue;
        }
        if (ch == '\\') {
            ++i;
            if (i >= n)
                break;
            const char c2 = b[i];
            const bool letter = (c2 >= 'a' && c2 <= 'z') || (c2 >= 'A' && c2 <= 'Z');
            if (!letter) {
                ++i;
                if (c2 == '\'') {
                    // Two hex digits; a short or broken pair is dropped.
                    auto hex = [](char h) -> int {
                        if (h >= '0' && h <= '9')
                            return h - '0';
                        if (h >= 'a' && h <= 'f')
                            return h - 'a' + 10;
                        if (h >= 'A' && h <= 'F')
                            return h - 'A' + 10;
                        return -1;
                    };
                    const int hi = i < n ? hex(b[i]) : -1;
                    const int lo = i + 1 < n ? hex(b[i + 1]) : -1;
                    if (hi < 0 || lo < 0) {
                        Warn(QStringLiteral("a broken \\' escape was dropped"));
                        continue;
                    }
                    i += 2;
                    if (m_fallback > 0) {
                        --m_fallback;
                        continue;
                    }
                    m_starPending = false;
                    const char byte = char(hi * 16 + lo);
                    Character(FromAnsi(QByteArrayView(&byte, 1)).at(0).unicode());
                } else {
                    ControlSymbol(c2);
                }
                continue;
            }
            QByteArray word;
            while (i < n && ((b[i] >= 'a' && b[i] <= 'z') || (b[i] >= 'A' && b[i] <= 'Z'))) {
                if (word.size() < MaxWordLength)
                    word.append(b[i]);
                ++i;
            }
            bool neg = false, hasParam = false;
            qint64 value = 0;
            if (i < n && b[i] == '-' && i + 1 < n && b[i + 1] >= '0' && b[i + 1] <= '9') {
                neg = true;
                ++i;
            }
            while (i < n && b[i] >= '0' && b[i] <= '9') {
                hasParam = true;
                if (value < MaxParameter)
                    value = value * 10 + (b[i] - '0');
                ++i;
            }
            if (i < n && b[i] == ' ')
                ++i;
            value = qMin(value, MaxParameter);
            ControlWord(word, hasParam, int(neg ? -value : value));
            continue;
        }
        ++i;
        if (ch == '\r' || ch == '\n')
            continue;
        if (m_skippedDepth > 0)
            continue;
        if (m_fallback > 0) {
            --m_fallback;
            continue;
        }
        m_starPending = false;
        const unsigned char u = static_cast<unsigned char>(ch);
        if (u < 0x20 && ch != '\t')
            continue;
        Character(u < 0x80 ? char16_t(u) : FromAnsi(QByteArrayView(&ch, 1)).at(0).unicode());
    }
    if (!m_ended && sawOpen)
        Warn(QStringLiteral("the text ended before its last group closed"));
    Finish();
    m_cursor.endEditBlock();
    m_doc->setUndoRedoEnabled(true);
    m_doc->setModified(false);
    return m_result;
}

} // namespace

RtfReadResult ReadRtf(QByteArrayView rtf, QTextDocument *document, const QTextCharFormat &base) {
    if (!document)
        return {};
    Reader reader(rtf, document, base);
    return reader.Run();
}

void ReadPlainText(QByteArrayView bytes, QTextDocument *document, const QTextCharFormat &base) {
    if (!document)
        return;
    QString text = FromAnsi(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    textfmt::SetBlockParaFormat(cursor, {});
    cursor.setBlockCharFormat(base);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (k > 0)
            cursor.insertBlock();
        QString line = lines[k];
        line.removeIf([](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t'); });
        if (!line.isEmpty())
            cursor.insertText(line, base);
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    document->setModified(false);
}
