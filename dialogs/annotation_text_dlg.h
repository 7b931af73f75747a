// Annotations (813): the text of a drawing annotation. OK writes the header line (creator, date and
// time) before the body and measures the widest line in the annotation font.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QDateTime>
#include <QFont>
#include <QString>

#include <functional>

class QPlainTextEdit;

// "CREATOR yyyy/mm/dd hh:mm", cut after the creator's length plus 17 characters.
QString AnnotationHeaderLine(const QString &creator, const QDateTime &when);
// The running width: the header's, then every non-empty body line's (at most 383 characters), the
// largest, in pixels of the font.
int AnnotationTextWidth(const QString &header, const QString &body, const QFont &font);

class TAnnotationTextDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 813;
    static constexpr int kEditId = 2100;
    static constexpr int kTypedMax = 100;
    static constexpr int kShownMax = 2000;

    // text: in, the body to edit; out after OK, the whole annotation. edit 0: a new annotation, whose
    // creator is CurrentUser; 1: the caller sets `creator` to the stored one.
    TAnnotationTextDlg(QWidget *parent, QString *text, quint16 *width, const QFont &font, int edit);

    QString creator;
    // The time written into the header; default: now.
    std::function<QDateTime()> clock;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QString *m_text;
    quint16 *m_width;
    QFont m_font;
    QPlainTextEdit *m_edit;
};

// The dialog for the drawing window's add (edit false) and edit (true) commands. text: in the body
// (after the stored header line), out the whole annotation; width: its pixel width in `font`. creator:
// the stored creator when editing (ignored for a new one). True after OK.
bool AskAnnotationText(QWidget *parent, QString &text, quint16 &width, const QFont &font, bool edit,
                       const QString &creator = {});
