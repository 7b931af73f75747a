// The text window: a text file shown read-only for the viewer, which stays disabled while it is open.
#pragma once

#include "platform/messages.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>

struct TextWindowRequestRecord {
    QPointer<QWidget> Owner; // disabled while the window exists; told UM_DDEREQUEST (0, 0) when it closes
    QString FileName;
    QString Title;
};
extern TextWindowRequestRecord TextWindowRequest;

// What the window shows of a file, so that any file opens within the readers' budget: every line is a
// block of the view's document, and a line is laid out whole. A longer line is shown in pieces; a larger
// file up to here, and said so.
constexpr qint64 TextWindowMaxBytes = 4 << 20;
constexpr int TextWindowMaxLines = 100000;
constexpr int TextWindowMaxLineLength = 10000;

class TTextWindow : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TTextWindow(QWidget *parent);
    // Reads the request's file (Windows-1252) into the view; false when it cannot be read.
    bool OnInitialUpdate();
    // Whether only the beginning of the file is shown (it is larger than the window shows).
    bool InPart() const { return m_inPart; }
    bool FindNext();
    void Find();

private:
    QString m_findText;
    bool m_inPart = false;
};

class TTextWindowFrame : public QMainWindow, public MessageTarget {
    Q_OBJECT
public:
    TTextWindowFrame();
    ~TTextWindowFrame() override;
    TTextWindow *View() const { return m_view; }
    bool OnCommand(int command);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TTextWindow *m_view;
    QPointer<QWidget> m_owner;
};

// A new text window on TextWindowRequest (the frame factory of the template "Text Window"), shown.
TTextWindowFrame *CreateTextWindowFrame();
