// The header dialog: saved "RH" defaults for new lists (DATE and TIME exempt), the 15-field cap,
// the currency flag that never clears, and clearing the defaults.
#include "tests/shopping/shop_fixture.h"
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "shopping/header_dlg.h"
#include "shopping/header_fields.h"
#include "util/widgets/control_id.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>

namespace {

class HeaderDialog : public ShopListTest {
protected:
    void TearDown() override {
        // The field array is a global, so it is freed after each test; otherwise the next one
        // would begin with these fields.
        FreeHeaderFields();
        ShopListTest::TearDown();
    }
    void Load(const QByteArray &text) {
        // The global is filled straight from the text, without a REQFORM.TXT in the list folder.
        HeaderFields = std::make_unique<THeaderFieldArray>(ParseHeaderFields(text));
    }
    static QLineEdit *EditOf(QWidget *dlg, int i) {
        // The edits are numbered in field order from kFirstEditId. A field without an edit gives
        // null, which the test of the cap relies on.
        return FindControl<QLineEdit>(dlg, TShoppingListHeaderDlg::kFirstEditId + i);
    }
};

TEST_F(HeaderDialog, NewListTakesSavedDefaultsExceptDateAndTime) {
    MakeList(QStringLiteral("L7"));
    // The text before the bar is the label and names the default under "RH"; the text after it is
    // the key. The three fields cover a key filled with the list's name, a date key and a fixed
    // text.
    Load("FIELD 0 0 0 20 1 \"Order|REQNO\" FIELD 0 0 0 20 0 \"When|date\" FIELD 0 0 0 20 0 \"Who|nobody\"");
    ProfileWriteString(QStringLiteral("RH"), QStringLiteral("Order"), QStringLiteral("saved-7"));
    ProfileWriteString(QStringLiteral("RH"), QStringLiteral("When"), QStringLiteral("1999/01/01"));
    // The 1 opens the dialog for a new list. The values are set while it is constructed, before
    // anything is typed or accepted.
    TShoppingListHeaderDlg dlg(nullptr, 1);
    const THeaderFieldArray &h = *HeaderFields;
    EXPECT_EQ(h[0]->Value, QStringLiteral("saved-7")); // not the list's name
    // The saved 1999/01/01 is passed over in favour of today, even though the key is written in
    // lower case. "Who" has no saved default and falls back to its fixed text.
    EXPECT_EQ(h[1]->Value, QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_EQ(h[2]->Value, QStringLiteral("nobody"));
    EXPECT_EQ(EditOf(&dlg, 0)->text(), QStringLiteral("saved-7"));
    dlg.reject(); // the presets stand after Cancel
    EXPECT_EQ(h[0]->Value, QStringLiteral("saved-7"));
}

TEST_F(HeaderDialog, TwentyFieldsShowFifteen) {
    QByteArray text;
    for (int i = 0; i < 20; ++i)
        text += "FIELD 0 0 0 10 0 \"F" + QByteArray::number(i) + "|v\"\n";
    Load(text);
    ASSERT_EQ(HeaderFields->size(), 20u);
    TShoppingListHeaderDlg dlg(nullptr, 0);
    // The edits have indexes 0 to 14, so 15 is the first without one. The array itself keeps its
    // 20 fields.
    EXPECT_NE(EditOf(&dlg, 14), nullptr);
    EXPECT_EQ(EditOf(&dlg, 15), nullptr);
}

TEST_F(HeaderDialog, CurrencyFlagSetOnceAndDefaultsSavedOrCleared) {
    Load("FIELD 0 0 0 20 0 \"currency|USD\" FIELD 0 0 0 5 0 \"Acct|x\"");
    EXPECT_EQ((*HeaderFields)[0]->Value, QString()); // until a value is set
    (*HeaderFields)[0]->SetAutomaticValue(QString());
    {
        TShoppingListHeaderDlg dlg(nullptr, 0);
        EXPECT_EQ(EditOf(&dlg, 0)->text(), QStringLiteral("USD"));
        // A text that is not exactly "USD" still ends with the US flag set. The second round
        // enters CAD and finds the flag unchanged, although the value itself is replaced.
        EditOf(&dlg, 0)->setText(QStringLiteral("us dollars"));
        EditOf(&dlg, 1)->setText(QStringLiteral("12345"));
        FindControl<QCheckBox>(&dlg, TShoppingListHeaderDlg::kSaveDefaultsId)->setChecked(true);
        dlg.accept();
    }
    EXPECT_EQ((*HeaderFields)[0]->CurrencyIsUs, 1);
    EXPECT_EQ(ProfileGetString(QStringLiteral("RH"), QStringLiteral("Acct")), QStringLiteral("12345"));
    {
        TShoppingListHeaderDlg dlg(nullptr, 0);
        EditOf(&dlg, 0)->setText(QStringLiteral("CAD"));
        FindControl<QCheckBox>(&dlg, TShoppingListHeaderDlg::kClearDefaultsId)->setChecked(true);
        dlg.accept();
    }
    EXPECT_EQ((*HeaderFields)[0]->Value, QStringLiteral("CAD"));
    EXPECT_EQ((*HeaderFields)[0]->CurrencyIsUs, 1);
    // The fallback "none" tells a removed key from one that is stored with an empty value.
    EXPECT_EQ(ProfileGetString(QStringLiteral("RH"), QStringLiteral("Acct"), QStringLiteral("none")),
              QStringLiteral("none"));
}

} // namespace
