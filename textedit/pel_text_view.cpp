#include "textedit/pel_text_view.h"

#include "platform/message_box.h"
#include "platform/widgets/job_layout.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "textedit/measurement.h"
#include "textedit/pel_text_doc.h"
#include "textedit/text_dialogs.h"
#include "textedit/text_messages.h"
#include "textedit/text_settings.h"
#include "util/load_text.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <memory>

QColor ColorMenuColor(int command) {
    // The system's default 20-colour palette, by the menu's indices.
    static const QRgb palette[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                     0xc0c0c0, 0xc0dcc0, 0xa6caf0, 0xfffbf0, 0xa0a0a4, 0x808080, 0xff0000,
                                     0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
    // Maps a menu offset to a palette entry: ColorFirst + 7 takes entry 12, 0x808080, and
    // ColorFirst + 8 takes entry 7, 0xc0c0c0. Entries 8 to 11 are not on the menu.
    static const int index[16] = {0, 1, 2, 3, 4, 5, 6, 12, 7, 13, 14, 15, 16, 17, 18, 19};
    if (command < textcmd::ColorFirst || command > textcmd::ColorLast)
        return {};
    return QColor(palette[index[command - textcmd::ColorFirst]]);
}

CPelTextView::CPelTextView(CPelTextDoc *doc, TextEditorSettings *settings, QWidget *parent)
    : QTextEdit(parent), m_doc(doc), m_settings(settings) {
    setDocument(doc->Document());
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setViewportMargins(15, 5, 0, 0);
    if (!doc->EditRight())
        setReadOnly(true);
    connect(doc, &CPelTextDoc::contentsAboutToBeReplaced, this, &CPelTextView::BeginReplace);
    connect(doc, &CPelTextDoc::contentsReplaced, this, &CPelTextView::EndReplace);
    // The wrap the first screen is laid out with, set while the document is still empty: every change of it
    // lays the text out again.
    if (m_settings)
        m_margins = m_settings->pageMargins;
    SetWordWrap(m_wordWrap);
}

// A load would otherwise lay out the whole text at its end, and drag the view's cursor to the end, where
// moving it back lays out everything before it again. The view shows an empty document meanwhile, and the
// memo's layout waits with a null page size; taking the memo back lays out what is on screen first and the
// rest in the background.
void CPelTextView::BeginReplace() {
    if (document() == &m_standIn)
        return;
    setDocument(&m_standIn);
    m_doc->Document()->setPageSize(QSizeF(0, 0));
}

void CPelTextView::EndReplace() {
    if (document() != &m_standIn)
        return;
    setDocument(m_doc->Document());
    // A fresh cursor stands at position 0, so showing it needs no layout of the text further down.
    setTextCursor(QTextCursor(document()));
}

bool CPelTextView::EditRight() const {
    return m_doc->EditRight();
}

int CPelTextView::Unit() const {
    return m_settings ? m_settings->units : 0;
}

// Called by the frame after the load. The constructor ran before there was any text, so what
// depends on the loaded memo, such as the typing format, is settled here.
void CPelTextView::OnInitialUpdate() {
    if (m_settings)
        m_margins = m_settings->pageMargins;
    m_wordSelection = !m_settings || m_settings->wordSelection != 0;
    SetWordWrap(m_wordWrap);
    moveCursor(QTextCursor::Start);
    // An empty text has no character to take a format from, so typing would start without the
    // memo's default font; the loaded type picks plain for 5 and 6 and formatted otherwise.
    if (document()->isEmpty())
        setCurrentCharFormat(
            CPelTextDoc::DefaultCharFormat(m_doc->LoadedType() == 5 || m_doc->LoadedType() == 6));
}

QSize CPelTextView::PaperSize() const {
    // The full sheet in twips, rounded to the nearest: A4 is 210 by 297 mm, which gives 11906 by
    // 16838. An empty page size falls back to 8.5 by 11 inches, 12240 by 15840.
    const QSizeF mm = m_page.value_or(AppPrinter().pageLayout()).fullRect(QPageLayout::Millimeter).size();
    if (mm.isEmpty())
        return {12240, 15840};
    return {int(mm.width() * 1440 / 25.4 + 0.5), int(mm.height() * 1440 / 25.4 + 0.5)};
}

int CPelTextView::TextWidthTwips() const {
    // A4 with margins of 1440 on both sides leaves 11906 - 2880 = 9026. The floor of 720, half an
    // inch, keeps the width positive when the margins take up the sheet.
    return qMax(720, PaperSize().width() - m_margins.left() - m_margins.right());
}

// The margins go into the shared settings as well, which the frame's destructor saves; the wrap is
// set again since mode 2 depends on them.
void CPelTextView::SetMargins(const QMargins &margins) {
    m_margins = margins;
    if (m_settings)
        m_settings->pageMargins = margins;
    SetWordWrap(m_wordWrap);
}

void CPelTextView::SetWordWrap(int wrap) {
    // 0 is no wrap, 1 the window's width, 2 the printed line's width. Other values are clamped, so
    // -1 becomes 0 and 7 becomes 2.
    m_wordWrap = qBound(0, wrap, 2);
    if (m_wordWrap == 0) {
        setLineWrapMode(QTextEdit::NoWrap);
    } else if (m_wordWrap == 1) {
        setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        // Setting the width lays the text out again, so an unchanged one is left alone.
        if (const int width = int(textfmt::TwipsToPixels(TextWidthTwips())); width != lineWrapColumnOrWidth())
            setLineWrapColumnOrWidth(width);
    }
}

// OnCommand refuses whatever this refuses, and the frame passes here what it does not know.
// Whatever changes the text needs the edit right; printing, copying, selecting and searching do
// not.
bool CPelTextView::IsCommandEnabled(int command) const {
    switch (command) {
    case textcmd::DateTime:
    case textcmd::Paragraph:
    case textcmd::Tabs:
    case textcmd::InsertSpace:
    case textcmd::InsertTab:
    case textcmd::InsertNewLine:
    case textcmd::Period:
    case textcmd::Backspace:
    case textcmd::Bold:
    case textcmd::Italic:
    case textcmd::Underline:
    case textcmd::AlignLeft:
    case textcmd::AlignCenter:
    case textcmd::AlignRight:
    case textcmd::Bullet:
    case textcmd::Font:
    case textcmd::ColorButton:
    case textcmd::ColorAuto:
    case textcmd::PasteSpecial:
    case textcmd::Replace:
        return EditRight();
    case textcmd::Cut:
    case textcmd::Clear:
        return EditRight() && textCursor().hasSelection();
    case textcmd::Copy:
        return textCursor().hasSelection();
    case textcmd::Paste:
        return EditRight() && canPaste();
    case textcmd::Undo:
        return EditRight() && document()->isUndoAvailable();
    case textcmd::PageSetup:
    case textcmd::Print:
    case textcmd::PrintDirect:
    case textcmd::PrintPreview:
    case textcmd::SelectAll:
    case textcmd::Find:
        return true;
    case textcmd::FindNext:
        return !m_findText.isEmpty();
    default:
        if (command >= textcmd::ColorFirst && command <= textcmd::ColorLast)
            return EditRight();
        return false;
    }
}

void CPelTextView::ApplyCharFormat(const QTextCharFormat &format) {
    if (!EditRight())
        return;
    QTextCursor c = textCursor();
    // Merging touches only the properties set in `format`: bold over a selection keeps each run's
    // font and colour.
    c.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
}

// Callers fill just the fields they mean to change, as the align commands set only `align` and
// TabsDlg only `tabs`.
void CPelTextView::ApplyParaChange(const textfmt::ParaSelection &change) {
    if (!EditRight())
        return;
    QTextCursor c = textCursor();
    textfmt::ApplySelectionPara(c, change);
}

bool CPelTextView::OnCommand(int command) {
    if (!IsCommandEnabled(command))
        return false;
    // A copy of the view's cursor: edits through it change the document, and the view's own cursor
    // moves along with them, but moving `c` alone would not move the view's.
    QTextCursor c = textCursor();
    switch (command) {
    case textcmd::PageSetup:
        PageSetup();
        return true;
    case textcmd::Print:
    case textcmd::PrintDirect:
        Print(true);
        return true;
    case textcmd::PrintPreview:
        PrintPreview();
        return true;
    case textcmd::DateTime:
        DateTime();
        return true;
    case textcmd::Paragraph:
        ParagraphDlg();
        return true;
    case textcmd::Tabs:
        TabsDlg();
        return true;
    case textcmd::InsertSpace:
        insertPlainText(QStringLiteral(" "));
        return true;
    case textcmd::InsertTab:
        insertPlainText(QStringLiteral("\t"));
        return true;
    case textcmd::InsertNewLine:
        c.insertBlock();
        return true;
    case textcmd::Period:
        insertPlainText(QStringLiteral("."));
        return true;
    case textcmd::Backspace:
        c.deletePreviousChar();
        return true;
    case textcmd::Bold: {
        QTextCharFormat f;
        // The format at the cursor decides for the whole selection, so a mixed selection ends up
        // uniform. DemiBold and heavier count as bold and turn to Normal.
        f.setFontWeight(currentCharFormat().fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
        ApplyCharFormat(f);
        return true;
    }
    case textcmd::Italic: {
        QTextCharFormat f;
        f.setFontItalic(!currentCharFormat().fontItalic());
        ApplyCharFormat(f);
        return true;
    }
    case textcmd::Underline: {
        QTextCharFormat f;
        f.setFontUnderline(!currentCharFormat().fontUnderline());
        ApplyCharFormat(f);
        return true;
    }
    case textcmd::AlignLeft:
    case textcmd::AlignCenter:
    case textcmd::AlignRight: {
        textfmt::ParaSelection change;
        change.align = command == textcmd::AlignLeft     ? textfmt::Align::Left
                       : command == textcmd::AlignCenter ? textfmt::Align::Center
                                                         : textfmt::Align::Right;
        ApplyParaChange(change);
        return true;
    }
    case textcmd::Bullet: {
        // The cursor's paragraph decides and all selected paragraphs take the same state, not each
        // its own opposite.
        const bool on = !textfmt::ReadParaFormat(c.block()).bullet;
        QTextCursor edit(document());
        edit.beginEditBlock();
        QTextBlock block = document()->findBlock(c.selectionStart());
        const QTextBlock last = document()->findBlock(c.selectionEnd());
        // Runs up to and including the paragraph holding the selection's end; without a selection
        // both ends lie in one paragraph and only that one changes.
        for (; block.isValid(); block = block.next()) {
            textfmt::ParaFormat p = textfmt::ReadParaFormat(block);
            p.bullet = on;
            // An offset of 0 becomes 360, any other is kept; taking the bullet off later leaves
            // the offset as it is.
            if (on && p.offset == 0) // a bullet needs room for its mark
                p.offset = 360;
            edit.setPosition(block.position());
            textfmt::SetBlockParaFormat(edit, p);
            if (block == last)
                break;
        }
        edit.endEditBlock();
        return true;
    }
    case textcmd::Font: {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, currentFont(), this);
        if (ok) {
            QTextCharFormat cf;
            cf.setFontFamilies({f.family()});
            // pointSizeF is -1 for a font sized in pixels; 10 points stands in.
            cf.setFontPointSize(f.pointSizeF() > 0 ? f.pointSizeF() : 10);
            cf.setFontWeight(f.bold() ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(f.italic());
            cf.setFontUnderline(f.underline());
            cf.setFontStrikeOut(f.strikeOut());
            ApplyCharFormat(cf);
        }
        return true;
    }
    case textcmd::ColorAuto: {
        const QTextCursor all = textCursor();
        // The automatic colour is the absence of one.
        if (all.hasSelection()) {
            QTextCursor e(document());
            e.beginEditBlock();
            // Merging cannot remove a property, so each character's own format is read, its
            // foreground cleared and the rest written back. The step follows e.position() because
            // a character outside the basic plane takes two positions.
            for (int pos = all.selectionStart(); pos < all.selectionEnd();) {
                e.setPosition(pos);
                e.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                QTextCharFormat cf = e.charFormat();
                cf.clearForeground();
                e.setCharFormat(cf);
                pos = e.position();
            }
            e.endEditBlock();
        }
        QTextCharFormat cur = currentCharFormat();
        cur.clearForeground();
        setCurrentCharFormat(cur);
        return true;
    }
    case textcmd::Cut:
        cut();
        return true;
    case textcmd::Copy:
        copy();
        return true;
    case textcmd::Paste:
    case textcmd::PasteSpecial:
        paste();
        return true;
    case textcmd::Clear:
        c.removeSelectedText();
        return true;
    case textcmd::SelectAll:
        selectAll();
        return true;
    case textcmd::Undo:
        undo();
        return true;
    case textcmd::Find:
        Find(false);
        return true;
    case textcmd::Replace:
        Find(true);
        return true;
    case textcmd::FindNext:
        FindNext();
        return true;
    default:
        if (command >= textcmd::ColorFirst && command <= textcmd::ColorLast) {
            QTextCharFormat f;
            f.setForeground(ColorMenuColor(command));
            ApplyCharFormat(f);
            return true;
        }
        return false;
    }
}

void CPelTextView::PageSetup() {
    const bool metric = Unit() == 1;
    // The dialog works on the memo's own copy of the page: the application's printer only lends its
    // choice of printer, and neither OK nor Cancel changes what other prints use.
    const QPrinter &app = AppPrinter();
    QPrinter printer(QPrinter::HighResolution);
    if (app.outputFormat() == QPrinter::NativeFormat && !app.printerName().isEmpty())
        printer.setPrinterName(app.printerName());
    else
        printer.setOutputFormat(QPrinter::PdfFormat);
    QPageLayout layout = m_page.value_or(app.pageLayout());
    const QPageLayout::Unit unit = metric ? QPageLayout::Millimeter : QPageLayout::Inch;
    // The margin helpers count in 1/100 mm or 1/1000 inch, so 1.25 inches travels as 1250.
    const double scale = metric ? 100.0 : 1000.0;
    // Units first, since setMargins reads its numbers in them; then no minimum, because a layout
    // refuses margins smaller than its minimum.
    layout.setUnits(unit);
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF(MarginToDialog(m_margins.left(), metric) / scale,
                                MarginToDialog(m_margins.top(), metric) / scale,
                                MarginToDialog(m_margins.right(), metric) / scale,
                                MarginToDialog(m_margins.bottom(), metric) / scale));
    printer.setPageLayout(layout);
    // The dialogs of this view are on the heap: a request may close the editor while one is up.
    ModalDialog<QPageSetupDialog> dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Stored before SetMargins, whose wrap width is taken from the new paper size.
    m_page = printer.pageLayout();
    const QMarginsF m = printer.pageLayout().margins(unit);
    // Rounded rather than cut: 1.15 mm times 100 comes out just under 115 in floating point and
    // would become 114.
    auto back = [&](double v) { return MarginFromDialog(int(std::lround(v * scale)), metric); };
    SetMargins(QMargins(back(m.left()), back(m.top()), back(m.right()), back(m.bottom())));
}

namespace {

// The pages of `text` on `printer`, the text filling the area within the page's margins; with
// `marginLines` each page also shows its margins as dotted lines. A painter that cannot start leaves the
// printer's state to tell the caller.
void PaintPages(const QTextDocument &text, QPrinter *printer, bool marginLines) {
    QPainter painter;
    if (!painter.begin(printer))
        return;
    // A copy laid out for the printer, with no margin of its own beyond the page's.
    std::unique_ptr<QTextDocument> doc(text.clone());
    // Fonts are measured at the printer's resolution; measured for the screen, a point size would
    // come out far too small on the sheet.
    doc->documentLayout()->setPaintDevice(printer);
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setMargin(0);
    doc->rootFrame()->setFrameFormat(frame);
    // Without full-page mode width() and height() give the area inside the margins, so the text
    // breaks into pages at that height.
    const QSizeF page(printer->width(), printer->height());
    doc->setPageSize(page);
    const int pages = std::max(1, doc->pageCount());
    // Painting starts at the top left of the area within the margins.
    const QRect paper = printer->pageLayout().fullRectPixels(printer->resolution());
    const QRect body = printer->pageLayout().paintRectPixels(printer->resolution());
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer->newPage())
            return;
        // The laid-out text is one tall strip. With a page height of 3000, page index 2 shows 6000
        // to 9000 and the painter moves up by 6000; the clip keeps the neighbouring pages' lines
        // off.
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        // Text without a colour of its own is printed black, whatever the screen's palette is.
        context.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
        if (marginLines) {
            painter.save();
            painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
            // The painter's origin is the body's corner, so the sheet's edge lies at minus the
            // margin: a 2480 pixel sheet with the body at 300 runs from -300 to 2180.
            const qreal left = -body.left(), top = -body.top();
            const qreal right = left + paper.width(), bottom = top + paper.height();
            painter.drawLine(QLineF(left, 0, right, 0));
            painter.drawLine(QLineF(left, page.height(), right, page.height()));
            painter.drawLine(QLineF(0, top, 0, bottom));
            painter.drawLine(QLineF(page.width(), top, page.width(), bottom));
            painter.restore();
        }
    }
}

} // namespace

