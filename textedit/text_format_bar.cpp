/*
 * Keeps a toolbar and a text view in step. SyncWithView runs on the view's cursor, selection and
 * format signals and fills the boxes and check marks. In return, ApplyFontName and ApplySize hand
 * the view a character format made from a box's text, while the buttons just emit their command
 * id. Syncing pauses while a box has the focus, so that typed text survives. m_lastSize holds the
 * last size shown or applied, in twips, to go back to after a refusal.
 */
#include "textedit/text_format_bar.h"

#include "platform/message_box.h"
#include "textedit/measurement.h"
#include "textedit/pel_text_view.h"
#include "textedit/text_format.h"
#include "textedit/text_messages.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

QIcon GlyphIcon(const QString &text, bool bold, bool italic, bool underline) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(14);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return QIcon(pm);
}

// Four lines, alternately 14 and 9 pixels long; 0 sets them left, 1 in the centre, other values
// right. A 9-pixel line starts at 1, at (16 - 9) / 2 = 3 or at 15 - 9 = 6; a 14-pixel one starts
// at 1 in all three.
QIcon LinesIcon(int align) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const int widths[] = {14, 9, 14, 9};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        const int x = align == 0 ? 1 : align == 1 ? (16 - w) / 2 : 15 - w;
        p.drawLine(x, 3 + i * 3, x + w - 1, 3 + i * 3);
    }
    return QIcon(pm);
}

QIcon BulletIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setBrush(Qt::black);
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPoint(3, 3 + i * 5), 1, 1);
        p.drawLine(6, 3 + i * 5, 14, 3 + i * 5);
    }
    return QIcon(pm);
}

QIcon SwatchIcon(const QColor &c) {
    QPixmap pm(40, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setBrush(c.isValid() ? c : QColor(Qt::black));
    p.drawRect(0, 0, 39, 11);
    return QIcon(pm);
}

} // namespace

// The parent must not be null: its palette gives the automatic colour's swatch, taken once when
// the menu is made. Each action carries its command id as data.
QMenu *CreateTextColorMenu(QWidget *parent) {
    auto *menu = new QMenu(parent);
    // Used for ids without a loaded text and indexed by id - ColorFirst, so the order has to
    // follow the ids, with Automatic last.
    static const char *const names[] = {"Black", "Maroon",  "Green",  "Olive", "Navy",     "Purple",
                                        "Teal",  "Gray",    "Silver", "Red",   "Lime",     "Yellow",
                                        "Blue",  "Fuchsia", "Aqua",   "White", "Automatic"};
    for (int id = textcmd::ColorFirst; id <= textcmd::ColorAuto; ++id) {
        QString name = LoadText(id);
        if (name.isEmpty())
            name = QString::fromLatin1(names[id - textcmd::ColorFirst]);
        const QColor c = id == textcmd::ColorAuto ? parent->palette().text().color() : ColorMenuColor(id);
        QAction *a = menu->addAction(SwatchIcon(c), name);
        a->setData(id);
    }
    return menu;
}

