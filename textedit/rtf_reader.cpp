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
#include <array>
#include <map>
#include <string_view>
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
    Bullet,   // \*\pn: bullet numbering of the paragraph
    ListText, // \listtext: the number or bullet of a \ls list paragraph, as text
    StyleSheet,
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
    int color = 0;      // index into the colour table; 0 automatic
    int vertical = 0;   // 1 superscript, -1 subscript
    int charStyle = -1; // \csN; its size stands in for a missing \fs
    bool operator==(const CharState &) const = default;
};

struct State {
    CharState chr;
    textfmt::ParaFormat para;
    Dest dest = Dest::Text;
    int uc = 1;
    int paraStyle = 0; // \sN; its size stands in for a missing \fs
    bool pn = false;   // the paragraph has a \pn, which makes its own bullet
    bool ls = false;   // the paragraph belongs to a \ls list
};

struct StyleEntry {
    int halfPoints = -1;
    int basedOn = -1;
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
    void ControlWord(std::string_view word, bool hasParam, int param);
    void ControlSymbol(char c);
    void Character(char16_t c);
    void Text(QLatin1StringView text);
    void GroupOpen();
    void GroupClose();
    void Flush();
    void Paragraph();
    void ApplyPara();
    void InsertBlock();
    QTextBlockFormat BlockFormat(const textfmt::ParaFormat &p);
    void Finish();
    void Warn(const QString &text);
    QTextCharFormat CharFormat(const CharState &s);
    void InsertPlaceholder(int kind);
    void EndFontEntry();
    void EndColorEntry();
    CharState Effective(const State &s);
    int StyleHalfPoints(int style);
    void TakeListText();

    State &Cur() { return m_stack.back(); }

    QByteArrayView m_in;
    QTextDocument *m_doc;
    QTextCharFormat m_base;
    QTextCursor m_cursor;
    std::vector<State> m_stack;
    int m_skippedDepth = 0; // groups opened beyond MaxDepth
    bool m_ended = false;
    bool m_pendingBreak = false;
    textfmt::ParaFormat m_applied;
    bool m_haveApplied = false;
    int m_fallback = 0; // \uN fallback units still to skip
    bool m_starPending = false;

    QString m_pending;
    CharState m_pendingState;
    QTextCharFormat m_lastFormat; // of the last character inserted
    std::vector<std::pair<CharState, QTextCharFormat>> m_formatCache;
    std::vector<std::pair<textfmt::ParaFormat, QTextBlockFormat>> m_blockCache;

    std::map<int, FontEntry> m_fonts;
    int m_deff = 0;
    int m_fontEntry = -1;
    int m_fontCharset = 0;
    QString m_fontName;
    std::vector<QColor> m_colors; // entry 0 may be invalid: automatic
    int m_red = -1, m_green = -1, m_blue = -1;

    std::map<int, StyleEntry> m_styles;
    size_t m_styleSheetDepth = 0; // stack size of the \stylesheet group; its entries lie one deeper
    int m_styleEntry = 0;
    int m_sizeForStyles[2] = {-2, -2}; // the last char and paragraph styles looked up
    int m_sizeOfStyles = -1;

    QString m_listText; // the \listtext of the paragraph, until its first text decides its use
    CharState m_listTextState;
    bool m_haveListText = false;

    RtfReadResult m_result;
};

// Style numbers are one series for paragraph and character styles; \sbasedon is followed a few steps.
int Reader::StyleHalfPoints(int style) {
    for (int step = 0; step < 16 && style >= 0; ++step) {
        const auto it = m_styles.find(style);
        if (it == m_styles.end())
            return -1;
        if (it->second.halfPoints > 0)
            return it->second.halfPoints;
        if (it->second.basedOn == style)
            return -1;
        style = it->second.basedOn;
    }
    return -1;
}

// The run's state with the size its styles give when it has none of its own.
CharState Reader::Effective(const State &s) {
    CharState e = s.chr;
    e.charStyle = -1;
    if (e.halfPoints > 0)
        return e;
    if (m_sizeForStyles[0] != s.chr.charStyle || m_sizeForStyles[1] != s.paraStyle) {
        m_sizeForStyles[0] = s.chr.charStyle;
        m_sizeForStyles[1] = s.paraStyle;
        m_sizeOfStyles = s.chr.charStyle >= 0 ? StyleHalfPoints(s.chr.charStyle) : -1;
        if (m_sizeOfStyles <= 0)
            m_sizeOfStyles = StyleHalfPoints(s.paraStyle);
    }
    e.halfPoints = m_sizeOfStyles;
    return e;
}

