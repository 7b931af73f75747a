// A tree whose items are group headings and check boxes (radio buttons as a check box's children are not
// needed by the program). The owner hears of toggles and of selection changes.
#pragma once

#include <QTreeWidget>

class CTreeOptionsCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeOptionsCtrl(QWidget *parent = nullptr);

    QTreeWidgetItem *InsertGroup(const QString &text, QTreeWidgetItem *parent = nullptr);
    QTreeWidgetItem *InsertCheckBox(const QString &text, QTreeWidgetItem *parent, bool checked);
    bool IsGroup(const QTreeWidgetItem *item) const;
    bool GetCheckBox(const QTreeWidgetItem *item) const;
    void SetCheckBox(QTreeWidgetItem *item, bool checked);

signals:
    void CheckToggled(QTreeWidgetItem *item);
    void SelectionChanged(QTreeWidgetItem *item);

private:
    bool m_filling = false;
};
