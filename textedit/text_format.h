// What the editor keeps of a rich-edit paragraph and character format inside a QTextDocument: the exact
// twips of indents and tab stops ride as user properties beside Qt's own layout values, so that nothing is
// lost between the catalogue's RTF and the screen.
#pragma once

#include <QList>
#include <QString>
#include <QTextFormat>

#include <optional>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace textfmt {

enum Property {
    StartIndent = QTextFormat::UserProperty + 0x380, // twips, first-line position
    Offset,                                          // twips, other lines relative to the first
    RightIndent,                                     // twips
    TabStops,                                        // QList<int> of twips
    Charset,                                         // rich-edit character set of the run
    Placeholder,                                     // int kind: a picture or object that cannot be kept
};

enum PlaceholderKind { PictureHolder = 1, ObjectHolder = 2 };

constexpr int MaxTabStops = 32;
// Largest indent or tab position (22 inches).
constexpr int MaxIndentTwips = 31680;

// Screen pixels of the document layout: 96 per inch.
inline qreal TwipsToPixels(int twips) {
    return twips / 15.0;
}

enum class Align { Left = 1, Right = 2, Center = 3, Justify = 4 };

struct ParaFormat {
    int start = 0;
    int offset = 0;
    int right = 0;
    Align align = Align::Left;
    QList<int> tabs; // ascending
    bool bullet = false;
    bool operator==(const ParaFormat &) const = default;
};

ParaFormat ReadParaFormat(const QTextBlock &block);
// Sets the block format's twips properties and Qt's margins, indent, alignment and tabs.
void ApplyParaFormat(QTextBlockFormat &format, const ParaFormat &para);
// Applies the paragraph to the cursor's block, joining or leaving a bullet list.
void SetBlockParaFormat(QTextCursor &cursor, const ParaFormat &para);
// The cursor's block, in no list, joins the bullet list of the block before it or starts one.
void JoinBullets(QTextCursor &cursor);

// The paragraph format of a selection: a member is present when every selected paragraph has the same value
// (the mask of a rich-edit paragraph format).
struct ParaSelection {
    std::optional<int> start, offset, right;
    std::optional<Align> align;
    std::optional<QList<int>> tabs;
};
ParaSelection ReadSelectionPara(const QTextCursor &cursor);
// Applies the present members to every paragraph of the selection.
void ApplySelectionPara(QTextCursor &cursor, const ParaSelection &change);

// Tab stops cut to MaxTabStops, sorted, without repeats or non-positive positions.
QList<int> NormaliseTabs(QList<int> tabs);

// The family a character format shows (its first family, else the font's).
QString FormatFamily(const QTextCharFormat &format);

// True when the character exists in Windows-1252; its byte in `byte`.
bool AnsiByte(char16_t c, unsigned char &byte);

} // namespace textfmt
