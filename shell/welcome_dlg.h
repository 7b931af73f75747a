#pragma once

#include <QDialog>

// Shown once at start-up; closes itself after 2.5 seconds.
class TWelcomeDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTimerId = 0x12345678;
    static constexpr int kDelayMs = 2500;
    explicit TWelcomeDlg(QWidget *parent = nullptr);
};