// `printer` is the job's or the preview's: both lay the memo out here, with the memo's page set-up. The
// caller gives the application's printer back its own page set-up after.
void CPelTextView::PrintTo(QPrinter *printer) {
    // m_page supplies paper and orientation, while the margins are always replaced by m_margins in
    // millimetres: 1440 twips make 25.4.
    QPageLayout layout = m_page.value_or(printer->pageLayout());
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF(m_margins.left() * 25.4 / 1440, m_margins.top() * 25.4 / 1440,
                                m_margins.right() * 25.4 / 1440, m_margins.bottom() * 25.4 / 1440));
    printer->setPageLayout(layout);
    PaintPages(*document(), printer, PaintsPreviewPages(*printer));
}

void CPelTextView::Print(bool withDialog) {
    // The dialog offers "Print to File (PDF)" beside the printers; without a printer the memo goes to
    // a PDF file, asked for when none is named.
    if (withDialog && !ShowPrintSetup(this))
        return;
    // PaintPages has no result of its own, so the lambda reports the printer's state to tell
    // whether the job worked.
    PrintOnAppPrinter(this, window()->windowTitle(), [this](QPrinter &printer) {
        PrintTo(&printer);
        return printer.printerState() != QPrinter::Error;
    });
}

void CPelTextView::PrintPreview() {
    // Declared before the dialog and therefore destroyed after it: PrintTo gives the application's
    // printer the memo's layout each time the preview asks for pages.
    const JobLayout own(AppPrinter());
    ModalDialog<QPrintPreviewDialog> dlg(&AppPrinter(), this);
    connect(dlg.get(), &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *p) { PaintForPreview(p, [this](QPrinter *q) { PrintTo(q); }); });
    // The preview accepts itself once it has printed.
    if (dlg.exec() == QDialog::Accepted)
        PreviewPrinted();
}

