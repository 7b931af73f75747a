#pragma once

#include <QDialog>

class TAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAboutDlg(QWidget *parent = nullptr);
};

// The system line of the info box: distribution and kernel.
QString OperatingSystemText();

class TSystemInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSystemInfoDlg(QWidget *parent = nullptr);
    // The three value lines (controls 1468, 1469, 1470).
    QString SystemLine() const;
    QString RegistryLine() const;
    QString TempLine() const;

private:
    class QLabel *m_values[3] = {};
};

// The TEMP line: TEMP, else TMP, else 45285.
QString TempFolderText();
