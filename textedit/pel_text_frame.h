// The editor's frame: the open editor, its menus, bars and settings, the close question and the caller's
// disabling.
#pragma once

#include "platform/messages.h"
#include "textedit/text_settings.h"

#include <QMainWindow>
#include <QPointer>

class CPelTextDoc;
class CPelTextView;
class QMenu;
class QMenuBar;
class QToolBar;
class TextFormatBar;
class TextRulerBar;

class CPelTextFrame : public QMainWindow, public MessageTarget {
    Q_OBJECT
public:
    // Creates the document from TextEditRequest and the view; the frame registers as the open editor.
    CPelTextFrame();
    ~CPelTextFrame() override;

    CPelTextDoc *Doc() const { return m_doc; }
    CPelTextView *View() const { return m_view; }
    TextFormatBar *FormatBar() const { return m_formatBar; }
    TextRulerBar *RulerBar() const { return m_ruler; }
    QToolBar *ToolBar() const { return m_toolbar; }
    TextEditorSettings &Settings() { return m_settings; }

    // Routes a command to the document, the view or the frame; false when nobody took it.
    bool OnCommand(int command);
    bool IsCommandEnabled(int command) const;
    // The action of a command in the frame's menus; null when absent.
    QAction *MenuCommand(int command) const;

    qintptr OnAppMessage(const AppMessageEvent &event) override;
    // The answer to another program asking whether this editor shows `name` (its title, case ignored).
    bool ShowsDocument(const QString &name) const;
    // After the document's load: the view's first update, the title, the bars and the load note; shows the
    // frame.
    void ShowLoaded(const QString &title);
    // The stored placement was maximised.
    bool OpenMaximized() const { return m_openMaximized; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildToolBar();
    void BuildShortcuts();
    void UpdateActions();
    void StoreBarLayout(int type);
    void ApplyBarLayout(int type);
    void ShowColorMenu();
    void OnOptions();
    void SetBarVisible(int bar, bool visible);
    bool BarVisible(int bar) const;

    TextEditorSettings m_settings;
    CPelTextDoc *m_doc;
    CPelTextView *m_view;
    QToolBar *m_toolbar = nullptr;
    TextFormatBar *m_formatBar = nullptr;
    TextRulerBar *m_ruler = nullptr;
    QPointer<QWidget> m_caller;
    bool m_callerDisabled = false;
    bool m_openMaximized = false;
};
