#include "shell/about_dlg.h"

#include "data/translation.h"
#include "platform/app_globals.h"
#include "platform/profile.h"
#include "shell/options_record.h"
#include "shell/view_customization.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

QDialogButtonBox *OkButton(QDialog *dlg) {
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dlg);
    SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    return buttons;
}

} // namespace

TAboutDlg::TAboutDlg(QWidget *parent) : QDialog(parent) {
    const QString version = QStringLiteral("5.20.0044TS");
    setWindowTitle(AppTitle + QStringLiteral(" v") + version + QLatin1Char(' ') + LoadText(45198));
    auto *layout = new QFormLayout(this);
    auto *line = new QLabel(version + QLatin1Char(' ') + LoadText(45198), this);
    SetControlId(line, 1027);
    layout->addRow(tr("Version"), line);
    layout->addRow(OkButton(this));
    if (TranslationState.TranslationActive)
        TranslateWindowTexts(this);
}

QString OperatingSystemText() {
    return QSysInfo::prettyProductName() + QStringLiteral("  :  ") + QSysInfo::kernelType() +
           QLatin1Char(' ') + QSysInfo::kernelVersion();
}

QString TempFolderText() {
    for (const char *name : {"TEMP", "TMP"})
        if (qEnvironmentVariableIsSet(name))
            return qEnvironmentVariable(name);
    return LoadText(45285);
}

TSystemInfoDlg::TSystemInfoDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("System Info"));
    auto *layout = new QFormLayout(this);
    const bool written = Options && ProfileWriteInt(QStringLiteral("UD"), QStringLiteral("HO"), Options->HO);
    const QString texts[3] = {OperatingSystemText(), LoadText(written ? 45283 : 45284), TempFolderText()};
    // The settings file and the temporary folder stand in for the registry and the Windows folder.
    const QString labels[3] = {QStringLiteral("Operating System"),
                               QStringLiteral("User Can Write to Settings File\n") + ProfileFilePath(),
                               QStringLiteral("Temporary folder")};
    for (int i = 0; i < 3; ++i) {
        m_values[i] = new QLabel(texts[i], this);
        SetControlId(m_values[i], 1468 + i);
        layout->addRow(labels[i], m_values[i]);
    }
    layout->addRow(OkButton(this));
    if (TranslationState.TranslationActive)
        TranslateWindowTexts(this);
}

QString TSystemInfoDlg::SystemLine() const {
    return m_values[0]->text();
}
QString TSystemInfoDlg::RegistryLine() const {
    return m_values[1]->text();
}
QString TSystemInfoDlg::TempLine() const {
    return m_values[2]->text();
}
