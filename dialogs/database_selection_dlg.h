// "Selection of a database" (528): the catalogue folders that hold the searched part; Select returns
// the chosen folder, Cancel an empty one.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

class TDatabaseSelectionDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 528;
    static constexpr int kListId = 1585;

    TDatabaseSelectionDlg(const QStringList *folders, QWidget *parent);

    QString chosenFolder;

    void accept() override;
    void reject() override;

private:
    QListWidget *m_list;
    QPushButton *m_select;
};
