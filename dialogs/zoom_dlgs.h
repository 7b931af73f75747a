// The zoom drop-down of the PDF page view (popup 101) with its fixed steps, and Zoom To Other
// Percentage (1374) behind its "Other" entry.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QDialog>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;

// What the popup zooms: the viewer's PDF page view.
class ZoomTarget {
public:
    virtual ~ZoomTarget() = default;
    virtual int ZoomPercent() const = 0;
    virtual void ZoomTo(int percent) = 0;
};

constexpr int kZoomSteps[] = {9, 13, 25, 50, 100, 125, 150, 200, 400, 800, 1600};
constexpr int kZoomMin = 9, kZoomMax = 1600;

struct ZoomEntry {
    QString text;
    int value = 0; // a percentage; 1 "Other"; -1 closes without a change
};

// The popup's entries for the current zoom: the steps with the current zoom placed among them when it
// is none of them, "Other" and "Cancel"; `selected` receives the current zoom's entry.
std::vector<ZoomEntry> ZoomListEntries(int current, int *selected);

// Where the popup opens: at the button's top-left, 200 pixels higher when the button's bottom plus
// 200 is beyond the usable screen height.
QPoint ZoomPopupPosition(const QRect &button, int screenHeight);

class TZoomPercentDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1374;
    static constexpr int kPercentId = 1001;

    TZoomPercentDlg(QWidget *parent, int current);

    // After OK: the whole number typed.
    int percent = 0;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QLineEdit *m_edit;
};

class ZoomListPopup : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 101;
    static constexpr int kListId = 1000;

    // button: the drop-down button's rectangle in screen pixels; target: the view to zoom.
    ZoomListPopup(const QRect &button, ZoomTarget *target);

    QListWidget *List() const { return m_list; }
    // The percentage dialog behind "Other"; default: TZoomPercentDlg. False when it was cancelled.
    std::function<bool(QWidget *parent, int current, int *percent)> askPercent;

    int Run();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnChoice(int row);

    ZoomTarget *m_target;
    QListWidget *m_list;
    std::vector<ZoomEntry> m_entries;
    int m_current = 100;
};
