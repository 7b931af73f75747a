// RTF writer: the subset the reader keeps, in the form rich-edit controls write it. Character formats are
// written as changes from the run before; each paragraph starts with \pard and its own properties.
#include "textedit/rtf_codec.h"

#include "textedit/text_format.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>
#include <map>
#include <vector>

namespace {

struct RunState {
    int font = 0;
    int halfPoints = 20;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0;
    int vertical = 0;
};

// \fs counts half points, so 10.5 pt becomes 21. A format without its own point size falls back to
// its resolved font; if that has no positive size either, as with fonts sized in pixels, the
// result is 20, or 10 pt.
int HalfPoints(const QTextCharFormat &f) {
    const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : f.font().pointSizeF();
    return pt > 0 ? qBound(2, int(std::lround(pt * 2)), 3276) : 20;
}

// One-shot writer: the tables, last state and counters carry over from run to run and are not
// reset, so call Run once per object. The document is held by reference and must outlive the
// writer.
class Writer {
public:
    explicit Writer(const QTextDocument &doc) : m_doc(doc) {}
    RtfWriteResult Run();

private:
    // Both index methods add to their table on a miss. The numbers they return go straight into
    // m_body, so entries must not be removed or reordered afterwards.
    int FontIndex(const QTextCharFormat &f);
    int ColorIndex(const QTextCharFormat &f);
    void WriteText(QStringView text);
    void WriteRunChanges(const RunState &s);

    const QTextDocument &m_doc;
    QByteArray m_body;
    std::vector<std::pair<QString, int>> m_fonts; // name, charset
    std::vector<QRgb> m_colors;                   // entries from 1
    RunState m_last;
    bool m_first = true;
    RtfWriteResult m_result;
};

int Writer::FontIndex(const QTextCharFormat &f) {
    const QString family = textfmt::FormatFamily(f);
    const int charset = f.hasProperty(textfmt::Charset) ? f.intProperty(textfmt::Charset) : 0;
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].first == family && m_fonts[i].second == charset)
            return int(i);
    m_fonts.emplace_back(family, charset);
    return int(m_fonts.size()) - 1;
}

int Writer::ColorIndex(const QTextCharFormat &f) {
    // Index 0 means the reader's automatic colour, used when the run sets no foreground.
    if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
        return 0;
    // Drops alpha, so colours differing only in opacity share one entry.
    const QRgb rgb = f.foreground().color().rgb() & 0xffffff;
    for (size_t i = 0; i < m_colors.size(); ++i)
        if (m_colors[i] == rgb)
            return int(i) + 1;
    m_colors.push_back(rgb);
    // The size after the push is already the 1-based index: the first colour stored returns 1.
    return int(m_colors.size());
}

void Writer::WriteRunChanges(const RunState &s) {
    QByteArray w;
    auto flag = [&w](bool now, bool before, const char *on, const char *off) {
        if (now != before)
            w += now ? on : off;
    };
    // The first run states font, size and colour even when they equal the RunState defaults, so
    // nothing depends on a reader's own defaults.
    if (m_first || s.font != m_last.font)
        w += "\\f" + QByteArray::number(s.font);
    if (m_first || s.halfPoints != m_last.halfPoints)
        w += "\\fs" + QByteArray::number(s.halfPoints);
    if (m_first || s.color != m_last.color)
        w += "\\cf" + QByteArray::number(s.color);
    flag(s.bold, m_last.bold, "\\b", "\\b0");
    flag(s.italic, m_last.italic, "\\i", "\\i0");
    flag(s.underline, m_last.underline, "\\ul", "\\ulnone");
    flag(s.strike, m_last.strike, "\\strike", "\\strike0");
    if (s.vertical != m_last.vertical)
        w += s.vertical > 0 ? "\\up6" : s.vertical < 0 ? "\\dn6" : "\\up0";
    if (!w.isEmpty()) {
        m_body += w;
        // The space ends the last control word and is swallowed by the reader. Without it, text
        // "12" after \f0 would read as \f012. When nothing changed no space is written, since it
        // would then show up as text.
        m_body += ' ';
    }
    m_last = s;
    m_first = false;
}

void Writer::WriteText(QStringView text) {
    static const char hex[] = "0123456789abcdef";
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            m_body += '\\';
            m_body += char(c);
        } else if (c == u'\t') {
            m_body += "\\tab ";
        } else if (c == 0x2028 || c == u'\n' || c == 0x2029) {
            // This test and the tab test must come before the control character test below, which
            // would drop both characters.
            m_body += "\\line ";
        } else if (c < 0x20 || c == QChar::ObjectReplacementCharacter) {
            continue;
        } else if (c < 0x80) {
            m_body += char(c);
        } else if (unsigned char byte = 0; textfmt::AnsiByte(c, byte)) {
            m_body += "\\'";
            m_body += hex[byte >> 4];
            m_body += hex[byte & 15];
        } else {
            // Signed 16-bit as readers expect, one "?" for readers that do not know \u.
            m_body += "\\u" + QByteArray::number(c > 32767 ? int(c) - 65536 : int(c)) + '?';
            ++m_result.unicodeChars;
        }
    }
}

