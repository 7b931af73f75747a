// The user-defined fields of a part (965): shown, edited, or filled in as a search form.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TDbTable;

class TUserFieldsDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 965;
    static constexpr int kMaxFields = 16;
    static constexpr int kLabelBase = 2000;
    static constexpr int kEditBase = 3000;
    static constexpr int kAllFieldsId = 1004;
    static constexpr int kAllTextId = 1527;
    static constexpr int kModeGroupId = 1397;
    static constexpr int kModeIds[3] = {1395, 1396, 1394};

    // table: 0 the catalogue's user-fields table, 1 the manufacturer's own (part detail screen).
    TUserFieldsDlg(QWidget *parent, bool editable, int table, bool searchForm);

    int FieldCount() const { return m_count; }
    // Search-form results.
    int mode = 0;
    bool allFields = false;
    QString allText;
    QStringList values;

    void SetValue(int i, const QString &text);
    void SetAllFields(bool on);

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    TDbTable *Table() const;
    void ShowAllFields();

    bool m_editable;
    int m_table;
    bool m_searchForm;
    int m_count = 0;
    QLabel *m_labels[kMaxFields];
    QLineEdit *m_edits[kMaxFields];
    QCheckBox *m_all;
    QLineEdit *m_allText;
    QGroupBox *m_modeGroup;
    QRadioButton *m_modes[3];
};

// The name of a table's column (1-based), whether or not the table class binds it.
QString TableColumnName(TDbTable *table, int ordinal);
