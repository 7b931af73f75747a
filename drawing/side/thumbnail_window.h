// The thumbnail: the whole page of the drawing pane's raster with a frame over the part the pane
// shows; dragging the frame scrolls the pane. Follows the pane's view changes.
#pragma once

#include "drawing/side/side_geometry.h"

#include <QPointer>
#include <QWidget>

class TPelDrawWindow;

class TThumbnailDlg : public QWidget {
    Q_OBJECT
public:
    explicit TThumbnailDlg(TPelDrawWindow *pane, QWidget *parent = nullptr);
    ~TThumbnailDlg() override;

    const EdgeRect &ImageRect() const { return m_image; }
    const EdgeRect &FrameRect() const { return m_frame; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape closes the window, as it closes a dialog.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool Raster() const;
    void Measure();
    void PlaceInPaneCorner();
    void KeepOnScreen();

    QPointer<TPelDrawWindow> m_pane;
    EdgeRect m_image;
    EdgeRect m_frame;
    double m_aspect = 1;
    QPoint m_dragPoint;
    bool m_dragging = false;
    bool m_shown = false;
    bool m_placeInCorner = false;
};