// A \listtext is what a reader without lists shows. A paragraph with a \pn makes its own bullet and drops it;
// a one-character mark of a \ls list becomes the bullet format; anything else (numbers) stays as text.
void Reader::TakeListText() {
    if (!m_haveListText)
        return;
    m_haveListText = false;
    State &s = Cur();
    if (s.pn || s.para.bullet)
        return;
    QString mark = m_listText;
    mark.remove(QLatin1Char('\t'));
    mark = mark.trimmed();
    if (mark.isEmpty())
        return;
    if (s.ls && mark.size() == 1 && !mark.at(0).isLetterOrNumber()) {
        // The text may sit in a group of its own: every group of the list paragraph takes the bullet.
        for (auto it = m_stack.rbegin(); it != m_stack.rend() && it->ls; ++it)
            it->para.bullet = true;
        return;
    }
    Flush();
    m_pending = m_listText;
    m_pendingState = m_listTextState;
    m_result.flattened = true;
}

void Reader::Warn(const QString &text) {
    if (!m_result.warnings.contains(text))
        m_result.warnings.append(text);
}

// Every insert copies its format and Qt hashes the copy again, unless the original already holds its hash:
// a comparison with another format computes it, and the copies share it.
void KeepHash(const QTextFormat &format) {
    QTextFormat other(format.type());
    other.setProperty(QTextFormat::UserProperty, true);
    [[maybe_unused]] const bool same = format == other;
}

QTextCharFormat Reader::CharFormat(const CharState &s) {
    for (const auto &[state, format] : m_formatCache)
        if (state == s)
            return format;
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
    KeepHash(f);
    // Formats repeat (bold on, bold off...): keep the last few.
    if (m_formatCache.size() >= 16)
        m_formatCache.erase(m_formatCache.begin());
    m_formatCache.emplace_back(s, f);
    return f;
}

void Reader::Flush() {
    if (m_pending.isEmpty())
        return;
    if (m_pendingBreak) {
        InsertBlock();
        m_pendingBreak = false;
    }
    m_lastFormat = CharFormat(m_pendingState);
    m_cursor.insertText(m_pending, m_lastFormat);
    m_pending.resize(0); // keeps the buffer for the next run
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
    case Dest::ListText:
        if (m_listText.size() < 32)
            m_listText.append(QChar(c));
        m_listTextState = Effective(s);
        m_haveListText = true;
        return;
    default:
        return;
    }
    TakeListText();
    const CharState state = Effective(Cur());
    if (!m_pending.isEmpty() && !(m_pendingState == state))
        Flush();
    if (m_pending.isEmpty())
        m_pendingState = state;
    m_pending.append(QChar(c));
}

// Characters of the document's text that need no test of their own.
void Reader::Text(QLatin1StringView text) {
    const CharState state = Effective(Cur());
    if (!m_pending.isEmpty() && !(m_pendingState == state))
        Flush();
    if (m_pending.isEmpty())
        m_pendingState = state;
    m_pending.append(text);
}

void Reader::InsertPlaceholder(int kind) {
    Flush();
    if (m_pendingBreak) {
        InsertBlock();
        m_pendingBreak = false;
    }
    QTextCharFormat f = CharFormat(Cur().chr);
    f.setProperty(textfmt::Placeholder, kind);
    f.setBackground(QColor(0xe0, 0xe0, 0xe0));
    m_cursor.insertText(
        kind == textfmt::PictureHolder ? QStringLiteral("[Picture]") : QStringLiteral("[Object]"), f);
    m_lastFormat = f;
    ++m_result.placeholders;
}

void Reader::EndFontEntry() {
    if (m_fontEntry >= 0) {
        m_fonts[m_fontEntry] = {m_fontName.trimmed(), m_fontCharset};
    }
    m_fontEntry = -1;
    m_fontCharset = 0;
    m_fontName.clear();
    m_formatCache.clear();
}

