/*
 * Asks for the text of one drawing annotation and hands back the finished note with its pixel
 * width. AskAnnotationText runs the dialog on the caller's two variables; the constructor keeps
 * pointers to them, OnInitDialog fills the edit from the text, and accept writes the header, the
 * body and the measured width back through them. Leaving by Cancel keeps both variables as they
 * were.
 */
#include "dialogs/annotation_text_dlg.h"

#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Enter presses OK and Ctrl+Enter starts a new line, as in a dialog's multi-line edit; typing stops at
// the limit and a paste or drop is cut to the room left (a longer text set by the program stays whole).
class AnnotationEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    int limit = TAnnotationTextDlg::kTypedMax;

protected:
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // An ignored key event passes up to the dialog, whose default button is OK; the base
            // class would insert a line break instead.
            if (!(e->modifiers() & Qt::ControlModifier)) {
                e->ignore();
                return;
            }
            // The line break counts as one character towards the limit, so at 100 characters with
            // nothing selected Ctrl+Enter does nothing.
            if (Room() > 0)
                insertPlainText(QStringLiteral("\n"));
            return;
        }
        // Only printable characters are stopped, so Backspace and the arrows still work in a full
        // edit. A selection lets the key through because the typed character replaces it.
        if (!e->text().isEmpty() && e->text()[0].isPrint() && toPlainText().size() >= limit &&
            !textCursor().hasSelection())
            return;
        QPlainTextEdit::keyPressEvent(e);
    }
    void insertFromMimeData(const QMimeData *source) override {
        // Room() is negative when the program loaded more than the limit, and left() with a
        // negative count returns the whole text, hence the floor of 0. With 98 characters of which
        // 10 are selected, 100 - (98 - 10) = 12 may come in.
        if (source && source->hasText())
            insertPlainText(source->text().left(std::max(0, Room())));
    }

private:
    // Characters that may still come in, the selection being replaced.
    int Room() const { return limit - int(toPlainText().size() - textCursor().selectedText().size()); }
};

} // namespace

QString AnnotationHeaderLine(const QString &creator, const QDateTime &when) {
    const QDate d = when.date();
    const QTime t = when.time();
    const QString line = QStringLiteral("%1 %2/%3/%4 %5:%6")
                             .arg(creator)
                             .arg(d.year(), 4, 10, QLatin1Char('0'))
                             .arg(d.month(), 2, 10, QLatin1Char('0'))
                             .arg(d.day(), 2, 10, QLatin1Char('0'))
                             .arg(t.hour(), 2, 10, QLatin1Char('0'))
                             .arg(t.minute(), 2, 10, QLatin1Char('0'));
    // The 17 characters are a blank, ten for the date, a blank and five for the time, so a
    // four-digit year loses nothing: "ABC 2024/03/05 09:07" is 3 + 17 = 20 long.
    return line.left(creator.size() + 17);
}

int AnnotationTextWidth(const QString &header, const QString &body, const QFont &font) {
    const QFontMetrics m(font);
    int width = m.horizontalAdvance(header);
    QString text = body;
    // accept passes the body with CR LF line ends; folding them to LF keeps a CR from being
    // measured as part of its line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.isEmpty())
            width = qMax(width, m.horizontalAdvance(line.left(383)));
    return width;
}

TAnnotationTextDlg::TAnnotationTextDlg(QWidget *parent, QString *text, quint16 *width, const QFont &font,
                                       int edit)
    : TScaledFontDlg(kTemplateId, parent), m_text(text), m_width(width), m_font(font) {
    SetControlId(this, kTemplateId);
    setWindowTitle(QStringLiteral("Annotations"));
    // Only a new annotation takes its creator here. For an edit the field stays empty until the
    // caller sets it, which must happen before accept builds the header.
    if (edit == 0)
        creator = CurrentUser.left(15);
    auto *e = new AnnotationEdit(this);
    m_edit = e;
    SetControlId(m_edit, kEditId);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves to the buttons, as in a dialog's edit field; a note holds no tab.
    m_edit->setTabChangesFocus(true);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setMinimumSize(360, 160);
    auto *box = new QDialogButtonBox(this);
    auto *ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    SetControlId(ok, IDOK);
    SetControlId(box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole), IDCANCEL);
    connect(box, &QDialogButtonBox::accepted, this, &TAnnotationTextDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TAnnotationTextDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit, 1);
    layout->addWidget(box);
}

void TAnnotationTextDlg::OnInitDialog() {
    // setPlainText bypasses the key and paste handlers, so a body longer than the typing limit
    // still appears, up to kShownMax.
    m_edit->setPlainText(m_text ? m_text->left(kShownMax) : QString());
    m_edit->setFocus();
    TranslateDialogTexts(this);
}

void TAnnotationTextDlg::accept() {
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    const QString header = AnnotationHeaderLine(creator.left(15), now);
    // The edit returns its lines separated by a bare LF, while the annotation handed back uses CR
    // LF throughout.
    const QString body = m_edit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (m_text)
        *m_text = header + QStringLiteral("\r\n") + body;
    // Clamped before narrowing to 16 bits: 70000 pixels become 65535, where a plain cast would
    // wrap to 4464.
    if (m_width)
        *m_width = quint16(qBound(0, AnnotationTextWidth(header, body, m_font), 0xFFFF));
    TScaledFontDlg::accept();
}

bool AskAnnotationText(QWidget *parent, QString &text, quint16 &width, const QFont &font, bool edit,
                       const QString &creator) {
    ModalDialog<TAnnotationTextDlg> dlg(parent, &text, &width, font, edit ? 1 : 0);
    if (edit)
        dlg->creator = creator.left(15);
    return dlg.DoModal() == IDOK;
}
