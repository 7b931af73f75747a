// Shopping List/New, Load (with append) and the rule every list command starts with.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TShopListTable;

// Dialog 1382 "New list": the name in edit 1286.
class TNewListDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1382;
    static constexpr int kNameId = 1286;
    explicit TNewListDlg(QWidget *parent);
    QString Name() const;

private:
    QLineEdit *m_name;
};

// Dialog 845 "Shopping Lists Files": the lists of the folder in combo 2100, "Append to current list"
// (2110) when appending is allowed.
class TShoppingListFilesDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 845;
    static constexpr int kNameId = 2100;
    static constexpr int kAppendId = 2110;
    TShoppingListFilesDlg(QWidget *parent, const QString &listFolder, bool appendAllowed);
    // The combo text cut to 63 characters.
    QString Name() const;
    bool Append() const;

private:
    QComboBox *m_names;
    QCheckBox *m_append;
};

// Shopping List/New; true when a list was created (TabShopList then set).
bool ShoppingListNew(QWidget *parent);
// Shopping List/Load, with its append mode.
void ShoppingListLoad(QWidget *parent);
// New when no list is open; false after text 45142 when there is still none.
bool RequireOpenList(QWidget *parent);
// Closes and deletes the open list.
void CloseShoppingList();
// Makes the database of a new list of that name in the folder, replacing an old one; without the list's
// index while the option VR asks so (every route that makes a list comes here). 1 on success.
int CreateShoppingList(const QString &name, const QString &folder);
// Opens the list of that name in the folder as the open list (after closing the open one); false
// when it cannot be opened (the open reported why).
bool OpenShoppingList(const QString &name, const QString &folder);
// Adds the lines of list `name` of the folder to the open list; false when it cannot be opened.
bool AppendShoppingList(const QString &name, const QString &folder);
// Adds one part to the open list: quantity, suggested quantity and pick count grow on a line that
// has the part, else a new line is appended. Without a transaction of its own.
void AddPartToList(const QString &factNo, const QString &partNo, double qty);

// A transaction on the open list's database: everything written inside it lands together or not at
// all (a process killed half way leaves the list as it was).
class ShopListTransaction {
public:
    ShopListTransaction();
    ~ShopListTransaction(); // rolls back unless committed
    bool Commit();

private:
    bool m_open = false;
};
