/*
 * Translates paragraph formatting between the editor's twips and Qt's block formats, for one
 * paragraph or a whole selection. ApplyParaFormat stores the twips as custom properties next to
 * the pixel values Qt lays out with, and ReadParaFormat reads those properties, so pixel rounding
 * does not creep into the values. ReadSelectionPara and ApplySelectionPara exchange a set of
 * optional values, in which an unset one means "differs" when read and "keep" when applied. Two
 * helpers give a character format's font family and a character's single-byte code.
 */
#include "textedit/text_format.h"

#include "platform/codepage.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

#include <algorithm>

namespace textfmt {

ParaFormat ReadParaFormat(const QTextBlock &block) {
    const QTextBlockFormat f = block.blockFormat();
    ParaFormat p;
    // A block without these properties reads as 0, whatever Qt margins it has.
    p.start = f.intProperty(StartIndent);
    p.offset = f.intProperty(Offset);
    p.right = f.intProperty(RightIndent);
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    p.align = a & Qt::AlignHCenter   ? Align::Center
              : a & Qt::AlignRight   ? Align::Right
              : a & Qt::AlignJustify ? Align::Justify
                                     : Align::Left;
    const QVariant tabs = f.property(TabStops);
    if (tabs.isValid())
        p.tabs = tabs.value<QList<int>>();
    const QTextList *list = block.textList();
    // Only a disc list counts as a bullet; a block in a list of another style reads as having
    // none.
    p.bullet = list && list->format().style() == QTextListFormat::ListDisc;
    return p;
}

void ApplyParaFormat(QTextBlockFormat &f, const ParaFormat &p) {
    f.setProperty(StartIndent, p.start);
    f.setProperty(Offset, p.offset);
    f.setProperty(RightIndent, p.right);
    // The first line begins at start and the others at start + offset. Start 360 and offset 360
    // give a left margin of 720 twips and a text indent of -360, so the first line begins at 360.
    f.setLeftMargin(TwipsToPixels(p.start + p.offset));
    f.setTextIndent(TwipsToPixels(-p.offset));
    f.setRightMargin(TwipsToPixels(p.right));
    switch (p.align) {
    case Align::Right:
        // AlignAbsolute keeps right as right; without it Qt swaps the sides in right-to-left
        // paragraphs.
        f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case Align::Center:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case Align::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    }
    if (p.tabs.isEmpty()) {
        f.clearProperty(TabStops);
        f.setTabPositions({});
    } else {
        f.setProperty(TabStops, QVariant::fromValue(p.tabs));
        // With start + offset at 720, a stop at 1440 goes to Qt as 720 twips. A stop at or before
        // 720 gets no Qt tab but remains in the TabStops property, so it returns if the indent
        // shrinks.
        QList<QTextOption::Tab> tabs;
        // Stops count from the page margin; Qt's count from the block's left margin.
        for (int t : p.tabs)
            if (t > p.start + p.offset)
                tabs.append(QTextOption::Tab(TwipsToPixels(t - p.start - p.offset), QTextOption::LeftTab));
        f.setTabPositions(tabs);
    }
}

// Continues the disc list of the paragraph directly above, if there is one, so neighbouring
// bullets share a list; otherwise starts a new list.
void JoinBullets(QTextCursor &cursor) {
    const QTextBlock block = cursor.block();
    const QTextBlock prev = block.previous();
    QTextList *prevList = prev.isValid() ? prev.textList() : nullptr;
    if (prevList && prevList->format().style() == QTextListFormat::ListDisc) {
        prevList->add(block);
    } else {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        lf.setIndent(1);
        cursor.createList(lf);
    }
}

// Pass a cursor without a selection: setBlockFormat would cover all selected blocks, while the
// list to leave is looked up for the cursor's own block only.
void SetBlockParaFormat(QTextCursor &cursor, const ParaFormat &p) {
    QTextBlockFormat f = cursor.blockFormat();
    ApplyParaFormat(f, p);
    cursor.setBlockFormat(f);
    const QTextBlock block = cursor.block();
    QTextList *list = block.textList();
    if (p.bullet) {
        if (list && list->format().style() == QTextListFormat::ListDisc)
            return;
        if (list)
            list->remove(block);
        JoinBullets(cursor);
    } else if (list) {
        list->remove(block);
        // Leaving a list keeps the list's indent in the block format; put ours back.
        QTextBlockFormat again = cursor.blockFormat();
        again.setIndent(0);
        ApplyParaFormat(again, p);
        cursor.setBlockFormat(again);
    }
}

namespace {
// An empty value can mean "nothing read yet" or "already differs", and first tells them apart. For
// 360, 720, 360 the second value empties the result and the third must not fill it again.
template <class T> void Merge(std::optional<T> &into, const T &value, bool first) {
    if (first)
        into = value;
    else if (into && *into != value)
        into.reset();
}

// The blocks of the selection, or the cursor's block.
template <class F> void ForEachSelectedBlock(const QTextCursor &cursor, F f) {
    const QTextDocument *doc = cursor.document();
    QTextBlock block = doc->findBlock(cursor.selectionStart());
    // The block holding the end of the selection is included; the loop compares after calling f,
    // so a cursor without a selection still gets its one block.
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (; block.isValid(); block = block.next()) {
        f(block);
        if (block == last)
            break;
    }
}
} // namespace

ParaSelection ReadSelectionPara(const QTextCursor &cursor) {
    ParaSelection s;
    bool first = true;
    ForEachSelectedBlock(cursor, [&](const QTextBlock &b) {
        const ParaFormat p = ReadParaFormat(b);
        Merge(s.start, p.start, first);
        Merge(s.offset, p.offset, first);
        Merge(s.right, p.right, first);
        Merge(s.align, p.align, first);
        Merge(s.tabs, p.tabs, first);
        first = false;
    });
    return s;
}

void ApplySelectionPara(QTextCursor &cursor, const ParaSelection &change) {
    // A separate cursor does the writing, so the caller's selection is not moved; the edit block
    // makes the whole change one undo step.
    QTextCursor c(cursor.document());
    c.beginEditBlock();
    ForEachSelectedBlock(cursor, [&](const QTextBlock &b) {
        ParaFormat p = ReadParaFormat(b);
        if (change.start)
            p.start = *change.start;
        if (change.offset)
            p.offset = *change.offset;
        if (change.right)
            p.right = *change.right;
        if (change.align)
            p.align = *change.align;
        if (change.tabs)
            p.tabs = NormaliseTabs(*change.tabs);
        // Starting from the block's own format keeps the properties that ParaFormat does not
        // cover.
        QTextBlockFormat f = b.blockFormat();
        ApplyParaFormat(f, p);
        c.setPosition(b.position());
        c.setBlockFormat(f);
    });
    c.endEditBlock();
}

QList<int> NormaliseTabs(QList<int> tabs) {
    // std::unique removes only neighbouring duplicates, so the sort must come first. {720, 0, 360,
    // 720} ends as {360, 720}. Cutting to the limit comes last and drops the stops furthest to the
    // right.
    std::sort(tabs.begin(), tabs.end());
    tabs.erase(std::unique(tabs.begin(), tabs.end()), tabs.end());
    tabs.removeIf([](int t) { return t <= 0; });
    if (tabs.size() > MaxTabStops)
        tabs.resize(MaxTabStops);
    return tabs;
}

// The first family set on the format wins; without one, the family of the resulting font is used.
QString FormatFamily(const QTextCharFormat &format) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return format.font().family();
}

// On false the character has no single-byte code and byte is left unchanged.
bool AnsiByte(char16_t c, unsigned char &byte) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<unsigned char>(c);
        return true;
    }
    // The 32 bytes from 0x80 that differ from Latin-1.
    static const QString high = [] {
        QByteArray bytes;
        for (int b = 0x80; b < 0xA0; ++b)
            bytes.append(char(b));
        return FromAnsi(bytes);
    }();
    const qsizetype i = high.indexOf(QChar(c));
    if (i < 0)
        return false;
    byte = static_cast<unsigned char>(0x80 + i);
    return true;
}

} // namespace textfmt
