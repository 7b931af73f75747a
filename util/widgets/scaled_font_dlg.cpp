/*
 * Runs modal dialogs in a font scaled by the user's percentage and turns showing and hiding into
 * lifecycle hooks. exec() sets the font before QDialog's own loop, which shows the dialog through
 * setVisible, so OnCreate and OnInitDialog already see the scaled font. Closing goes through
 * done(), whose hide runs OnDestroy while the window is still there.
 */
#include "util/widgets/scaled_font_dlg.h"

#include "platform/message_box.h"
#include "util/widgets/dialog_environment.h"

#include <QFontDatabase>
#include <QPointer>

TScaledFontDlg::TScaledFontDlg(int templateId, QWidget *parent) : QDialog(parent), m_templateId(templateId) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// A 9 point font at 150 percent comes to 13.5 and is cut to 13.
int TScaledFontDlg::ScaledPointSize(int points) {
    const int percent = DialogFontPercent();
    if (percent == 100 || !DialogViewerOpen())
        return points;
    // Truncated toward zero, as the template font size is.
    return qMax(1, int(percent * points * 0.01));
}

int TScaledFontDlg::DoModal() {
    return exec();
}

int TScaledFontDlg::exec() {
    const int percent = DialogFontPercent();
    if (percent == 100 || !DialogViewerOpen())
        return QDialog::exec();

    const bool hadOwnFont = testAttribute(Qt::WA_SetFont);
    const QFont templateFont = font();
    QFont scaled = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // pointSize() is -1 for a font set in pixels, so such a font is scaled by its pixel size.
    if (templateFont.pointSize() > 0)
        scaled.setPointSize(ScaledPointSize(templateFont.pointSize()));
    else
        scaled.setPixelSize(qMax(1, int(percent * templateFont.pixelSize() * 0.01)));
    setFont(scaled);
    const QPointer<TScaledFontDlg> self(this);
    const int result = QDialog::exec();
    if (!self)
        return IDCANCEL; // Deleted with its parent while it ran.
    // Each showing starts again from the template font.
    setFont(hadOwnFont ? templateFont : QFont());
    return result;
}

void TScaledFontDlg::accept() {
    done(IDOK);
}

void TScaledFontDlg::reject() {
    done(IDCANCEL);
}

void TScaledFontDlg::setVisible(bool visible) {
    if (visible && !m_created && !isVisible()) {
        // Set before the hooks run, so that a show from inside one of them does not run them
        // again.
        m_created = true;
        ensurePolished();
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        OnCreate();
        OnInitDialog();
    } else if (!visible && m_created) {
        m_created = false;
        OnDestroy();
    }
    QDialog::setVisible(visible);
}