void Reader::EndColorEntry() {
    if (m_red < 0 && m_green < 0 && m_blue < 0)
        m_colors.emplace_back();
    else
        m_colors.emplace_back(qBound(0, m_red, 255), qBound(0, m_green, 255), qBound(0, m_blue, 255));
    m_red = m_green = m_blue = -1;
    m_formatCache.clear();
}

QTextBlockFormat Reader::BlockFormat(const textfmt::ParaFormat &p) {
    for (const auto &[para, format] : m_blockCache)
        if (para == p)
            return format;
    QTextBlockFormat f;
    textfmt::ApplyParaFormat(f, p);
    KeepHash(f);
    if (m_blockCache.size() >= 8)
        m_blockCache.erase(m_blockCache.begin());
    m_blockCache.emplace_back(p, f);
    return f;
}

void Reader::InsertBlock() {
    // Paragraph properties usually come before the text: the new block takes them at once.
    const textfmt::ParaFormat &p = Cur().para;
    // The separator takes the format of the character before it, as insertBlock(format) would look it up.
    m_cursor.insertBlock(BlockFormat(p), m_lastFormat);
    if (p.bullet)
        textfmt::JoinBullets(m_cursor);
    m_applied = p;
    m_haveApplied = true;
}

void Reader::ApplyPara() {
    // A new block inherits the format of the one before it: set it only when it differs.
    if (m_haveApplied && Cur().para == m_applied)
        return;
    textfmt::SetBlockParaFormat(m_cursor, Cur().para);
    m_applied = Cur().para;
    m_haveApplied = true;
}

void Reader::Paragraph() {
    TakeListText();
    Flush();
    if (m_pendingBreak)
        InsertBlock();
    ApplyPara();
    m_pendingBreak = true;
}

void Reader::Finish() {
    TakeListText();
    Flush();
    // Text after the last paragraph mark forms the last paragraph; a final mark adds none.
    if (!m_pendingBreak)
        ApplyPara();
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
    // An entry without a number is the Normal style, 0.
    if (s.dest == Dest::StyleSheet && m_stack.size() == m_styleSheetDepth + 1)
        m_styleEntry = 0;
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
    const bool pn = leaving == Dest::Bullet && Cur().pn;
    m_stack.pop_back();
    if (bullet)
        Cur().para.bullet = true;
    if (pn)
        Cur().pn = true;
    if (leaving == Dest::Picture && Cur().dest != Dest::Picture)
        InsertPlaceholder(textfmt::PictureHolder);
    else if (leaving == Dest::Object && Cur().dest != Dest::Object)
        InsertPlaceholder(textfmt::ObjectHolder);
    if (m_stack.size() == 1 && m_fontEntry >= 0)
        EndFontEntry();
}

// Control words this reader knows; starred destinations it does not know are skipped, others read.
enum class Kw : unsigned char {
    Unknown,
    Skipped, // destinations read as skipped
    K_fonttbl,
    K_colortbl,
    K_pict,
    K_object,
    K_pn,
    K_fldrslt,
    K_field,
    K_result,
    K_shppict,
    K_nonshppict,
    K_f,
    K_fcharset,
    K_red,
    K_green,
    K_blue,
    K_pnlvlblt,
    K_par,
    K_sect,
    K_page,
    K_line,
    K_row,
    K_cell,
    K_tab,
    K_u,
    K_uc,
    K_deff,
    K_ansicpg,
    K_pard,
    K_ql,
    K_qr,
    K_qc,
    K_qj,
    K_li,
    K_fi,
    K_ri,
    K_tx,
    K_tb,
    K_plain,
    K_fs,
    K_b,
    K_i,
    K_ul,
    K_uld,
    K_uldb,
    K_ulw,
    K_ulnone,
    K_strike,
    K_cf,
    K_up,
    K_super,
    K_dn,
    K_sub,
    K_nosupersub,
    K_emdash,
    K_endash,
    K_bullet,
    K_lquote,
    K_rquote,
    K_ldblquote,
    K_rdblquote,
    K_emspace,
    K_enspace,
    K_listtext,
    K_ls,
    K_stylesheet,
    K_s,
    K_cs,
    K_ds,
    K_ts,
    K_sbasedon,
    K_nestcell,
    K_nestrow,
    K_nesttableprops,
};

