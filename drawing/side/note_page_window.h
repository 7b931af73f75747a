// The note-page window: a drawing window that shows a note one page at a time, in a frame of its
// own with a toolbar, and tells the opening drawing view when it closes.
#pragma once

#include "drawing/pel_draw_window.h"

#include <QMainWindow>
#include <QPointer>

// What the Notes command hands over: the note's page list (file mode) or its stored pages.
struct NoteHandOver {
    QString code;
    QString description;
    QString pageList;      // seven characters a page (file mode)
    QString drawingFolder; // the option DD (file mode)
    bool storedPages = false;
    int storedPageCount = 0; // the first 4 bytes of NOTES.DRAWBLOB (stored mode)
    int fitWidth = 0;        // the option FW
};

class TNotesViewWnd : public TPelDrawWindow {
    Q_OBJECT
public:
    explicit TNotesViewWnd(const NoteHandOver &note, QWidget *parent = nullptr);

    int NotePageCount = 0;
    // Load the current page; the paging commands.
    void LoadPage();
    void NextNotePage();
    void PreviousNotePage();
    void ToggleFitToWindow();

signals:
    void titleChanged(const QString &title);

private:
    NoteHandOver m_note;
};

class TNotesViewFrame : public QMainWindow {
    Q_OBJECT
public:
    // `opener`: the drawing view that gets UM_RESETSTATE 1 when this window closes.
    TNotesViewFrame(const NoteHandOver &note, QObject *opener, DrawingStore *store = nullptr,
                    QWidget *parent = nullptr);
    TNotesViewWnd *View() const { return m_view; }

signals:
    // The window closes; the fit choice becomes the option FW for the next notes window.
    void closing(int fitWidth);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TNotesViewWnd *m_view;
    QPointer<QObject> m_opener;
    bool m_resetSent = false;
};
