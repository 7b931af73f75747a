// Shopping List/New, Load (with append) and the rule every list command starts with.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TShopListTable;
class WriteTransaction;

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
// has the part, else a new line is appended. Inside a ShopListTransaction of the caller's (lines are
// written only inside one); false when a write failed (the list's LastWriteFailure says why).
bool AddPartToList(const QString &factNo, const QString &partNo, double qty);

// A transaction on the open list's file: what is read inside it is what is stored now, and everything
// written inside it lands together or not at all (a process killed half way leaves the list as it was).
// Another program's lock on the list is waited for a bounded time; then Began() is false.
class ShopListTransaction {
public:
    ShopListTransaction();
    ~ShopListTransaction(); // rolls back unless committed
    ShopListTransaction(const ShopListTransaction &) = delete;
    ShopListTransaction &operator=(const ShopListTransaction &) = delete;
    bool Began() const;
    // True when everything written inside is stored; false when it is not (rolled back), also when the
    // transaction never began.
    bool Commit();
    // Why it did not begin or commit, in words; empty when it did.
    QString Why() const;

private:
    std::unique_ptr<WriteTransaction> m_transaction;
};

// The way a change reaches the open list: `change` runs on it inside a ShopListTransaction and answers false
// when one of its writes failed. When the list is held by another program past the wait, or a write or the
// commit fails, nothing of the change is stored and the user is told, naming the list, `what` was not stored
// ("The part ABCD 1234") and why, and may try again (`change` then runs again, on what is stored then).
// True when the change is stored.
bool ChangeShoppingList(const QString &what, const std::function<bool(TShopListTable &list)> &change);
