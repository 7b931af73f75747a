// Service Manuals Search (496): find a manual by its code or description and jump to an assembly it
// covers; and Service option (372), the three switches of the manual panes.
#pragma once

#include "data/sql_command.h"
#include "util/widgets/scaled_font_dlg.h"

#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;

// The manual query: manufacturer, code, description (translated through the dictionary), SPEC,
// HELPFILE and MANTYPE of SERV_MASTER. Every typed text is a bound value; a contains text matches
// literally ("%", "_" and the escape character typed by the user included).
SqlText BuildManualSearch(int order, const QString &manufacturer, const QString &typed,
                          const QString &contains);
// Runs it; false when the statement could not run.
bool RunManualSearch(const SqlText &select, std::vector<QStringList> *rows);
// A text made safe for LIKE with ESCAPE '!'.
QString EscapeLike(const QString &text);

class TServiceManualSearchDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 496;
    static constexpr int kManufComboId = 1284, kManufLabelId = 2100, kBrowseId = 2022, kTypedId = 1440,
                         kTypedLabelId = 2101, kContainsId = 1201, kContainsLabelId = 1242,
                         kCodeOrderId = 1442, kDescrOrderId = 1443, kOrderGroupId = 201, kListId = 1441;

    explicit TServiceManualSearchDlg(QWidget *parent);

    // The assembly to show after IDOK: manufacturer, tab, number; empty when none.
    QString ResultAssembly() const;
    int Order() const { return m_order; }
    void SetOrder(int order);
    void RunSearch();
    void OnList();
    void OnOk();
    void OnBrowse();

    QComboBox *ManufacturerBox() const { return m_manuf; }
    QLineEdit *TypedEdit() const { return m_typed; }
    QLineEdit *ContainsEdit() const { return m_contains; }

protected:
    void OnInitDialog() override;

private:
    void ApplyLayout();
    QString ChooseAssembly(const QString &masterFact, const QString &code);

    int m_order = 0;
    bool m_ran = false;
    QString m_resultFact, m_resultAssy;
    QComboBox *m_manuf;
    QLabel *m_manufLabel, *m_typedLabel;
    QPushButton *m_browse;
    QLineEdit *m_typed, *m_contains;
    QRadioButton *m_codeOrder, *m_descrOrder;
};

class TServiceOptionDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 372;
    static constexpr int kViewPaneId = 1194, kAutoLoadId = 1195, kCloseId = 1196;

    explicit TServiceOptionDlg(QWidget *parent);

    // The three switches, set before the run and read after IDOK (profile section "SO": "ICBVP", "SYN",
    // "SRC", kept by the viewer).
    int viewPane = 0, autoLoad = 0, closeWithoutLink = 0;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void UpdateEnabled();
    QCheckBox *m_boxes[3];
};