struct KnownWord {
    std::string_view word;
    Kw kw;
};

constexpr KnownWord KnownWords[] = {
    {"fonttbl", Kw::K_fonttbl},
    {"colortbl", Kw::K_colortbl},
    {"pict", Kw::K_pict},
    {"object", Kw::K_object},
    {"pn", Kw::K_pn},
    {"fldrslt", Kw::K_fldrslt},
    {"field", Kw::K_field},
    {"result", Kw::K_result},
    {"shppict", Kw::K_shppict},
    {"nonshppict", Kw::K_nonshppict},
    {"f", Kw::K_f},
    {"fcharset", Kw::K_fcharset},
    {"red", Kw::K_red},
    {"green", Kw::K_green},
    {"blue", Kw::K_blue},
    {"pnlvlblt", Kw::K_pnlvlblt},
    {"par", Kw::K_par},
    {"sect", Kw::K_sect},
    {"page", Kw::K_page},
    {"line", Kw::K_line},
    {"row", Kw::K_row},
    {"cell", Kw::K_cell},
    {"tab", Kw::K_tab},
    {"u", Kw::K_u},
    {"uc", Kw::K_uc},
    {"deff", Kw::K_deff},
    {"ansicpg", Kw::K_ansicpg},
    {"pard", Kw::K_pard},
    {"ql", Kw::K_ql},
    {"qr", Kw::K_qr},
    {"qc", Kw::K_qc},
    {"qj", Kw::K_qj},
    {"li", Kw::K_li},
    {"fi", Kw::K_fi},
    {"ri", Kw::K_ri},
    {"tx", Kw::K_tx},
    {"tb", Kw::K_tb},
    {"plain", Kw::K_plain},
    {"fs", Kw::K_fs},
    {"b", Kw::K_b},
    {"i", Kw::K_i},
    {"ul", Kw::K_ul},
    {"uld", Kw::K_uld},
    {"uldb", Kw::K_uldb},
    {"ulw", Kw::K_ulw},
    {"ulnone", Kw::K_ulnone},
    {"strike", Kw::K_strike},
    {"cf", Kw::K_cf},
    {"up", Kw::K_up},
    {"super", Kw::K_super},
    {"dn", Kw::K_dn},
    {"sub", Kw::K_sub},
    {"nosupersub", Kw::K_nosupersub},
    {"emdash", Kw::K_emdash},
    {"endash", Kw::K_endash},
    {"bullet", Kw::K_bullet},
    {"lquote", Kw::K_lquote},
    {"rquote", Kw::K_rquote},
    {"ldblquote", Kw::K_ldblquote},
    {"rdblquote", Kw::K_rdblquote},
    {"emspace", Kw::K_emspace},
    {"enspace", Kw::K_enspace},
    {"listtext", Kw::K_listtext},
    {"ls", Kw::K_ls},
    {"stylesheet", Kw::K_stylesheet},
    {"s", Kw::K_s},
    {"cs", Kw::K_cs},
    {"ds", Kw::K_ds},
    {"ts", Kw::K_ts},
    {"sbasedon", Kw::K_sbasedon},
    {"nestcell", Kw::K_nestcell},
    {"nestrow", Kw::K_nestrow},
    {"nesttableprops", Kw::K_nesttableprops},
    {"info", Kw::Skipped},
    {"header", Kw::Skipped},
    {"footer", Kw::Skipped},
    {"headerl", Kw::Skipped},
    {"headerr", Kw::Skipped},
    {"headerf", Kw::Skipped},
    {"footerl", Kw::Skipped},
    {"footerr", Kw::Skipped},
    {"footerf", Kw::Skipped},
    {"footnote", Kw::Skipped},
    {"pntext", Kw::Skipped},
    {"nonesttables", Kw::Skipped},
    {"fldinst", Kw::Skipped},
    {"xe", Kw::Skipped},
    {"tc", Kw::Skipped},
    {"author", Kw::Skipped},
    {"operator", Kw::Skipped},
    {"title", Kw::Skipped},
    {"subject", Kw::Skipped},
    {"comment", Kw::Skipped},
    {"doccomm", Kw::Skipped},
    {"keywords", Kw::Skipped},
    {"company", Kw::Skipped},
    {"template", Kw::Skipped},
    {"bkmkstart", Kw::Skipped},
    {"bkmkend", Kw::Skipped},
    {"themedata", Kw::Skipped},
    {"colorschememapping", Kw::Skipped},
    {"datastore", Kw::Skipped},
    {"latentstyles", Kw::Skipped},
    {"listtable", Kw::Skipped},
    {"listoverridetable", Kw::Skipped},
    {"rsidtbl", Kw::Skipped},
    {"generator", Kw::Skipped},
    {"filetbl", Kw::Skipped},
    {"revtbl", Kw::Skipped},
    {"pgdsctbl", Kw::Skipped},
    {"objdata", Kw::Skipped},
};

