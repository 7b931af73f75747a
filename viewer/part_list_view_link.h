// What the parts-list pane needs of the drawing view. The drawing view implements it; the pane
// finds it as the frame's drawing pane (dynamic_cast), tests hand it a recording fake.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

class PartListViewLink {
public:
    virtual ~PartListViewLink() = default;

    // Navigation state.
    virtual bool CurrentIsAssembly() const = 0;
    virtual QString CurrentItemKey() const = 0;
    // Set before the pane sends a row, so that the view marks even an unchanged key.
    virtual void SetForceItemSync(bool on) = 0;
    // Number of drawings of the current assembly.
    virtual int DrawingCount() const = 0;
    // The open shopping list may not be changed from the viewer.
    virtual bool ShopListLocked() const = 0;
    // The part left by the last ResolveRowKey.
    virtual QString SelectedPartKey() const = 0;
    // The part key resolved from a row by the pane, with the row's structure line (ITEM_NO|POS_NO|POS2):
    // the line the view's part commands then stand on.
    virtual QString ListPartKey() const = 0;
    virtual void SetListPartKey(const QString &key, const QString &line) = 0;
    // The part the view's part commands act on.
    virtual QString CurrentPartKey() const = 0;
    virtual void SetCurrentPartKey(const QString &key) = 0;
    // Adds the part of a row (its key) with the internal number chosen in the row's menu (1-based): the
    // choice belongs to that add alone.
    virtual void AddRowWithInternalNo(const QString &rowKey, int number) = 0;
    // Set when the viewer was opened for a request or Search has run; while it is false the pane asks
    // for Search when it sets its grid up.
    virtual bool AutoSearchDone() const = 0;
    // Names of the internal-number types ("MoreInternal"), each beginning with its type code.
    virtual QStringList MoreInternalNames() const = 0;

    // Re-positions the current item's tables and resolves a row key (full item key with POS2) to
    // its part through the hotspot link resolution, the assembly-line table in full-key mode for
    // the call. True when it resolved; SelectedPartKey then holds the part.
    virtual bool ResolveRowKey(const QString &key) = 0;
    // The user moved the pane's current row to the row of this key (the view's detail screen follows it).
    virtual void CurrentRowChanged(const QString &rowKey) = 0;
    // Opens the hotspot popup menu at `globalPos` (screen coordinates) for the last resolved key.
    virtual void ShowHotspotMenu(const QPoint &globalPos, int mode, int kind) = 0;
    // The view's Notes command for CurrentPartKey.
    virtual void RunNotes() = 0;
    // Opens the text of a part in the current data language.
    virtual void OpenPartText(const QString &partKey) = 0;

    // Sends a private message to the view at once: UM_SYNCITEM 0 (a row was chosen) and 3 (add
    // the row to the shopping list), UM_SHOWPART 3, 4 and 5; `key` is the row's key text.
    virtual void SendViewMessage(unsigned msg, int wParam, const QString &key) = 0;
    // Posts a command (WM_COMMAND id) to the view.
    virtual void PostViewCommand(int id) = 0;
};
