// The editor's view: the memo's QTextDocument in a text control, its default formats, page margins and
// the commands that act on the text.
#pragma once

#include "textedit/text_format.h"

#include <QMargins>
#include <QPageLayout>
#include <QTextDocument>
#include <QTextEdit>

#include <optional>

class CPelTextDoc;
class TextEditorSettings;

class CPelTextView : public QTextEdit {
    Q_OBJECT
public:
    CPelTextView(CPelTextDoc *doc, TextEditorSettings *settings, QWidget *parent);

    CPelTextDoc *Document() const { return m_doc; }
    void OnInitialUpdate();

    // 0 no wrap, 1 to the window, 2 to the ruler (the page width less the margins).
    int WordWrap() const { return m_wordWrap; }
    void SetWordWrap(int wrap);
    void SetWordSelection(bool on) { m_wordSelection = on; }
    // Page margins in twips, and the paper size in twips.
    QMargins Margins() const { return m_margins; }
    void SetMargins(const QMargins &margins);
    QSize PaperSize() const;
    int TextWidthTwips() const;

    // The view's commands; false when the command is not the view's or is refused.
    bool OnCommand(int command);
    bool IsCommandEnabled(int command) const;

    // The selection takes the character format's set properties.
    void ApplyCharFormat(const QTextCharFormat &format);
    // Paragraphs of the selection take the change (ruler, paragraph and tabs dialogs).
    void ApplyParaChange(const textfmt::ParaSelection &change);

    // Find with the last text; false (after the "finished" box) when it is not found again.
    bool FindNext();

signals:
    void statusText(const QString &text);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BeginReplace();
    void EndReplace();
    bool EditRight() const;
    void PageSetup();
    void Print(bool withDialog);
    void PrintPreview();
    void DateTime();
    void ParagraphDlg();
    void TabsDlg();
    void SetColor(int command);
    void Find(bool replace);
    int Unit() const;
    void PrintTo(class QPrinter *printer);

    CPelTextDoc *m_doc;
    TextEditorSettings *m_settings;
    int m_wordWrap = 2;
    bool m_wordSelection = true;
    QMargins m_margins{1800, 1440, 1800, 1440};
    // The memo's own paper and orientation once its Page Setup chose them; until then the application
    // printer's. Never written to that printer: other prints keep their own page set-up.
    std::optional<QPageLayout> m_page;
    QTextDocument m_standIn; // shown while the memo's document is replaced
    QString m_findText;
    bool m_findCase = false;
};

// Colour of a colour-menu command (48040-48056); the automatic colour gives an invalid colour.
QColor ColorMenuColor(int command);
