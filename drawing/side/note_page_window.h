// The note-page window: a drawing window that shows a note one page at a time, in a frame of its
// own with a toolbar, and tells the opening drawing view when it closes.
#pragma once

#include "drawing/pel_draw_window.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QToolBar;
class TNotesViewWnd;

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

// Print and Print Screen of one note-page window, supplied by the drawing view that opens it.
class NotePagePrinting {
public:
    virtual ~NotePagePrinting() = default;
    // The note's pages (Print, once a load was attempted).
    virtual void Print(TNotesViewWnd &view) = 0;
    // The window's picture as shown.
    virtual void PrintScreen(QWidget &view) = 0;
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
    // At fit to width: Down/Up move the page by `step` pixels, Page Up/Down go to its top/bottom.
    // False when the window is not at fit to width or a scroll is still to be painted.
    bool FitWidthKey(int key, int step = 8);

signals:
    void titleChanged(const QString &title);

protected:
    // Right and Left page on, Space starts or ends a pan.
    void keyPressEvent(QKeyEvent *event) override;
    // Right button zooms in (out with Shift), middle button out; a left click ends a pan.
    void mousePressEvent(QMouseEvent *event) override;

private:
    NoteHandOver m_note;
};

class TNotesViewFrame : public QMainWindow {
    Q_OBJECT
public:
    // `opener`: the drawing view that gets UM_RESETSTATE 1 when this window closes. The placement is
    // kept under "TNVF", the toolbar's state under "TN" ("TOL" "TN" 1 once saved). `printing` does the
    // window's Print and Print Screen.
    TNotesViewFrame(const NoteHandOver &note, QObject *opener, std::unique_ptr<NotePagePrinting> printing,
                    DrawingStore *store = nullptr, QWidget *parent = nullptr);
    TNotesViewWnd *View() const { return m_view; }
    // Toolbar 321; each action carries its command number as its data.
    QToolBar *Toolbar() const { return m_bar; }
    // The menu's and toolbar's action of a command; null when it has none.
    QAction *Action(int command) const;
    // The window then closes without telling its opener (a newer notes window replaces it).
    void DetachOpener() { m_opener.clear(); }

signals:
    // The window closes; the fit choice becomes the option FW for the next notes window.
    void closing(int fitWidth);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *AddCommand(int command, const QString &text, std::function<void()> run);
    void OnPrint();
    void OnPrintScreen();
    void OnShowToolbar();

    std::unique_ptr<NotePagePrinting> m_printing;
    TNotesViewWnd *m_view;
    QToolBar *m_bar = nullptr;
    QHash<int, QAction *> m_actions;
    QPointer<QObject> m_opener;
    bool m_resetSent = false;
};
