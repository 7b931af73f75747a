// The table browse (1361): the user picks one row of a catalogue table, seen a page at a time; the
// row's key goes into the caller's buffer, which stays empty when nothing was picked. Kinds: 40 the
// manufacturers, 43 the parts with user-defined fields, 47 the serial-number ranges.
#pragma once

#include "dialogs/browse_dlg_base.h"

#include <QString>

#include <memory>

class FilteredSource;
class TDbTable;

class TTableBrowseDlg : public TBrowseDlgBase {
    Q_OBJECT
public:
    static constexpr int kManufacturers = 40;
    static constexpr int kUserFields = 43;
    static constexpr int kSerialNumbers = 47;
    static constexpr int kTemplateId = 1361;
    static constexpr int kKeyMax = 127;

    // keyBuffer: the start key on entry (the page starts at the first row from it on), the chosen
    // key on exit. `flag` has no effect for these kinds.
    TTableBrowseDlg(QWidget *parent, int kind, QString *keyBuffer, int flag);
    ~TTableBrowseDlg() override;

    int Kind() const { return m_kind; }
    TDbTable *Table() const { return m_table; }

protected:
    void Open() override;
    void OnFind() override;
    void OnClosing() override;

private:
    QStringList ReadRow();
    // Puts the table on the first row from `key` on that the browse shows (the start key, Find);
    // false when there is none.
    bool SeekRow(const QString &key);

    int m_kind;
    QString m_startKey;
    TDbTable *m_table = nullptr;
    std::unique_ptr<BrowseSource> m_source;
    FilteredSource *m_filtered = nullptr; // m_source, when it leaves rows out
};