TextFormatBar::TextFormatBar(CPelTextView *view, QWidget *parent)
    : QToolBar(QStringLiteral("Format Bar"), parent), m_view(view) {
    setObjectName(QStringLiteral("formatbar"));
    setIconSize(QSize(16, 16));
    const QFontMetrics fm(font());
    m_font = new QComboBox(this);
    m_font->setEditable(true);
    m_font->setInsertPolicy(QComboBox::NoInsert);
    m_font->lineEdit()->setMaxLength(32);
    m_font->setMinimumWidth(fm.averageCharWidth() * 30);
    SetControlId(m_font, 179);
    m_size = new QComboBox(this);
    m_size->setEditable(true);
    m_size->setInsertPolicy(QComboBox::NoInsert);
    m_size->lineEdit()->setMaxLength(4);
    m_size->setMinimumWidth(fm.averageCharWidth() * 10);
    SetControlId(m_size, 181);
    addWidget(m_font);
    addSeparator();
    addWidget(m_size);
    addSeparator();
    // The id is kept as the action's data, by which Button finds it. Setting a check mark from
    // code does not raise triggered, so SyncWithView sends no commands.
    auto button = [this](int id, const QIcon &icon, const QString &tip, bool checkable) {
        QAction *a = addAction(icon, tip);
        a->setData(id);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [this, id] { emit command(id); });
    };
    button(textcmd::Bold, GlyphIcon(QStringLiteral("B"), true, false, false), QStringLiteral("Bold"), true);
    button(textcmd::Italic, GlyphIcon(QStringLiteral("I"), false, true, false), QStringLiteral("Italic"),
           true);
    button(textcmd::Underline, GlyphIcon(QStringLiteral("U"), false, false, true),
           QStringLiteral("Underline"), true);
    button(textcmd::ColorButton, SwatchIcon(Qt::red), QStringLiteral("Color"), false);
    addSeparator();
    button(textcmd::AlignLeft, LinesIcon(0), QStringLiteral("Align Left"), true);
    button(textcmd::AlignCenter, LinesIcon(1), QStringLiteral("Center"), true);
    button(textcmd::AlignRight, LinesIcon(2), QStringLiteral("Align Right"), true);
    addSeparator();
    button(textcmd::Bullet, BulletIcon(), QStringLiteral("Bullets"), true);

    FillFontNames();
    FillSizes();
    m_font->installEventFilter(this);
    m_font->lineEdit()->installEventFilter(this);
    m_size->installEventFilter(this);
    m_size->lineEdit()->installEventFilter(this);
    connect(m_font, &QComboBox::activated, this, [this] {
        ApplyFontName();
        m_view->setFocus();
    });
    connect(m_size, &QComboBox::activated, this, [this] {
        ApplySize();
        m_view->setFocus();
    });
    connect(view, &QTextEdit::cursorPositionChanged, this, &TextFormatBar::SyncWithView);
    connect(view, &QTextEdit::selectionChanged, this, &TextFormatBar::SyncWithView);
    connect(view, &QTextEdit::currentCharFormatChanged, this, &TextFormatBar::SyncWithView);
}

