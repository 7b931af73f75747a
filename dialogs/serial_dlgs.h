// The serial-number search dialog (481) and the serial-number range dialog (1352).
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QString>

// Declares two dialogs that a caller constructs, fills through public members, runs and reads
// again after OK; their controls are created in the constructors and stay private.
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class TSerialSearchDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 481;
    static constexpr int kSerialId = 1405;
    static constexpr int kRoadId = 1404;
    static constexpr int kRoadLabelId = 1406;
    // Indexed by mode, so the order must follow the meaning of mode: 1003 at index 1 is the
    // whole-field button.
    static constexpr int kModeIds[4] = {1395, 1003, 1400, 1139};

    explicit TSerialSearchDlg(QWidget *parent);

    int mode = 0; // 0 start of field, 1 whole field, 2 any part of field, 3 end of field
    QString serial, roadNumber;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QLineEdit *m_serial, *m_road;
    QLabel *m_roadLabel;
    QRadioButton *m_modes[4];
};

class TSerialRangeDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1352;
    static constexpr int kSerialId = 1122;
    static constexpr int kToSerialId = 1124;
    static constexpr int kModelId = 1121;
    static constexpr int kRangeId = 1123;
    static constexpr int kSerialLabelId = 34003;
    static constexpr int kToLabelId = 1125;
    static constexpr int kClearId = 1126;

    explicit TSerialRangeDlg(QWidget *parent);

    // Set before the run, read after OK.
    QString serial, toSerial, model;
    // Any value but 0 ticks the range box before the run; after OK it is exactly 0 or 1, and
    // toSerial matters with 1.
    int range = 0;

    void accept() override;
    void Clear();

protected:
    void OnInitDialog() override;

private:
    void ShowRange();

    QLineEdit *m_serial, *m_to, *m_model;
    QCheckBox *m_range;
    QLabel *m_serialLabel, *m_toLabel;
};
