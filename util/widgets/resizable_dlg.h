#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QVector>

// A dialog's placement as the profile keeps it: the whole window rectangle, frame included.
struct DialogPlacement {
    int cx = 0, cy = 0, left = 0, top = 0;
    bool operator==(const DialogPlacement &) const = default;
};
// Stored values pulled back onto the screen: a size beyond it becomes a quarter of it, a corner beyond it
// moves back by the size.
DialogPlacement PlacementOnScreen(DialogPlacement stored, QSize screen);
// Where the inside goes so that a frame of these margins around it covers the stored outer rectangle: a
// window manager keeps a placed window's inside where it was put and draws its frame around it. The frame
// is known only once the window is shown; until then the frame last seen stands in for it.
QRect InsideRect(const DialogPlacement &stored, const QMargins &frame);
// What to store for a window with this frame rectangle.
DialogPlacement PlacementToStore(const QRect &frame);

// A dialog the user can resize: registered controls move or stretch with its right and bottom
// edges, it cannot become smaller than its template size, and its size and position are kept
// per dialog in the profile (section = template id in lower-case hex; "CX", "CY", "LF", "TO").
class TResizableDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    enum AnchorFlags : unsigned {
        MoveRight = 1,
        MoveDown = 2,
        StretchRight = 4, // wins over MoveRight
        StretchDown = 8,  // wins over MoveDown
    };

    TResizableDlg(int templateId, QWidget *parent);
    ~TResizableDlg() override;

    // Registers a control by its number; flags 0 adds nothing. Controls that do not exist are skipped,
    // and so are controls a layout places: a dialog is placed by its layouts or by anchors, never both.
    void AddAnchor(int controlId, unsigned flags);
    static bool PlacedByLayout(const QWidget *control);
    virtual QString GetProfileSection() const;

    static constexpr int kDefaultWidth = 645;
    static constexpr int kDefaultHeight = 350;
    static constexpr int kDefaultLeft = 10;
    static constexpr int kDefaultTop = 10;

protected:
    void SetSaveSize(bool save) { m_saveSize = save; }
    bool SaveSize() const { return m_saveSize; }

    void OnCreate() override;
    void OnInitDialog() override;
    void OnDestroy() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void SavePlacement();
    // Once shown: when the real frame differs from the one assumed, the stored outer rectangle is given
    // again.
    void TakeRealFrame();
    // The window with its frame, on the screen.
    QRect OuterRect() const;

    bool m_saveSize = true;
    QSize m_minTrack;           // template size, known once the window was first created
    QSize m_lastClient;         // size the anchored controls are placed for
    QVector<quint32> m_anchors; // control id in the low 16 bits, flags in the high 16
    DialogPlacement m_restored; // as restored by the last OnInitDialog
    QMargins m_assumedFrame;
    bool m_frameToCheck = false;
};
