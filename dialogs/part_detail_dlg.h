// The part detail screen (805): a modeless window beside the viewer with everything the catalogue
// says about one part, reloaded whenever the viewer's selection changes.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TUserFieldTable;

// The fields of the viewer's part row the screen shows.
struct PartDetailRow {
    QString item, position; // of the structure line
    QString factNo, manufName, manufAlias, partNo, qty, text, interno;
    QString type, mtype;   // part type digit "1".."4", manufacturer part-type letter "A".."D"
    QString setPartNo;     // the set the line belongs to; empty when none
    QString setFactNo;     // the set's manufacturer; empty: the row's
    QString assembly;      // FACTNO, tab, ASSY_NO of the line's assembly, which owns its local remarks
    QString globalRemarks; // one character per remark code
    QString localRemarks;  // one code, or a comma-separated list
    bool addAllowed = false, notInAssy = false, notPurchasable = false, hasText = false,
         interfaceLine = false, isAssembly = false, noPart = false, hasUserFields = false, isSet = false,
         hasRecommended = false;
};

// The manufacturer's own user-field table of the part shown (null when none).
extern TUserFieldTable *ManufSpecTable;

// What the screen tells the window that owns it (the drawing view).
class PartDetailOwner {
public:
    virtual ~PartDetailOwner() = default;
    // The screen became visible, by whatever road.
    virtual void DetailScreenShown() = 0;
    // The user closed it: Close, Escape or the close box.
    virtual void DetailScreenClosed() = 0;
};

class TPartDetailDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 805;
    static constexpr int kRefId = 2008, kQtyId = 1201, kManufId = 1261, kPartNoId = 1200, kDescrId = 1102,
                         kTypeId = 2202, kRemarksId = 2100, kInternalId = 2020, kInternalLabelId = 2201,
                         kAssemblyId = 1105, kNotPurchasableId = 2110, kNotInAssyId = 2111, kGotoId = 2016,
                         kCloseId = 2014, kMoreId = 2112, kFmoreId = 2113, kTextId = 1107, kXrefId = 184,
                         kAddId = 2023, kInterfaceId = 185, kSetMembersId = 1083, kRecommendedId = 1559;

    explicit TPartDetailDlg(QWidget *owner);
    ~TPartDetailDlg() override;

    // UM_NAVIGATE to the screen. wParam 0/1 copy the viewer's selected row, 8 a set member (text: its
    // item-set code), 18 a cross-referenced and 28 a recommended part (text: the part key). lParam 0
    // shows the screen empty, 1 loads without the go-to button, 2 with it, 5 loads and goes to the part.
    void OnReload(int wParam, int lParam, const QString &text = {});

    // A text an outside program sent for this screen (a display request); shown read-only under the
    // remarks until the next one.
    void SetInterfaceData(const QString &text);

    bool Loaded() const { return m_loaded; }
    const QString &PartKey() const { return m_partKey; }
    const PartDetailRow &Row() const { return m_row; }

    void OnGoto();
    void OnAdd();
    void OnText();
    void OnXref();
    void OnSetMembers();
    void OnRecommended();
    void OnInterface();
    void OnMore(int table);

    void reject() override;

protected:
    void OnInitDialog() override;
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    bool BuildFromPart(const QString &key);
    void PrepareManufacturerTable();
    QString RemarksText() const;
    QString TypeText() const;
    QString InterfaceRecord() const;
    PartDetailOwner *Owner() const;
    void CloseByUser();

    PartDetailRow m_row;
    QString m_partKey;
    bool m_loaded = false;
    QString m_preparedManufacturer;
    QString m_manufCatalogue; // the catalogue m_manufTable was made on
    std::unique_ptr<TUserFieldTable> m_manufTable;

    QLineEdit *m_ref, *m_qty, *m_partNo, *m_descr, *m_type, *m_internal;
    QLabel *m_manuf, *m_internalLabel;
    QPlainTextEdit *m_remarks;
    QPlainTextEdit *m_interfaceData;
    QCheckBox *m_assembly, *m_notPurchasable, *m_notInAssy;
    QPushButton *m_goto, *m_close, *m_more, *m_fmore, *m_text, *m_xref, *m_add, *m_interface, *m_setMembers,
        *m_recommended;
};

// The screen of the viewer, created once with its owner; null while none exists.
TPartDetailDlg *PartDetailScreen();
// Creates the screen (hidden) for the drawing view; the view destroys it with itself.
TPartDetailDlg *CreatePartDetailScreen(QWidget *drawingView);
// What the viewer does after showing an item (wParam 1, lParam 1) and when the user asks for the part
// data (lParam 2 or 5: the screen is shown first).
void ShowPartDetail(int wParam, int lParam, const QString &text = {});