RtfWriteResult Writer::Run() {
    m_body.reserve(qsizetype(m_doc.characterCount()) * 11 / 10 + 256);
    bool anyBullet = false;
    int bulletFont = -1;
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        const textfmt::ParaFormat p = textfmt::ReadParaFormat(block);
        m_body += "\\pard";
        if (p.bullet) {
            // The bullet font joins the table once, at the first bullet, and later bullets reuse
            // its index.
            if (!anyBullet) {
                anyBullet = true;
                m_fonts.emplace_back(QStringLiteral("Symbol"), 2);
                bulletFont = int(m_fonts.size()) - 1;
            }
            const QByteArray f = QByteArray::number(bulletFont);
            m_body +=
                "{\\pntext\\f" + f + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + f + "\\pnindent0{\\pntxtb\\'b7}}";
        }
        switch (p.align) {
        case textfmt::Align::Right:
            m_body += "\\qr";
            break;
        case textfmt::Align::Center:
            m_body += "\\qc";
            break;
        case textfmt::Align::Justify:
            m_body += "\\qj";
            break;
        default:
            break;
        }
        // RTF measures the first line from the left indent, so the offset is added to \li and
        // taken back by \fi. With start 360 and offset 200 this gives \fi-200\li560: the first
        // line begins at 360, the others at 560. Zeros can be left out because \pard has reset
        // them.
        const int li = p.start + p.offset;
        const int fi = -p.offset;
        if (fi != 0)
            m_body += "\\fi" + QByteArray::number(fi);
        if (li != 0)
            m_body += "\\li" + QByteArray::number(li);
        if (p.right != 0)
            m_body += "\\ri" + QByteArray::number(p.right);
        for (int t : p.tabs)
            m_body += "\\tx" + QByteArray::number(t);
        // Ends the last control word. After the bullet group's closing brace no delimiter is
        // needed, and a space would become text.
        if (!m_body.endsWith('}'))
            m_body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            // Skipped before the index calls, so a placeholder adds no font or colour and leaves
            // the last run state alone.
            if (f.hasProperty(textfmt::Placeholder)) {
                ++m_result.droppedPlaceholders;
                continue;
            }
            RunState s;
            s.font = FontIndex(f);
            s.halfPoints = HalfPoints(f);
            s.bold = f.fontWeight() >= QFont::DemiBold;
            s.italic = f.fontItalic();
            s.underline = f.fontUnderline();
            s.strike = f.fontStrikeOut();
            s.color = ColorIndex(f);
            s.vertical = f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                         : f.verticalAlignment() == QTextCharFormat::AlignSubScript ? -1
                                                                                    : 0;
            WriteRunChanges(s);
            WriteText(frag.text());
        }
        // Ends each block, empty ones and the last included. m_last is kept across it because
        // \pard resets paragraph properties, not character formats.
        m_body += "\\par\r\n";
    }

    // The header is built after the body because only then are the font and colour tables
    // complete.
    QByteArray out;
    out.reserve(m_body.size() + 512);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    // With no runs and no bullets the table would be empty, yet \deff0 refers to font 0.
    if (m_fonts.empty())
        m_fonts.emplace_back(QStringLiteral("Times New Roman"), 0);
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(int(i)) + "\\fnil\\fcharset" +
               QByteArray::number(m_fonts[i].second) + ' ';
        // Names are written as their code page allows; characters a name may not hold are left out.
        for (QChar c : m_fonts[i].first) {
            unsigned char byte = 0;
            // A semicolon would end the table entry early. AnsiByte has to run before the byte <
            // 0x20 test, as byte is still 0 until then.
            if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}') ||
                c == QLatin1Char('\\') || !textfmt::AnsiByte(c.unicode(), byte) || byte < 0x20)
                continue;
            if (byte >= 0x80) {
                static const char hex[] = "0123456789abcdef";
                out += "\\'";
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else {
                out += char(byte);
            }
        }
        out += ";}";
    }
    out += "}\r\n";
    if (!m_colors.empty()) {
        // The lone semicolon is the empty entry 0, which \cf0 selects; stored colours therefore
        // start at 1.
        out += "{\\colortbl ;";
        for (QRgb c : m_colors)
            out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) +
                   "\\blue" + QByteArray::number(qBlue(c)) + ';';
        out += "}\r\n";
    }
    out += "\\viewkind4\\uc1";
    out += m_body;
    out += "}\r\n";
    m_result.bytes = std::move(out);
    return m_result;
}

} // namespace

RtfWriteResult WriteRtf(const QTextDocument &document) {
    Writer w(document);
    return w.Run();
}

PlainWriteResult WritePlainText(const QTextDocument &document) {
    PlainWriteResult r;
    QByteArray &out = r.bytes;
    out.reserve(document.characterCount() + 16);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Line breaks go between blocks, so the output has none after the last, unlike the \par in
        // the RTF.
        if (block != document.begin())
            out += "\r\n";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.charFormat().hasProperty(textfmt::Placeholder)) {
                ++r.droppedPlaceholders;
                continue;
            }
            const QString text = frag.text();
            for (qsizetype k = 0; k < text.size(); ++k) {
                const QChar c = text[k];
                unsigned char byte = 0;
                if (c.unicode() == 0x2028) {
                    out += "\r\n";
                } else if (c == QChar::ObjectReplacementCharacter) {
                    continue;
                } else if (textfmt::AnsiByte(c.unicode(), byte)) {
                    out += char(byte);
                } else {
                    // Steps over the low half so that a surrogate pair gives one "?" and counts
                    // once in replacedChars.
                    if (c.isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate())
                        ++k;
                    out += '?';
                    ++r.replacedChars;
                }
            }
        }
    }
    return r;
}

// Counts fragments rather than characters, as droppedPlaceholders does in both writers.
// Neighbouring placeholder characters with the same format can share a fragment and then count as
// one.
int CountPlaceholders(const QTextDocument &document) {
    int n = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(textfmt::Placeholder))
                ++n;
    return n;
}
