// The dialogs of the vector drawing commands: Vector Display Options (black background, arc
// accuracy) and Layers (turn the drawing's layers on and off).
#pragma once

#include "util/widgets/resizable_dlg.h"
#include "util/widgets/scaled_font_dlg.h"

#include <QListWidget>

class QCheckBox;
class QLineEdit;
class VectorLibrary;

class TVectorOptionsDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 839;
    static constexpr int kBlackId = 2100;
    static constexpr int kAccuracyId = 1145;

    // `accuracy`: the stored arc accuracy the edit shows.
    TVectorOptionsDlg(QWidget *parent, bool blackBackground, int accuracy);

    // After Ok: the check box and the accuracy (0 or nothing typed becomes 1).
    bool blackBackground;
    int accuracy;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QCheckBox *m_black;
    QLineEdit *m_accuracy;
};

// The list of layers: one line a layer, a blank, "X" when the layer is on, a tab and its name.
class TLayerListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TLayerListBox(QWidget *parent = nullptr);
    virtual void FillLayers(VectorLibrary *library);
    // Flips the on mark of the selected line.
    void ToggleSelected();
    // Whether line `row` is marked on.
    bool LineOn(int row) const;
};

class TLayersDlg : public TResizableDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 819;
    static constexpr int kListId = 1501;
    static constexpr int kTopId = 2012;
    static constexpr int kBottomId = 2013;
    static constexpr int kPageUpId = 2011;
    static constexpr int kPageDownId = 2010;
    static constexpr int kToggleId = 1046;

    TLayersDlg(QWidget *parent, VectorLibrary *library);

    TLayerListBox *List() const { return m_list; }
    // Ok writes every line's mark back to its layer, in list order.
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void SendKey(int key);

    VectorLibrary *m_library;
    TLayerListBox *m_list;
};