// Null when no action has the id. Separators and the two boxes have no data, which reads as 0, so
// 0 cannot serve as a command id. SyncWithView uses the result unchecked and needs its seven
// buttons to exist.
QAction *TextFormatBar::Button(int id) const {
    for (QAction *a : actions())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

void TextFormatBar::FillFontNames() {
    const QString keep = m_font->currentText();
    m_font->blockSignals(true);
    m_font->clear();
    QStringList families = QFontDatabase::families();
    families.removeIf([](const QString &f) { return f.startsWith(QLatin1Char('@')); });
    m_font->addItems(families);
    // Adding to an empty box selects the first item and shows its name, so the index is cleared
    // first and the kept text put back last.
    m_font->setCurrentIndex(-1);
    m_font->setEditText(keep);
    m_font->blockSignals(false);
}

void TextFormatBar::FillSizes() {
    const QString keep = m_size->currentText();
    m_size->blockSignals(true);
    m_size->clear();
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_size->addItem(QString::number(s), s * 20);
    m_size->setCurrentIndex(-1);
    m_size->setEditText(keep);
    m_size->blockSignals(false);
}

// Selects the list entry equal to the size's text, or shows the text by itself when the list lacks
// it. A negative value leaves m_lastSize alone, so that a refused entry can still go back to a
// real size.
void TextFormatBar::ShowSize(int twips) {
    m_size->blockSignals(true);
    const QString text = FontSizeText(twips);
    const int i = text.isEmpty() ? -1 : m_size->findText(text);
    m_size->setCurrentIndex(i);
    if (i < 0)
        m_size->setEditText(text);
    m_size->blockSignals(false);
    if (twips >= 0)
        m_lastSize = twips;
}

// A reading of -1 ends quietly and leaves the box as it is; -2 shows a message and puts back
// m_lastSize, as a size out of range does. A good value is passed on in points, so 210 twips
// become 10.5.
bool TextFormatBar::ApplySize() {
    const int twips = ReadFontSizeText(m_size->currentText());
    if (twips == -1)
        return false;
    if (twips == -2) {
        ShowMessageBox(LoadText(48007), MB_OK | MB_ICONINFORMATION);
        ShowSize(m_lastSize);
        return false;
    }
    if (!FontSizeInRange(twips)) {
        ShowMessageBox(LoadText(48008), MB_OK | MB_ICONINFORMATION);
        ShowSize(m_lastSize);
        return false;
    }
    QTextCharFormat f;
    f.setFontPointSize(twips / 20.0);
    m_view->ApplyCharFormat(f);
    m_lastSize = twips;
    return true;
}

// An empty box, which is what a mixed selection shows, changes nothing. Matching ignores case and
// the first hit in list order wins, so a few letters are enough. A name without a match is applied
// as typed, cut to 31 characters.
void TextFormatBar::ApplyFontName() {
    QString text = m_font->currentText();
    if (text.isEmpty())
        return;
    // A prefix selects the first family beginning with it.
    for (int i = 0; i < m_font->count(); ++i)
        if (m_font->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            m_font->setCurrentIndex(i);
            text = m_font->itemText(i);
            break;
        }
    QTextCharFormat f;
    f.setFontFamilies({text.left(31)});
    m_view->ApplyCharFormat(f);
}

void TextFormatBar::SyncWithView() {
    if (m_font->hasFocus() || m_font->lineEdit()->hasFocus() || m_size->hasFocus() ||
        m_size->lineEdit()->hasFocus())
        return;
    // A selection mixing faces or sizes shows an empty box.
    const QTextCursor c = m_view->textCursor();
    // Starting values for a bare cursor; they also stand when the selection touches no text run,
    // as with empty paragraphs.
    QString family = textfmt::FormatFamily(m_view->currentCharFormat());
    double size = m_view->currentCharFormat().fontPointSize();
    if (c.hasSelection()) {
        bool firstRun = true;
        const int a = c.selectionStart(), b = c.selectionEnd();
        for (QTextBlock block = m_view->document()->findBlock(a); block.isValid() && block.position() < b;
             block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                // Runs and selection are half-open: with a = 5 and b = 9, a run ending at 5 or
                // starting at 9 is left out.
                const QTextFragment f = it.fragment();
                if (f.position() + f.length() <= a || f.position() >= b)
                    continue;
                const QTextCharFormat cf = f.charFormat();
                if (firstRun) {
                    family = textfmt::FormatFamily(cf);
                    size = cf.fontPointSize();
                    firstRun = false;
                    continue;
                }
                // Once cleared, the family stays empty and the size stays -1 whatever runs follow.
                if (textfmt::FormatFamily(cf) != family)
                    family.clear();
                if (cf.fontPointSize() != size)
                    size = -1;
            }
    }
    m_font->blockSignals(true);
    const int i = family.isEmpty() ? -1 : m_font->findText(family);
    m_font->setCurrentIndex(i);
    if (i < 0)
        m_font->setEditText(family);
    m_font->blockSignals(false);
    // Half a twip is added for rounding: 10.5 points give 210. A format without a point size
    // returns 0 and is passed on as -1, like a mixed selection.
    ShowSize(size > 0 ? int(size * 20 + 0.5) : -1);

    // The buttons show the state at the cursor's end of a selection, not a summary of all of it as
    // the boxes do.
    const QTextCharFormat cf = m_view->currentCharFormat();
    const textfmt::ParaFormat p = textfmt::ReadParaFormat(c.block());
    const bool edit = m_view->Document() && !m_view->isReadOnly();
    for (QAction *a : actions())
        if (a->data().isValid())
            a->setEnabled(edit);
    m_font->setEnabled(edit);
    m_size->setEnabled(edit);
    Button(textcmd::Bold)->setChecked(cf.fontWeight() >= QFont::DemiBold);
    Button(textcmd::Italic)->setChecked(cf.fontItalic());
    Button(textcmd::Underline)->setChecked(cf.fontUnderline());
    // A justified paragraph matches none of the three, so the alignment buttons are then all off.
    Button(textcmd::AlignLeft)->setChecked(p.align == textfmt::Align::Left);
    Button(textcmd::AlignCenter)->setChecked(p.align == textfmt::Align::Center);
    Button(textcmd::AlignRight)->setChecked(p.align == textfmt::Align::Right);
    Button(textcmd::Bullet)->setChecked(p.bullet);
}

bool TextFormatBar::eventFilter(QObject *watched, QEvent *event) {
    const bool font = watched == m_font || watched == m_font->lineEdit();
    const bool size = watched == m_size || watched == m_size->lineEdit();
    if (!font && !size)
        return QToolBar::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Opening the drop-down list takes the focus with the popup reason, which does not end the
        // typing; a loss during Escape is skipped too. The event has to be the line edit's own,
        // not the combo box's.
        if (!m_escaping && reason != Qt::PopupFocusReason && watched->isWidgetType() &&
            static_cast<QWidget *>(watched) == (font ? m_font->lineEdit() : m_size->lineEdit())) {
            if (font)
                ApplyFontName();
            else
                ApplySize();
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Escape) {
            // The focus change happens inside setFocus, so the flag has to be up around that call.
            // SyncWithView follows, because it does nothing while a box still has the focus.
            m_escaping = true; // what was typed is dropped
            m_view->setFocus();
            m_escaping = false;
            SyncWithView();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            m_view->setFocus(); // leaving the box applies it
            return true;
        }
    }
    return false;
}
