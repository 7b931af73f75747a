/*
 * Keeps a line edit's text in the shape of a picture such as "999-9999", where 9 takes a digit, A
 * a letter, X any printable character and the rest shows as it stands. SetPicture turns the
 * picture into m_mask, which the other methods read. The field holds the displayed text; an edit
 * strips it to the raw characters, changes those, merges the literals back in and is shown if the
 * result is valid. Key presses and input method commits both go through TypeCharacter. Without a
 * picture the field behaves as a plain line edit.
 */
#include "util/widgets/pic_edit.h"

#include "util/widgets/widgets_log.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
constexpr int kMaxText = 255;

void NoMask() {
    qCDebug(lcWidgets) << "*** TPicEdit - No mask defined!";
}
} // namespace

TPicEdit::TPicEdit(QWidget *parent) : QLineEdit(parent) {}

void TPicEdit::SetPicture(const QString &picture) {
    // The picture is upper-cased whole, so "a" and "x" are input positions too, and literal
    // letters show as capitals.
    m_picture = picture.left(kMaxText).toUpper();
    m_mask.clear();
    for (qsizetype i = 0; i < m_picture.size(); ++i) {
        const QChar c = m_picture.at(i);
        if (c == u'9')
            m_mask.append({Slot::Digit, {}});
        else if (c == u'A')
            m_mask.append({Slot::Letter, {}});
        else if (c == u'X')
            m_mask.append({Slot::Any, {}});
        else if (c == u'|') {
            // The bar makes the next character a literal: "|A9" is a fixed A followed by one
            // digit. A bar at the very end adds nothing.
            if (i + 1 < m_picture.size())
                m_mask.append({Slot::Literal, m_picture.at(++i)});
        } else
            m_mask.append({Slot::Literal, c});
    }
    // Pasting, dropping or the edit menu would put text of any shape into the field.
    const bool masked = !m_mask.isEmpty();
    setContextMenuPolicy(masked ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    setAcceptDrops(!masked);
}

// A position outside the picture counts as no literal, so callers may ask about the place just
// past the end.
bool TPicEdit::IsLiteralAt(int pos) const {
    return pos >= 0 && pos < m_mask.size() && m_mask.at(pos).slot == Slot::Literal;
}

int TPicEdit::InputCount() const {
    int n = 0;
    for (const MaskPos &m : m_mask)
        n += m.slot != Slot::Literal;
    return n;
}

// Finds the display position of a raw character by counting input positions. In "999-9999", raw
// index 3 is display index 4, past the dash. An index beyond the last input position gives the
// picture's length.
int TPicEdit::DisplayIndexOfRaw(int rawIndex) const {
    for (int i = 0; i < m_mask.size(); ++i) {
        if (m_mask.at(i).slot != Slot::Literal && rawIndex-- == 0)
            return i;
    }
    return int(m_mask.size());
}

QString TPicEdit::MergeMask(const QString &raw) const {
    if (m_mask.isEmpty()) {
        NoMask();
        return raw;
    }
    QString out;
    qsizetype next = 0;
    for (const MaskPos &m : m_mask) {
        // Stops as soon as the raw characters run out, so literals after the last one are left
        // off: "408" stays "408", and "4081" becomes "408-1". TypeCharacter adds the trailing
        // literals itself.
        if (next >= raw.size())
            break;
        out += m.slot == Slot::Literal ? m.literal : raw.at(next++);
    }
    return out;
}

QString TPicEdit::StripMask(const QString &displayed, int *position) const {
    if (m_mask.isEmpty()) {
        NoMask();
        return displayed;
    }
    QString raw;
    int literalsBefore = 0;
    for (int i = 0; i < displayed.size() && i < m_mask.size(); ++i) {
        if (m_mask.at(i).slot != Slot::Literal)
            raw += displayed.at(i);
    }
    // Turns a display position into a raw one by taking off the literals before it. In "408-1",
    // position 5 becomes 4, and positions 3 and 4 both become 3.
    if (position) {
        for (int i = 0; i < *position && i < m_mask.size(); ++i)
            literalsBefore += m_mask.at(i).slot == Slot::Literal;
        *position -= literalsBefore;
    }
    return raw;
}

bool TPicEdit::IsValid(const QString &displayed) const {
    if (m_mask.isEmpty()) {
        NoMask();
        return true;
    }
    // A text shorter than the picture is valid as far as it goes, since the field has to accept an
    // entry half typed.
    if (displayed.size() > m_mask.size())
        return false;
    for (int i = 0; i < displayed.size(); ++i) {
        const QChar c = displayed.at(i);
        const MaskPos &m = m_mask.at(i);
        switch (m.slot) {
        case Slot::Digit:
            if (c < u'0' || c > u'9')
                return false;
            break;
        case Slot::Letter:
            if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
                return false;
            break;
        case Slot::Any:
            if (c < u' ')
                return false;
            break;
        case Slot::Literal:
            if (c != m.literal)
                return false;
            break;
        }
    }
    return true;
}

bool TPicEdit::Fits(const QString &raw) const {
    // MergeMask drops raw characters beyond the picture's end, so the count is compared first;
    // otherwise eight digits would seem to fit "999-9999".
    return m_mask.isEmpty() || (raw.size() <= InputCount() && IsValid(MergeMask(raw)));
}

void TPicEdit::SetRawText(const QString &raw) {
    setText(MergeMask(raw));
}

QString TPicEdit::GetRawText() const {
    return StripMask(text()).left(kMaxText);
}

void TPicEdit::Reject() {
    QApplication::beep();
}

void TPicEdit::SelectionBounds(int *start, int *end) const {
    // selectionStart() is -1 when nothing is selected, so the caret serves as both ends; callers
    // read equal bounds as no selection.
    if (hasSelectedText()) {
        *start = selectionStart();
        *end = selectionEnd();
    } else {
        *start = *end = cursorPosition();
    }
}

// Handles one typed character, with '\b' standing for Backspace. A selection is removed first,
// then a literal the user typed is passed over, and otherwise the character is inserted into the
// raw text. The order matters, as later steps use the raw text and caret left by earlier ones.
void TPicEdit::TypeCharacter(QChar ch) {
    int selStart = 0;
    int selEnd = 0;
    SelectionBounds(&selStart, &selEnd);
    QString shown = text();
    int rawCaret = selStart;
    QString raw = StripMask(shown, &rawCaret);
    int caret = selStart;
    bool done = false;

    if (ch == u'\b' && selStart == selEnd && rawCaret > 0) {
        // Backspace works on raw characters, so it reaches across a literal: in "408-1" with the
        // caret after the dash, the 8 goes, the text becomes "401-" without its dash after
        // merging, that is "401", and the caret lands at 2.
        raw.remove(qMin(rawCaret, int(raw.size())) - 1, 1);
        caret = selStart - 1;
        while (caret > 0 && IsLiteralAt(caret))
            --caret;
        done = true;
    } else if (selStart < selEnd && selStart < shown.size()) {
        // Typing 5 over "8-18" in "408-1806" first leaves "400-6" with the caret at 2; the
        // insertion below then makes it "405-06". The removal is shown at once, which is also how
        // Backspace deletes a selection.
        QString kept;
        for (int i = 0; i < shown.size() && i < m_mask.size(); ++i) {
            if (!IsLiteralAt(i) && (i < selStart || i >= selEnd))
                kept += shown.at(i);
        }
        const QString merged = MergeMask(kept);
        if (!IsValid(merged)) {
            Reject();
            return;
        }
        setText(merged);
        caret = qMin(selStart, int(merged.size()));
        setCursorPosition(caret);
        shown = merged;
        rawCaret = caret;
        raw = StripMask(shown, &rawCaret);
    }

    // Has to come before the test for a full field: in "(999)" the closing bracket is typed when
    // the three digits are already there.
    if (!done && selStart == selEnd && TakeAsLiteral(ch, selStart, raw))
        return;

    // A full field is refused here only without a fallback picture; with one, the extra character
    // may be what makes the field switch to it.
    if (!done) {
        // Full means every input position holds a character, whatever literals follow.
        if (ch < u' ' || (raw.size() >= InputCount() && m_plainPicture.isEmpty())) {
            Reject();
            return;
        }
        rawCaret = qBound(0, rawCaret, int(raw.size()));
        raw.insert(rawCaret, ch);
        // The caret goes behind the new character and over the literals that follow. Typing 8
        // after "40" in "999-9999" gives 3, then 4, past the dash.
        caret = DisplayIndexOfRaw(rawCaret) + 1;
        while (caret < m_mask.size() && IsLiteralAt(caret))
            ++caret;
    }

    QString merged = MergeMask(raw);
    // Fits is asked rather than IsValid, because the merged text has already lost any surplus
    // character. Backspace does not cause the switch.
    if (!done && !m_plainPicture.isEmpty() && m_picture != m_plainPicture.toUpper() && !Fits(raw)) {
        // Another maker's number: the field goes plain and keeps every character typed.
        SetPicture(m_plainPicture);
        if (!Fits(raw)) {
            Reject();
            return;
        }
        setText(MergeMask(raw));
        // The caret is counted in raw characters, which equals the display position as long as the
        // fallback picture has no literals before it.
        setCursorPosition(qMin(rawCaret + 1, int(raw.size())));
        return;
    }
    if (!IsValid(merged)) {
        Reject();
        return;
    }
    // Show the literals that follow the last typed character.
    while (merged.size() < caret && IsLiteralAt(int(merged.size())))
        merged += m_mask.at(merged.size()).literal;
    caret = qMin(caret, int(merged.size()));
    setText(merged);
    setCursorPosition(caret);
}

// Returns true when the character was used up as a literal. With "408" and the caret at 3, a dash
// shows "408-" and moves to 4; a second dash there matches the literal just passed and changes
// nothing. In "X-X" a dash typed right after the shown one is therefore not taken as input.
bool TPicEdit::TakeAsLiteral(QChar ch, int caret, const QString &raw) {
    // A character the picture shows at this place is that literal: a number typed as the screen shows
    // it ("408-1806") is the number, not another maker's text. The literal is the one at the caret, or
    // the one just before it that the field showed and skipped.
    const int size = int(m_mask.size());
    const bool atCaret = caret < size && IsLiteralAt(caret) && m_mask.at(caret).literal == ch;
    const bool beforeCaret = !atCaret && caret > 0 && caret <= size && IsLiteralAt(caret - 1) &&
                             m_mask.at(caret - 1).literal == ch;
    if (!atCaret && !beforeCaret)
        return false;
    int to = atCaret ? caret + 1 : caret;
    while (to < size && IsLiteralAt(to))
        ++to;
    QString merged = MergeMask(raw);
    while (merged.size() < to && IsLiteralAt(int(merged.size())))
        merged += m_mask.at(merged.size()).literal;
    setText(merged);
    setCursorPosition(qMin(to, int(merged.size())));
    return true;
}

void TPicEdit::DeleteForward() {
    int selStart = 0;
    int selEnd = 0;
    SelectionBounds(&selStart, &selEnd);
    const QString shown = text();
    QString raw;
    if (selStart == selEnd) {
        if (selStart >= shown.size())
            return;
        int rawCaret = selStart;
        raw = StripMask(shown, &rawCaret);
        // With the caret on a literal, the input character after it goes: Delete at the dash of
        // "408-1806" gives "408-806".
        if (rawCaret >= 0 && rawCaret < raw.size())
            raw.remove(rawCaret, 1);
    } else {
        for (int i = 0; i < shown.size() && i < m_mask.size(); ++i) {
            if (!IsLiteralAt(i) && (i < selStart || i >= selEnd))
                raw += shown.at(i);
        }
    }
    const QString merged = MergeMask(raw);
    // Closing the gap can move a character into a position of another kind. With "99A" and "12B",
    // deleting the 1 would put B in a digit's place, so the text stays as it was.
    if (!IsValid(merged)) {
        Reject();
        return;
    }
    setText(merged);
    setCursorPosition(qMin(selStart, int(merged.size())));
}

void TPicEdit::ArrowKey(QKeyEvent *event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // A one-line edit takes Up as Left and Down as Right.
    if (event->key() == Qt::Key_Up)
        cursorBackward(shift, 1);
    else if (event->key() == Qt::Key_Down)
        cursorForward(shift, 1);
    else
        QLineEdit::keyPressEvent(event);
    event->accept();
    // Placing the caret below would clear the selection that Shift is extending.
    if (shift)
        return;

    int caret = cursorPosition();
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) {
        // Steps back off a literal: Left from 4 in "408-1" reaches the dash at 3 and goes on to 2.
        while (caret > 0 && IsLiteralAt(caret))
            --caret;
    } else {
        while (caret < m_mask.size() && IsLiteralAt(caret))
            ++caret;
        QString shown = text();
        if (shown.size() < caret) {
            // The caret got past the text's end by skipping literals alone, so the positions
            // filled in here are literals: Right at the end of "408" shows "408-".
            while (shown.size() < caret)
                shown += m_mask.at(shown.size()).literal;
            setText(shown);
        }
    }
    setCursorPosition(caret);
}