// Control words by name: an open-addressed table with a cheap hash, as every control word is looked up.
// It is built while compiling: no code fills it at run time (GCC 12 at -O3 lost entries that collide
// when it inlined the filling among other sources), and the checks below fail the build if a word is lost.
class WordTable {
public:
    constexpr WordTable() {
        for (const KnownWord &k : KnownWords) {
            size_t i = Hash(k.word);
            while (!m_slots[i].word.empty() && m_slots[i].word != k.word)
                i = (i + 1) % Size;
            if (m_slots[i].word.empty())
                m_slots[i] = k; // the first entry of a word holds
        }
    }
    constexpr Kw find(std::string_view word) const {
        for (size_t i = Hash(word); !m_slots[i].word.empty(); i = (i + 1) % Size)
            if (m_slots[i].word == word)
                return m_slots[i].kw;
        return Kw::Unknown;
    }

private:
    static constexpr size_t Size = 512; // well above the words known, so probes stay short
    static constexpr size_t Hash(std::string_view word) {
        size_t h = word.size();
        for (const char c : word)
            h = h * 31 + static_cast<unsigned char>(c);
        return h % Size;
    }
    std::array<KnownWord, Size> m_slots{};
};

constexpr WordTable Words;

constexpr bool FindsEveryWord() {
    for (const KnownWord &k : KnownWords)
        if (Words.find(k.word) != k.kw)
            return false;
    return Words.find("pic") == Kw::Unknown && Words.find("pictx") == Kw::Unknown;
}
static_assert(FindsEveryWord());

Kw Keyword(std::string_view w) {
    return w.empty() ? Kw::Unknown : Words.find(w);
}

