// The part browse (1362): parts, assemblies or top levels a page at a time in one of the four search
// orders, with Find, "Desc. Contains" and Print; the chosen row's key (manufacturer, tab, number)
// goes into the caller's buffer. Kinds 80 to 82 browse the viewer's tables, 180 to 182 the search's.
#pragma once

#include "dialogs/browse_dlg_base.h"

#include <memory>

class QRadioButton;
class QPushButton;
class TCatalogueTable;
class TDictTable;

class TPartBrowseDlg : public TBrowseDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1362;
    static constexpr int kDescContainsId = 186;
    static constexpr int kOrderGroupId = 201;
    static constexpr int kOrderIds[4] = {2018, 2019, 2020, 2021};

    TPartBrowseDlg(QWidget *parent, int kind, QString *keyBuffer, int order);
    ~TPartBrowseDlg() override;

    int Order() const { return m_order; }
    bool FromSearch() const { return m_fromSearch; }
    // The table the grid reads: the ordered copy, else the base object.
    TCatalogueTable *GridTable() const;
    TCatalogueTable *BaseTable() const { return m_base; }

    void ChangeOrder(int order);
    void OnDescContains();

protected:
    void Open() override;
    void OnFind() override;
    void OnSelect(int row) override;

private:
    QStringList ReadRow();
    // Makes the copy and the dictionary of an order; false (order 0 kept) when a copy cannot be made.
    bool MakeOrder(int order);
    void ReleaseOrder();
    void MakeSource();
    // Puts the grid's table on the row with that manufacturer and number; false when not found.
    bool PositionOn(const QString &factNo, const QString &number, const QString &compared);

    int m_kind;
    bool m_fromSearch;
    int m_order;
    QString m_startText;
    TCatalogueTable *m_base = nullptr;
    std::unique_ptr<TCatalogueTable> m_copy;
    TDictTable *m_dict = nullptr;
    std::unique_ptr<TDictTable> m_dictCopy;
    int m_language = 0;
    std::unique_ptr<BrowseSource> m_source;
    QString m_savedKey;
    QVariant m_savedBookmark;
    qint32 m_savedRow = 0;
    bool m_savedPosition = false;
    bool m_selected = false;
    QPushButton *m_descContains = nullptr;
    QRadioButton *m_orderButtons[4] = {};
};