void TPicEdit::keyPressEvent(QKeyEvent *event) {
    if (m_mask.isEmpty()) {
        NoMask();
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
        DeleteForward();
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        ArrowKey(event);
        return;
    case Qt::Key_Backspace:
        TypeCharacter(QChar(u'\b'));
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Left to the dialog (default button, Cancel, focus change).
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }

    const Qt::KeyboardModifiers mods = event->modifiers();
    const QString typed = event->text();
    // Tested ahead of the Ctrl branch, which would refuse Ctrl+A as a shortcut with a printable
    // key.
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
        // Shortcuts that would change the text (clipboard, undo) are refused; Ctrl+Home and the
        // like move the caret as usual.
        if (!typed.isEmpty() || (event->key() >= Qt::Key_Space && event->key() <= Qt::Key_AsciiTilde)) {
            Reject();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (mods & Qt::AltModifier) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!typed.isEmpty()) {
        for (const QChar ch : typed) {
            // TypeCharacter would take '\b' as Backspace and would let 0x7f into an X position, so
            // control characters are stopped here.
            if (ch < u' ' || ch == QChar(0x7f))
                Reject();
            else
                TypeCharacter(ch);
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TPicEdit::inputMethodEvent(QInputMethodEvent *event) {
    // Text still being composed goes to the base class; just committed characters are put through
    // the picture.
    if (m_mask.isEmpty() || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    for (const QChar ch : event->commitString())
        TypeCharacter(ch);
    event->accept();
}

void TPicEdit::mouseReleaseEvent(QMouseEvent *event) {
    // The middle button pastes the X11 selection, past the picture.
    if (!m_mask.isEmpty() && event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