void Reader::ControlWord(std::string_view w, bool hasParam, int param) {
    State &s = Cur();
    const Kw k = Keyword(w);
    const bool isStarred = m_starPending;
    m_starPending = false;
    if (m_fallback > 0) {
        --m_fallback;
        return;
    }
    const int p = hasParam ? param : 1;
    const bool on = !hasParam || param != 0;

    // Destinations.
    if (k == Kw::K_fonttbl) {
        s.dest = Dest::FontTable;
        return;
    }
    if (k == Kw::K_colortbl) {
        s.dest = Dest::ColorTable;
        m_colors.clear();
        return;
    }
    if (k == Kw::K_pict) {
        s.dest = s.dest == Dest::Text || s.dest == Dest::FieldResult ? Dest::Picture : Dest::Skip;
        return;
    }
    if (k == Kw::K_object) {
        s.dest = s.dest == Dest::Text || s.dest == Dest::FieldResult ? Dest::Object : Dest::Skip;
        return;
    }
    if (k == Kw::K_pn) {
        s.dest = Dest::Bullet;
        s.pn = true;
        return;
    }
    if (k == Kw::K_listtext) {
        if (s.dest != Dest::Text && s.dest != Dest::FieldResult) {
            s.dest = Dest::Skip;
            return;
        }
        s.dest = Dest::ListText;
        m_listText.clear();
        m_haveListText = false;
        return;
    }
    if (k == Kw::K_stylesheet) {
        s.dest = Dest::StyleSheet;
        m_styleSheetDepth = m_stack.size();
        m_sizeForStyles[0] = m_sizeForStyles[1] = -2;
        return;
    }
    if (k == Kw::K_nesttableprops) {
        return; // its \nestrow ends a row of the nested table
    }
    if (s.dest == Dest::StyleSheet) {
        if (k == Kw::K_s || k == Kw::K_cs || k == Kw::K_ds || k == Kw::K_ts)
            m_styleEntry = qMax(0, hasParam ? param : 0);
        else if (isStarred)
            s.dest = Dest::Skip;
        else if (k == Kw::K_sbasedon)
            m_styles[m_styleEntry].basedOn = hasParam ? param : -1;
        else if (k == Kw::K_fs)
            m_styles[m_styleEntry].halfPoints = hasParam && param > 0 ? qBound(2, param, 3276) : -1;
        return;
    }
    if (k == Kw::K_fldrslt) {
        s.dest = s.dest == Dest::Skip ? Dest::Skip : Dest::FieldResult;
        return;
    }
    if (k == Kw::K_field || k == Kw::K_result || k == Kw::K_shppict) {
        return; // the shown result is read; the instruction and picture groups decide for themselves
    }
    if (k == Kw::K_nonshppict) {
        s.dest = Dest::Skip;
        return;
    }
    if (k == Kw::Skipped) {
        s.dest = Dest::Skip;
        return;
    }
    if (isStarred) {
        s.dest = Dest::Skip;
        return;
    }

    // Tables.
    if (s.dest == Dest::FontTable) {
        if (k == Kw::K_f) {
            if (m_fontEntry >= 0)
                EndFontEntry();
            m_fontEntry = hasParam ? param : 0;
        } else if (k == Kw::K_fcharset) {
            m_fontCharset = p;
        }
        return;
    }
    if (s.dest == Dest::ColorTable) {
        if (k == Kw::K_red)
            m_red = p;
        else if (k == Kw::K_green)
            m_green = p;
        else if (k == Kw::K_blue)
            m_blue = p;
        return;
    }
    if (s.dest == Dest::Bullet) {
        if (k == Kw::K_pnlvlblt)
            s.para.bullet = true;
        return;
    }
    if (s.dest != Dest::Text && s.dest != Dest::FieldResult && s.dest != Dest::ListText)
        return;
    // A list mark takes characters and their formats; paragraph and table words stay outside it.
    const bool mark = s.dest == Dest::ListText;

    // Paragraphs and special characters.
    if (mark && (k == Kw::K_par || k == Kw::K_sect || k == Kw::K_page || k == Kw::K_row ||
                 k == Kw::K_nestrow || k == Kw::K_cell || k == Kw::K_nestcell || k == Kw::K_line))
        return;
    if (k == Kw::K_par || k == Kw::K_sect || k == Kw::K_page) {
        Paragraph();
        return;
    }
    // Table rows become paragraphs and cells end with a tab.
    if (k == Kw::K_row || k == Kw::K_nestrow) {
        m_result.flattened = true;
        Paragraph();
        return;
    }
    if (k == Kw::K_cell || k == Kw::K_nestcell) {
        m_result.flattened = true;
        Character(u'\t');
        return;
    }
    if (k == Kw::K_line) {
        Character(0x2028);
        return;
    }
    if (k == Kw::K_tab) {
        Character(u'\t');
        return;
    }
    if (k == Kw::K_u) {
        const int code = param < 0 ? param + 65536 : param;
        if (code > 0 && code < 65536)
            Character(char16_t(code));
        m_fallback = s.uc;
        return;
    }
    if (k == Kw::K_uc) {
        s.uc = qBound(0, p, 8);
        return;
    }
    struct Named {
        Kw word;
        char16_t c;
    };
    static const Named named[] = {
        {Kw::K_emdash, 0x2014},    {Kw::K_endash, 0x2013},  {Kw::K_bullet, 0x2022},
        {Kw::K_lquote, 0x2018},    {Kw::K_rquote, 0x2019},  {Kw::K_ldblquote, 0x201C},
        {Kw::K_rdblquote, 0x201D}, {Kw::K_emspace, 0x2003}, {Kw::K_enspace, 0x2002}};
    for (const Named &n : named)
        if (k == n.word) {
            Character(n.c);
            return;
        }

    // Document.
    if (k == Kw::K_deff) {
        m_deff = p;
        return;
    }
    if (k == Kw::K_ansicpg && hasParam && param != 1252) {
        Warn(QStringLiteral("code page %1 read as Windows-1252").arg(param));
        return;
    }

    // Paragraph formats.
    textfmt::ParaFormat &para = s.para;
    if (k == Kw::K_pard) {
        para = {};
        s.paraStyle = 0;
        s.pn = false;
        s.ls = false;
        return;
    }
    if (k == Kw::K_s) {
        s.paraStyle = qMax(0, hasParam ? param : 0);
        return;
    }
    if (k == Kw::K_ls) {
        s.ls = hasParam && param > 0;
        return;
    }
    if (k == Kw::K_ql) {
        para.align = textfmt::Align::Left;
        return;
    }
    if (k == Kw::K_qr) {
        para.align = textfmt::Align::Right;
        return;
    }
    if (k == Kw::K_qc) {
        para.align = textfmt::Align::Center;
        return;
    }
    if (k == Kw::K_qj) {
        para.align = textfmt::Align::Justify;
        return;
    }
    const int clamped = qBound(-textfmt::MaxIndentTwips, hasParam ? param : 0, textfmt::MaxIndentTwips);
    if (k == Kw::K_li || k == Kw::K_fi) {
        // \li is the left indent of the lines after the first, \fi the first line relative to it.
        int li = para.start + para.offset;
        int fi = -para.offset;
        (k == Kw::K_li ? li : fi) = clamped;
        para.offset = -fi;
        para.start = li + fi;
        return;
    }
    if (k == Kw::K_ri) {
        para.right = clamped;
        return;
    }
    if (k == Kw::K_tx || k == Kw::K_tb) {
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
    if (k == Kw::K_plain) {
        c = {};
        return;
    }
    if (k == Kw::K_cs) {
        c.charStyle = qMax(0, hasParam ? param : 0);
        return;
    }
    if (k == Kw::K_f) {
        c.font = qMax(0, p);
        return;
    }
    if (k == Kw::K_fs) {
        c.halfPoints = hasParam && param > 0 ? qBound(2, param, 3276) : -1;
        return;
    }
    if (k == Kw::K_b) {
        c.bold = on;
        return;
    }
    if (k == Kw::K_i) {
        c.italic = on;
        return;
    }
    if (k == Kw::K_ul || k == Kw::K_uld || k == Kw::K_uldb || k == Kw::K_ulw) {
        c.underline = on;
        return;
    }
    if (k == Kw::K_ulnone) {
        c.underline = false;
        return;
    }
    if (k == Kw::K_strike) {
        c.strike = on;
        return;
    }
    if (k == Kw::K_cf) {
        c.color = qMax(0, hasParam ? param : 0);
        return;
    }
    if (k == Kw::K_up || k == Kw::K_super) {
        c.vertical = on ? 1 : 0;
        return;
    }
    if (k == Kw::K_dn || k == Kw::K_sub) {
        c.vertical = on ? -1 : 0;
        return;
    }
    if (k == Kw::K_nosupersub) {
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
    m_lastFormat = m_cursor.charFormat();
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
            const qsizetype wordStart = i;
            while (i < n && ((b[i] >= 'a' && b[i] <= 'z') || (b[i] >= 'A' && b[i] <= 'Z')))
                ++i;
            const std::string_view word(b + wordStart, size_t(qMin<qsizetype>(i - wordStart, MaxWordLength)));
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
            if (word == "bin") {
                // Raw bytes follow; they are never read as RTF (a brace among them must not end a group).
                if (hasParam && !neg)
                    i += qMin<qsizetype>(value, n - i);
                continue;
            }
            ControlWord(word, hasParam, int(neg ? -value : value));
            continue;
        }
        if (m_skippedDepth == 0 && m_fallback == 0 && !m_haveListText && ch >= 0x20 && ch < 0x7f &&
            (Cur().dest == Dest::Text || Cur().dest == Dest::FieldResult)) {
            // A span of plain ASCII text joins the pending run at once.
            qsizetype j = i + 1;
            while (j < n && b[j] >= 0x20 && b[j] < 0x7f && b[j] != '\\' && b[j] != '{' && b[j] != '}')
                ++j;
            m_starPending = false;
            Text(QLatin1StringView(b + i, j - i));
            i = j;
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
