// The drawing view's side of the parts-list pane link: a base of TDrawViewWnd whose calls reach
// the view's navigation state (whose members bear the same names).
#pragma once

#include "viewer/part_list_view_link.h"

// Declares the object the parts-list pane talks to, in terms of the link interface alone. The view
// derives from this class, and the methods reach back down into it through View(), so the class
// works only as a base of TDrawViewWnd.
class TDrawViewWnd;

class TDrawViewListSide : public PartListViewLink {
public:
    bool CurrentIsAssembly() const override;
    QString CurrentItemKey() const override;
    void SetForceItemSync(bool on) override;
    int DrawingCount() const override;
    bool ShopListLocked() const override;
    QString SelectedPartKey() const override;
    QString ListPartKey() const override;
    void SetListPartKey(const QString &key, const QString &line) override;
    QString CurrentPartKey() const override;
    void SetCurrentPartKey(const QString &key) override;
    void AddRowWithInternalNo(const QString &rowKey, int number) override;
    bool AutoSearchDone() const override;
    QStringList MoreInternalNames() const override;
    bool ResolveRowKey(const QString &key) override;
    void CurrentRowChanged(const QString &rowKey) override;
    void ShowHotspotMenu(const QPoint &globalPos, int mode, int kind) override;
    void RunNotes() override;
    void OpenPartText(const QString &partKey) override;
    void SendViewMessage(unsigned msg, int wParam, const QString &key) override;
    void PostViewCommand(int id) override;

protected:
    // The selected key follows ResolveRowKey and is empty after a failure. The list key arrives
    // together with its line, and the current key must be set before RunNotes, which opens the
    // notes of that part.
    QString selectedPartKey_, listPartKey_, currentPartKey_;

private:
    TDrawViewWnd &View();
    const TDrawViewWnd &View() const;
};
