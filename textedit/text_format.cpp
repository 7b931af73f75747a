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
    p.bullet = list && list->format().style() == QTextListFormat::ListDisc;
    return p;
}

void ApplyParaFormat(QTextBlockFormat &f, const ParaFormat &p) {
    f.setProperty(StartIndent, p.start);
    f.setProperty(Offset, p.offset);
    f.setProperty(RightIndent, p.right);
    f.setLeftMargin(TwipsToPixels(p.start + p.offset));
    f.setTextIndent(TwipsToPixels(-p.offset));
    f.setRightMargin(TwipsToPixels(p.right));
    switch (p.align) {
    case Align::Right:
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
        QList<QTextOption::Tab> tabs;
        for (int t : p.tabs)
            tabs.append(QTextOption::Tab(TwipsToPixels(t), QTextOption::LeftTab));
        f.setTabPositions(tabs);
    }
}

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
    } else if (list) {
        list->remove(block);
        // Leaving a list keeps the list's indent in the block format; put ours back.
        QTextBlockFormat again = cursor.blockFormat();
        again.setIndent(0);
        ApplyParaFormat(again, p);
        cursor.setBlockFormat(again);
    }
}

QList<int> NormaliseTabs(QList<int> tabs) {
    std::sort(tabs.begin(), tabs.end());
    tabs.erase(std::unique(tabs.begin(), tabs.end()), tabs.end());
    tabs.removeIf([](int t) { return t <= 0; });
    if (tabs.size() > MaxTabStops)
        tabs.resize(MaxTabStops);
    return tabs;
}

QString FormatFamily(const QTextCharFormat &format) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return format.font().family();
}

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
