// The Search dialog (804): a part, assembly or top level by manufacturer and number, description,
// internal code or number alone, in the open catalogue or in every catalogue below the databases
// root; with the serial-number, user-field and criteria searches behind its buttons. Callers fill a
// SearchRequest and call TRunSearchDlg.
#pragma once

#include "platform/messages.h"
#include "util/widgets/scaled_font_dlg.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TCatalogueTable;
class TPicEdit;

struct SearchRequest {
    QString manufacturer; // at most 4 characters
    QString number;       // at most 90 characters
    int target = 0;       // 0 parts, 1 assemblies, 2 top levels
    int order = 0;        // 0 manufacturer and number, 1 description, 2 internal code, 3 number alone
    int fromCurrentAssembly = 0;
};

// The found row's position: a key text (SQL catalogue) or a bookmark (file catalogue).
struct SearchPosition {
    QString key;
    QVariant bookmark;
    qint32 row = 0;
};

// 1 when an item was chosen: key = manufacturer, tab, number; revision (when given) = the revision
// chosen for it. position and restriction may be null.
int TRunSearchDlg(QWidget *parent, QString *key, QString *revision, SearchRequest *request,
                  SearchPosition *position, const QString *restriction);

class TSearchDlg : public TScaledFontDlg, public MessageTarget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 804;
    static constexpr int kTargetIds[3] = {1383, 1384, 1160};
    static constexpr int kOrderIds[4] = {2018, 2019, 2020, 2021};
    static constexpr int kManufComboId = 1284;
    static constexpr int kManufLabelId = 2100;
    static constexpr int kManufListId = 2022;
    static constexpr int kNumberLabelId = 2101;
    static constexpr int kNumberId = 1200;
    static constexpr int kDescLabelId = 1242;
    static constexpr int kDescId = 1201;
    static constexpr int kCurrentAssemblyId = 1288;
    static constexpr int kAllCataloguesId = 1584;
    static constexpr int kListId = 1151;
    static constexpr int kUserFieldsId = 1129;
    static constexpr int kSerialId = 1130;
    static constexpr int kAdvancedId = 1131;

    TSearchDlg(QWidget *parent, SearchPosition *position, const QString *restriction);

    // Exchanged with the request.
    QString manufacturer, number;
    int target = 0, order = 0;
    bool currentAssemblyChecked = false;

    // 0 none, 1 one (its manufacturer and number are in the fields), 2 several.
    int Seek(int listFlag);
    void List();
    void SerialSearch();
    void UserFieldSearch();
    // The parts criteria dialog over this dialog's restriction.
    void AdvancedSearch();
    // The search in all catalogues: 0 the dialog ended, 1 go on with the ordinary search, 2 stay open.
    int SearchAllCatalogues();
    bool ChosenFromList() const { return m_chosen; }
    QStringList folders; // catalogue folders found by the last search in all catalogues

    // The fields as the user set them (the number normalised and trimmed).
    void ReadFields();
    // Shows a manufacturer and number (the combo box selects the code).
    void ShowItem(const QString &factNo, const QString &number);
    void SetOrder(int order);
    void SetTarget(int target);
    void SetDescContains(const QString &text);
    void SetAllCatalogues(bool on);
    bool AllCatalogues() const;
    QString SelectedManufacturer() const;
    QString NumberText() const;

    void accept() override;
    void reject() override;

protected:
    void OnInitDialog() override;
    // UM_NAVIGATE with an item key in the text: take it and end with OK.
    qintptr OnAppMessage(const AppMessageEvent &event) override;

private:
    void OrderChanged();
    void SetPictureFor(const QString &code);
    void SetLimitAndCase();
    void OnManufList();
    void SelectManufacturer(const QString &code);
    void ClearApplicability();
    // The table object of the target and its restriction as the seek sets it.
    TCatalogueTable *TargetTable(int target) const;
    void SetRestriction(TCatalogueTable *table);
    // The item the search is restricted to: the viewer's item when "Search from Current Assembly" is ticked.
    QString RestrictionKey() const;
    int SetClimb(const QString &factNo, const QString &number);
    int AssemblyFallback(const QString &factNo, const QString &number);
    QString NormalisedNumber();
    void PostOk();

    SearchPosition *m_position;
    QString m_restriction;
    bool m_hasRestriction;
    bool m_chosen = false;
    QString m_descContains;

    QRadioButton *m_targets[3] = {};
    QRadioButton *m_orders[4] = {};
    QComboBox *m_manuf = nullptr;
    QLabel *m_manufLabel = nullptr;
    QPushButton *m_manufList = nullptr;
    QLabel *m_numberLabel = nullptr;
    TPicEdit *m_number = nullptr;
    QLineEdit *m_desc = nullptr;
    QCheckBox *m_currentAssembly = nullptr;
    QCheckBox *m_allCatalogues = nullptr;
    QPushButton *m_userFields = nullptr;
    QPushButton *m_serial = nullptr;
    QPushButton *m_advanced = nullptr;
};

// Appends to `out` every folder strictly below `folder`, at any depth, that holds "PELMORA.MDB" and
// is not `dataFolder`; symbolic links are followed once each, never in a loop.
void FindCatalogueFolders(const QString &folder, const QString &dataFolder, QStringList &out);

// The user-field search values: as many as the user-fields table has fields. Set by the user-field
// search, read by the user-field browse; mode -1 no search.
struct UserFieldSearchState {
    int mode = -1; // 0 start of field, 1 whole field, 2 any part of field
    QStringList values;
    bool allFields = false;
    // True when the current row of the table matches (any field with a value).
    bool Matches(class TDbTable *table) const;
    bool Active() const { return mode >= 0; }
};
UserFieldSearchState &UserFieldSearchValues();
