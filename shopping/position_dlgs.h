// Dialog 962 "Shopping List for" (the quantity to order and the position of a part being added) and
// dialog 1355 "Select Position".
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TShoppingListItemDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 962;
    static constexpr int kPartId = 2100;
    static constexpr int kCurrentId = 2101;
    static constexpr int kQuantityId = 2008;
    static constexpr int kPositionLabelId = 1114;
    static constexpr int kPositionId = 1115;
    static constexpr int kSkipId = 2004;

    // position: the caller's code, read and written. Run result IDOK, IDCANCEL or kSkipId.
    TShoppingListItemDlg(QWidget *parent, bool skipAllowed, const QString &key, double currentQty,
                         QString *position);

    double Quantity = 1; // set by the caller before the run, read afterwards
    bool AskPosition;    // from the option EWP

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QString m_key;
    double m_current;
    QString *m_position;
    bool m_positionAsked = false;
    QLabel *m_part, *m_currentText, *m_positionLabel;
    QLineEdit *m_quantity;
    QComboBox *m_positions;
    QPushButton *m_skip;
};

class TSelectPositionDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1355;
    static constexpr int kPositionId = 1115;
    TSelectPositionDlg(QWidget *parent, QString *position);
    void accept() override;

private:
    QString *m_position;
    QComboBox *m_positions;
};

// A quantity as typed: digits with at most one decimal point or comma (read as the point), optional
// blanks around; no sign, exponent, "inf" or "nan". nullopt for anything else.
std::optional<double> ParseQuantity(const QString &text);
