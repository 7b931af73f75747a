// The viewer's document: no data of its own, only the table that routes each viewer command and
// update rule to the drawing pane's handler.
#pragma once

#include "viewer/command_ui.h"

#include <vector>

class TDrawViewWnd;

class TDrawViewDoc {
public:
    struct Entry {
        int First;
        int Last;
        bool Update; // the entry is the command's update rule
        const char *Handler;
        void (TDrawViewWnd::*Command)();
        void (TDrawViewWnd::*Rule)(TCmdUI &);
        void (TDrawViewWnd::*Range)(int);
    };

    explicit TDrawViewDoc(TDrawViewWnd *pane = nullptr) : pane_(pane) {}

    void SetDrawingPane(TDrawViewWnd *pane) { pane_ = pane; }
    TDrawViewWnd *DrawingPane() const { return pane_; }

    // Runs the command's handler; false when the table has none.
    bool OnCommand(int id);
    // Runs the command's update rule; false when the table has none.
    bool OnUpdate(TCmdUI &ui);
    // Whether the table has a command handler for the id.
    bool HasCommand(int id) const;

    static const std::vector<Entry> &Entries();

private:
    // Zoom Window takes the drawing document's rule of Drawing Extents.
    void OnUpdateDrawingExtents(TCmdUI &ui);

    TDrawViewWnd *pane_;
};
