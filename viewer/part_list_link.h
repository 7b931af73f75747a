// What the drawing view asks of the parts-list pane. The frame's GetPartListPane returns the pane;
// the view reaches these calls with a dynamic_cast to PartListLink.
#pragma once

#include <QString>

class PartListLink {
public:
    virtual ~PartListLink() = default;

    // Sets the grid up for the current parts-list field list (after the columns changed, too).
    virtual void InitGrid() = 0;
    // Rebuilds the grid for the drawing view's current item; highlights row 1 and, with "SY" on,
    // sends it to the view.
    virtual void FillPartList() = 0;
    // UM_SYNCITEM at the pane: selects the row whose key equals `key` exactly and sends it back;
    // nothing for an unknown key or the row that is already current (this ends the exchange).
    virtual void SelectItemByKey(const QString &key) = 0;
    // Sends the current row's item (cut after the position) to the view with UM_SYNCITEM 0.
    virtual void SendCurrentItemToView() = 0;
    // Redraws the shopping-list marks of every row; `clear` removes them all.
    virtual void RefreshListMarks(bool clear) = 0;
};
