// System/Options: four pages over the options record. OK takes every page back into the record; Cancel
// leaves it as it was (apart from what opening the General page does at once).
#pragma once

#include <QDialog>

struct OptionsRecord;
class PageTabCtrl;
class QAbstractButton;
class QLineEdit;

// A page: a child dialog bound to fields of the record.
class TOptionsPage : public QWidget {
    Q_OBJECT
public:
    TOptionsPage(int templateId, QWidget *parent, OptionsRecord *options);
    int TemplateId() const { return m_templateId; }
    virtual void SetupWindow() = 0; // controls from the record
    virtual void CmOk() = 0;        // controls into the record

protected:
    QAbstractButton *AddCheck(class QBoxLayout *layout, int id, const QString &text);
    OptionsRecord *m_options;

private:
    int m_templateId;
};

class TGeneralOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    TGeneralOptionsPage(QWidget *parent, OptionsRecord *options);
    void SetupWindow() override;
    void CmOk() override;

private:
    void AutoCadToggled(int id, bool checked);
};

class TShoppingListOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    TShoppingListOptionsPage(QWidget *parent, OptionsRecord *options);
    void SetupWindow() override;
    void CmOk() override;
};

class TTouchscreenOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    TTouchscreenOptionsPage(QWidget *parent, OptionsRecord *options);
    void SetupWindow() override;
    void CmOk() override;

private:
    QLineEdit *AddNumber(class QGridLayout *grid, int row, int id, const QString &text, const QString &unit);
};

class TInterfaceOptionsPage : public TOptionsPage {
    Q_OBJECT
public:
    TInterfaceOptionsPage(QWidget *parent, OptionsRecord *options);
    void SetupWindow() override;
    void CmOk() override;
};

class TOptionsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1371;
    static constexpr int kTabId = 1001;

    TOptionsDlg(QWidget *parent, OptionsRecord *options);

    PageTabCtrl *Tabs() const { return m_tabs; }
    TOptionsPage *Page(int index) const;
    void accept() override;

private:
    OptionsRecord *m_options;
    PageTabCtrl *m_tabs = nullptr;
    TOptionsPage *m_pages[4] = {};
};

// The home window's System/Options command: refused while a viewer exists; IDOK or IDCANCEL.
int RunOptionsCommand(QWidget *parent, OptionsRecord &options);