void CPelTextView::DateTime() {
    ModalDialog<CTextDateDlg> dlg(this);
    if (dlg.DoModal() == IDOK && !dlg->Result().isEmpty())
        textCursor().insertText(dlg->Result());
}

void CPelTextView::ParagraphDlg() {
    ModalDialog<CTextParagraphDlg> dlg(textfmt::ReadSelectionPara(textCursor()), Unit(), m_wordWrap, this);
    if (dlg.DoModal() == IDOK)
        ApplyParaChange(dlg->Change());
}

void CPelTextView::TabsDlg() {
    ModalDialog<CTextTabsDlg> dlg(textfmt::ReadSelectionPara(textCursor()), Unit(), this);
    if (dlg.DoModal() == IDOK) {
        textfmt::ParaSelection change;
        change.tabs = dlg->Stops();
        ApplyParaChange(change);
    }
}

void CPelTextView::Find(bool replace) {
    ModalDialog<QDialog> dlg(this);
    dlg->setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    auto *form = new QFormLayout(dlg.get());
    auto *what = new QLineEdit(m_findText, dlg.get());
    auto *with = new QLineEdit(dlg.get());
    auto *matchCase = new QCheckBox(QStringLiteral("Match &case"), dlg.get());
    matchCase->setChecked(m_findCase);
    form->addRow(QStringLiteral("Fi&nd what:"), what);
    if (replace)
        form->addRow(QStringLiteral("Re&place with:"), with);
    form->addRow(matchCase);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Cancel, dlg.get());
    QPushButton *go = box->addButton(replace ? QStringLiteral("Replace &All") : QStringLiteral("&Find Next"),
                                     QDialogButtonBox::AcceptRole);
    go->setDefault(true);
    form->addRow(box);
    connect(box, &QDialogButtonBox::accepted, dlg.get(), &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, dlg.get(), &QDialog::reject);
    // Cancel or an empty search text leaves the remembered search as it was.
    if (dlg.exec() != QDialog::Accepted || what->text().isEmpty())
        return;
    m_findText = what->text();
    m_findCase = matchCase->isChecked();
    if (!replace) {
        FindNext();
        return;
    }
    QTextCursor c(document());
    // Edit blocks belong to the document, so this one also covers the edits made through `hit` and
    // one undo takes back all replacements.
    c.beginEditBlock();
    const QTextDocument::FindFlags flags =
        m_findCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    int count = 0;
    // Starts at position 0 whatever the cursor, and goes on behind each inserted text: replacing
    // "a" by "aa" does not find its own result again, so the loop ends.
    for (QTextCursor hit = document()->find(m_findText, 0, flags); !hit.isNull();
         hit = document()->find(m_findText, hit, flags)) {
        hit.insertText(with->text());
        ++count;
    }
    c.endEditBlock();
    if (count == 0) {
        QApplication::beep();
        ShowMessageBox(LoadText(48009), MB_OK | MB_ICONINFORMATION);
    }
}

