#pragma once

#include <QDialog>

// Base of the program's dialogs. A modal run shows the dialog with its font scaled by the user's
// percentage (option FDIAL) while a viewer window is open, so that dialogs stay readable on
// touch screens and large displays; DoModal and exec() both run it so. End codes are those of the
// message boxes (IDOK, IDCANCEL, or the code given to EndDialog).
class TScaledFontDlg : public QDialog {
    Q_OBJECT
public:
    TScaledFontDlg(int templateId, QWidget *parent);

    int TemplateId() const { return m_templateId; }
    virtual int DoModal();
    // The modal run with the scaled font, whichever of the two entry points a caller uses.
    int exec() override;
    void EndDialog(int code) { done(code); }

    void accept() override;
    void reject() override;
    void setVisible(bool visible) override;

    // The point size a template font of `points` shows at under the current options.
    static int ScaledPointSize(int points);

protected:
    // Called each time the dialog is about to appear: OnCreate first (the window has its
    // template size), then OnInitDialog. OnDestroy runs each time it goes away.
    virtual void OnCreate() {}
    virtual void OnInitDialog() {}
    virtual void OnDestroy() {}
    bool IsCreated() const { return m_created; }
    void MarkDestroyed() { m_created = false; }

private:
    int m_templateId;
    bool m_created = false;
};
