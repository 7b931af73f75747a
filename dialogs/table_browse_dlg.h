// The table browse dialog: the user picks one row of a catalogue table; the row's key goes into the
// caller's buffer, which stays empty when nothing was picked.
#pragma once

#include <QDialog>
#include <QString>

class QTableWidget;
class TManufTable;

class TTableBrowseDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kManufacturers = 40;
    static constexpr int kGridId = 2024;
    static constexpr int kSelectId = 2006;
    static constexpr int kQuitId = 2000;
    static constexpr int kKeyMax = 127;

    // keyBuffer: the start key on entry (rows from it on are shown), the chosen key on exit.
    TTableBrowseDlg(QWidget *parent, int kind, QString *keyBuffer, int flag);

    int DoModal() { return exec(); }
    // Rows read so far; more are read as the list is scrolled to its end.
    int RowCount() const;

private:
    void LoadMore();
    void SelectRow(int row);
    void Quit();

    int m_kind;
    QString *m_keyBuffer;
    QTableWidget *m_grid = nullptr;
    TManufTable *m_table = nullptr;
    bool m_atEnd = true;
};
