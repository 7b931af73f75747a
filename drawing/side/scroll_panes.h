// The scroll side panes (option "USB"): a vertical and a horizontal bar beside the drawing pane
// that show and move its view of a raster or vector drawing; for other kinds they stay disabled.
#pragma once

#include <QPointer>
#include <QWidget>

class QScrollBar;
class TPelDrawWindow;

class TScrollSidePane : public QWidget {
    Q_OBJECT
public:
    TScrollSidePane(TPelDrawWindow *pane, Qt::Orientation orientation, QWidget *parent = nullptr);

    // Sets the bar from the drawing pane; nothing while the thumb is dragged.
    void UpdateScrollBar();
    QScrollBar *Bar() const { return m_bar; }
    bool ThumbTracking() const { return m_tracking; }
    // The bar's thickness; the pane gives any size beyond it back to the drawing pane.
    int ScrollBarWidth() const;

protected:
    // With a drawing loaded, the enclosing splitter's drawing cell takes the size beyond the bar.
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnAction(int action);
    void OnReleased();

    QPointer<TPelDrawWindow> m_pane;
    QScrollBar *m_bar;
    bool m_vertical;
    bool m_tracking = false;
    bool m_givingBack = false;
};