bool CPelTextView::FindNext() {
    if (m_findText.isEmpty())
        return false;
    const QTextDocument::FindFlags flags =
        m_findCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    // Searches from the end of the selection to the end of the text without wrapping round;
    // selecting the hit makes the next call go past it.
    const QTextCursor hit = document()->find(m_findText, textCursor(), flags);
    if (hit.isNull()) {
        QApplication::beep();
        ShowMessageBox(LoadText(48009), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    setTextCursor(hit);
    return true;
}

void CPelTextView::contextMenuEvent(QContextMenuEvent *event) {
    if (!EditRight()) {
        event->accept(); // no context menu on a read-only text
        return;
    }
    ModalDialog<QMenu> menu(this);
    auto add = [&](int id, const QString &text) {
        QAction *a = menu->addAction(text);
        a->setData(id);
        a->setEnabled(IsCommandEnabled(id));
    };
    add(textcmd::Cut, QStringLiteral("Cu&t"));
    add(textcmd::Copy, QStringLiteral("&Copy"));
    add(textcmd::Paste, QStringLiteral("&Paste"));
    menu->addSeparator();
    add(textcmd::Font, QStringLiteral("&Font"));
    add(textcmd::Bullet, QStringLiteral("&Bullet Style"));
    add(textcmd::Paragraph, QStringLiteral("P&aragraph"));
    // The ids go to the view's own OnCommand, not the frame's, so only commands the view knows may
    // be added to this menu.
    if (QAction *chosen = menu->exec(event->globalPos()))
        OnCommand(chosen->data().toInt());
}

void CPelTextView::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier && EditRight()) {
        const QRect r = cursorRect();
        // Shift+F10 gives the same menu at the text cursor; the event needs the point both in the
        // viewport and on the screen.
        QContextMenuEvent ce(QContextMenuEvent::Keyboard, r.bottomLeft(),
                             viewport()->mapToGlobal(r.bottomLeft()));
        contextMenuEvent(&ce);
        return;
    }
    QTextEdit::keyPressEvent(event);
}
