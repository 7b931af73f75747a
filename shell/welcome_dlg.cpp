/*
 * Builds a dialog with the logo, or the application title when no picture loads, which closes
 * through accept() by button or timer alike.
 */
#include "shell/welcome_dlg.h"

#include "data/translation.h"
#include "platform/app_globals.h"
#include "shell/view_customization.h"
#include "util/widgets/control_id.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TWelcomeDlg::TWelcomeDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Welcome to Pelmora"));
    auto *layout = new QVBoxLayout(this);
    auto *picture = new QLabel(this);
    const QPixmap logo(ProgramFilePath(QStringLiteral("LOGOFULL.BMP")));
    if (logo.isNull())
        picture->setText(AppTitle);
    else
        picture->setPixmap(logo.scaled(400, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Runs once the label and button exist, since it works on the texts present.
    if (TranslationState.TranslationActive)
        TranslateWindowTexts(this);
    // With the dialog as context, the timer's call is dropped if the dialog is destroyed first.
    QTimer::singleShot(kDelayMs, this, &QDialog::accept);
}
