#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;

// Modeless window of ten text lines (controls 2100 to 2109) saying what the program is doing.
// While it exists the wait cursor shows and, when asked, its parent takes no input.
class StatusWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 807;
    static constexpr int kFirstLineId = 2100;
    static constexpr int kLineCount = 10;

    StatusWindow(QWidget *parent, bool disableParent);
    ~StatusWindow() override;

    // Shows the window; the caller then sets the caption and writes its lines.
    bool Create();
    void SetLine(int index, const QString &text);
    QString Line(int index) const;
    // Handles the window's pending paint and expose events (not the user's input), at most every
    // kPumpInterval ms: a long task calls it (SetLine does) so that the window shows and stays drawn.
    void Pump();

protected:
    // Not the user's to close: it goes when the work is done.
    void reject() override {}
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_lines[kLineCount] = {};
    bool m_disableParent = false;
    bool m_created = false;
    QElapsedTimer m_pumped;
    static constexpr int kPumpInterval = 50, kExposeWait = 250;
};
