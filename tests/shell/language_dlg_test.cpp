// The language dialogs offer exactly the catalogue's languages, bring back a valid selection, reach every
// language's font, and the language popup entries show in their own fonts and colours without being
// choosable.
#include "shell/draw_view_template.h"
#include "shell/language_dlg.h"
#include "util/widgets/language_menu.h"

#include "data/lookups.h"
#include "platform/app_globals.h"
#include "platform/profile.h"
#include "print/print_layout.h"
#include "shell/list_fonts.h"
#include "shell/options_record.h"
#include "util/widgets/control_id.h"
#include "viewer/service_topic.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidgetAction>

#include "tests/support/test_app.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Drives the dialogs by finding their controls by id, clicking them and calling accept or reject
// directly; only the title test enters an event loop. Results come back through the ints and
// arrays whose addresses the test hands to the constructor, or through a public member of the
// dialog. The fixture swaps the process-wide state around each test: ProgramFolder, the profile
// path in the environment, the data languages, the Options pointer and LanguageFonts. Tests that
// need more than the three languages of SetUp set their own list first.
class LanguageDialogs : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        savedFolder = ProgramFolder;
        ProgramFolder = tmp.path();
        // Points the profile into the temporary folder, so that what a test stores with
        // ProfileWriteString goes away with it.
        qputenv("PELMORA_PROFILE", tmp.filePath("profile.ini").toLocal8Bit());
        // The counts of 3 and the names English, French and Spanish expected below rest on these
        // three numbers.
        SetDataLanguages({0, 1, 2});
        Options = &options;
        // A copy of the whole array, since tests overwrite faces and colours in place. It also
        // serves as the reference for slots that must not change.
        savedFonts = LanguageFonts;
    }
    void TearDown() override {
        ProgramFolder = savedFolder;
        qunsetenv("PELMORA_PROFILE");
        // Leaves a fixed one-language list for whatever test runs next, not the list found in
        // SetUp.
        SetDataLanguages({0});
        // The record is a member of the fixture and dies with it, so the global pointer must not
        // outlast it.
        Options = nullptr;
        LanguageFonts = savedFonts;
    }
    // Counts the controls in a run of consecutive ids, one per language slot, that a user could
    // see and use. A missing control fails the test, but the count goes on.
    static int Visible(QWidget *dlg, int firstId) {
        int n = 0;
        for (int k = 0; k < LanguageSlotCount; ++k) {
            auto *b = FindControl<QAbstractButton>(dlg, firstId + k);
            EXPECT_NE(b, nullptr);
            // isHidden and not isVisible: the dialogs are never shown here, and a child of an
            // unshown window reports isVisible as false even when nothing hid it.
            if (b && !b->isHidden() && b->isEnabled())
                ++n;
        }
        return n;
    }

    QTemporaryDir tmp;
    QString savedFolder;
    OptionsRecord options;
    std::array<LanguageFont, LanguageSlotCount> savedFonts;
};

TEST_F(LanguageDialogs, OnlyTheCataloguesLanguagesAreOffered) {
    int selection = 0;
    int flags[16] = {};
    int count = 0;
    TLanguageDlg language(nullptr, &selection);
    TLanguageFontDlg fonts(nullptr, &selection);
    TSelectLanguagesDlg select(nullptr, flags, &count, 0);
    EXPECT_EQ(Visible(&language, TLanguageDlg::kFirstRadioId), 3);
    EXPECT_EQ(Visible(&fonts, TLanguageFontDlg::kFirstRadioId), 3);
    // Each offered language has a radio button and a font button, in two separate id runs, so both
    // runs have to be cut to the same three.
    EXPECT_EQ(Visible(&fonts, TLanguageFontDlg::kFirstFontButtonId), 3);
    EXPECT_EQ(Visible(&select, TSelectLanguagesDlg::kFirstCheckId), 3);
    const char *names[] = {"English", "French", "Spanish"};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(FindControl<QAbstractButton>(&language, TLanguageDlg::kFirstRadioId + k)->text(), names[k]);
}

// Every language a catalogue can carry is shown by its name, each a different one.
TEST_F(LanguageDialogs, EveryLanguageNumberHasAName) {
    QList<int> languages;
    for (int n = 0; n < LanguageSlotCount; ++n)
        languages << n;
    SetDataLanguages(languages);
    QSet<QString> seen;
    for (int k = 0; k < LanguageSlotCount; ++k) {
        const QString name = CatalogueLanguageName(k);
        // toInt sets this when the text is a plain number, so a fallback such as "7" for language
        // 7 counts as having no name.
        bool number = false;
        name.toInt(&number);
        EXPECT_FALSE(name.isEmpty() || number) << k << ": " << name.toStdString();
        seen.insert(name);
    }
    // The set drops duplicates, so two languages sharing a name would make it smaller than the
    // slot count.
    EXPECT_EQ(seen.size(), LanguageSlotCount);
}

// One numbering of the languages: the name offered for a language number, the code its manuals carry and
// the printed list's captions name the same language (a catalogue numbering its languages 1, 3, 7 once
// offered "Italian" for 3 and printed German headings).
TEST_F(LanguageDialogs, NamesManualCodesAndCaptionsShareOneNumbering) {
    // The position in the table is the language number: row 3 ties German, "GE" and "Teilnummer"
    // together. Inserting or moving a row shifts every language after it.
    const struct {
        const char *name, *code, *partNumber; // caption of the part-number column, where one is given
    } byNumber[] = {{"English", "EN", "Part Number"}, {"French", "FR", "No de pi\u00e8ce"},
                    {"Spanish", "SP", "No de pieza"}, {"German", "GE", "Teilnummer"},
                    {"Italian", "IT", nullptr},       {"Portuguese", "PO", nullptr},
                    {"Swedish", "SW", nullptr},       {"Finnish", "FI", nullptr},
                    {"Norwegian", "NO", nullptr},     {"Danish", "DA", nullptr},
                    {"Dutch", "DU", nullptr},         {"Russian", "RU", nullptr},
                    {"Chinese", "CH", nullptr},       {"Japanese", "JA", nullptr},
                    {"Korean", "KO", nullptr},        {"Greek", "GR", nullptr}};
    QList<int> languages;
    for (int n = 0; n < LanguageSlotCount; ++n)
        languages << n;
    SetDataLanguages(languages);
    for (int n = 0; n < LanguageSlotCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(CatalogueLanguageName(n).toStdString(), byNumber[n].name);
        EXPECT_EQ(ServiceLanguageCode(n).toStdString(), byNumber[n].code);
        // Rows from number 4 on give no caption, and for them only the name and the code are
        // compared.
        if (byNumber[n].partNumber) {
            EXPECT_EQ(LayoutCaption(2100, n), QString::fromUtf8(byNumber[n].partNumber));
        }
    }
}

TEST_F(LanguageDialogs, SelectionComesBackValid) {
    struct Case {
        int start;
        int expected;
    };
    // The data languages are 0, 1 and 2. A start of 2 or 1 is offered and comes back unchanged,
    // while 7 has no button and comes back as 0, even though nothing was clicked.
    for (const Case c : {Case{2, 2}, Case{1, 1}, Case{7, 0}}) {
        int selection = c.start;
        TLanguageDlg dlg(nullptr, &selection);
        dlg.accept();
        EXPECT_EQ(selection, c.expected) << c.start;

        int fontSelection = c.start;
        TLanguageFontDlg fonts(nullptr, &fontSelection);
        fonts.accept();
        EXPECT_EQ(fontSelection, c.expected) << c.start;
    }
    int selection = 0;
    TLanguageDlg dlg(nullptr, &selection);
    // The ids run with the language numbers, so first id plus 2 is language 2, and accept writes
    // that number over the initial 0.
    FindControl<QAbstractButton>(&dlg, TLanguageDlg::kFirstRadioId + 2)->click();
    dlg.accept();
    EXPECT_EQ(selection, 2);
}

// Narrow as they are, the dialogs leave their whole title to the frame, the caller's caption too.
TEST_F(LanguageDialogs, TitlesAreNotCutShort) {
    // Measures with the font Qt uses for title bars of sub-windows, as the dialog's own font may
    // have another width.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    int selection = 0;
    TLanguageFontDlg fonts(nullptr, &selection);
    fonts.adjustSize();
    // The 60 pixels come on top of the text's width, as the title does not have the whole frame to
    // itself.
    EXPECT_GT(fonts.width(), title.horizontalAdvance(fonts.windowTitle()) + 60) << fonts.width();
    TLanguageDlg dlg(nullptr, &selection);
    dlg.Caption = QStringLiteral("Choose the language of the part's long text");
    // The zero timer is queued before exec and fires once exec runs its event loop. Without it
    // exec would wait for a user and the test would never end.
    QTimer::singleShot(0, &dlg, &QDialog::reject);
    dlg.exec();
    EXPECT_GT(dlg.width(), title.horizontalAdvance(dlg.Caption) + 60) << dlg.width();
}

TEST_F(LanguageDialogs, EveryFontButtonReachesItsLanguageAndCancelKeepsTheFont) {
    QList<int> languages;
    for (int n = 0; n < 16; ++n)
        languages << n;
    SetDataLanguages(languages);
    // Stands in for the font chooser: it notes the address of the font it was asked to change,
    // fills in a fixed face and colour and answers as if the user had pressed OK.
    struct Answerer : LanguageFontChooser {
        bool ChooseFont(QWidget *, LogFont &font, int &colour) override {
            asked << &font;
            font.FaceName = "Chosen";
            colour = 0x0000FF;
            return true;
        }
        // Addresses are enough to tell the slots apart, because the dialog passes the elements of
        // the global LanguageFonts array themselves.
        QList<const LogFont *> asked;
    } answerer;
    ScopedService<LanguageFontChooser> installed(&answerer);
    const QList<const LogFont *> &asked = answerer.asked;
    int selection = 4;
    TLanguageFontDlg dlg(nullptr, &selection);
    // Takes in both ends of the array, 15 and 0, and not in ascending order, so a button wired to
    // the next slot in turn would be noticed.
    for (int k : {9, 12, 13, 14, 15, 0}) {
        FindControl<QPushButton>(&dlg, TLanguageFontDlg::kFirstFontButtonId + k)->click();
        ASSERT_EQ(asked.last(), &LanguageFonts[size_t(k)].Font) << k;
        EXPECT_EQ(LanguageFonts[size_t(k)].Font.FaceName, "Chosen");
        EXPECT_EQ(LanguageFonts[size_t(k)].Colour, 0x0000FF);
    }
    // Slot 1 is never clicked, so it has to match the copy made in SetUp.
    EXPECT_EQ(LanguageFonts[1].Font.FaceName, savedFonts[1].Font.FaceName);
    FindControl<QAbstractButton>(&dlg, TLanguageFontDlg::kFirstRadioId + 2)->click();
    // Cancel drops the radio choice, so selection keeps its 4. The fonts were written to
    // LanguageFonts when their buttons were clicked, and Cancel does not take them back.
    dlg.reject();
    EXPECT_EQ(selection, 4);
    EXPECT_EQ(LanguageFonts[9].Font.FaceName, "Chosen");
}

TEST_F(LanguageDialogs, SelectLanguagesModes) {
    options.UL = 1;
    int flags[16] = {1, 0, 1};
    // Starts at a value other than 0, so that the 0 expected next shows that the constructor
    // itself resets the count.
    int count = 9;
    {
        TSelectLanguagesDlg dlg(nullptr, flags, &count, 0);
        EXPECT_EQ(count, 0);
        // With 0 as the last argument the incoming flags are not shown: they are {1, 0, 1}, yet
        // box 1 alone is checked.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(FindControl<QAbstractButton>(&dlg, TSelectLanguagesDlg::kFirstCheckId + k)->isChecked(),
                      k == 1);
        // Cancel leaves the flags as they came in, but the count stays at the 0 set on
        // construction.
        dlg.reject();
        EXPECT_EQ(flags[0], 1);
        EXPECT_EQ(count, 0);
    }
    // With 1 as the last argument the flags do decide the checks, apart from box 1, which is
    // disabled and stays clear.
    TSelectLanguagesDlg dlg(nullptr, flags, &count, 1);
    auto *current = FindControl<QAbstractButton>(&dlg, TSelectLanguagesDlg::kFirstCheckId + 1);
    EXPECT_FALSE(current->isEnabled());
    // click does nothing on a disabled button, so the box cannot be switched on this way either.
    current->click();
    EXPECT_FALSE(current->isChecked());
    EXPECT_TRUE(FindControl<QAbstractButton>(&dlg, TSelectLanguagesDlg::kFirstCheckId + 0)->isChecked());
    // Box 2 came in checked from flags[2] = 1 and this click clears it. Only box 0 is left, so
    // accept writes {1, 0, 0} and a count of 1.
    FindControl<QAbstractButton>(&dlg, TSelectLanguagesDlg::kFirstCheckId + 2)->click();
    dlg.accept();
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(count, 1);
}

TEST_F(LanguageDialogs, InterfaceLanguagesComeFromTheLangFolder) {
    ASSERT_TRUE(QDir(tmp.path()).mkdir("lang"));
    // The entry text is the file name up to its first dot, so "de.Swiss.mdb" is offered as "de".
    // The extension counts in either case, and "notes.txt" is passed over.
    for (const char *name : {"French.MDB", "de.Swiss.mdb", "notes.txt"}) {
        QFile f(tmp.filePath(QStringLiteral("lang/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char *stored;
        const char *selected; // nullptr: none
    };
    // The stored name is matched to the file without regard to case: "FRENCH.MDB" selects French
    // although the file is "French.MDB". A name with no file selects nothing, and Chosen stays
    // empty.
    for (const Case c :
         {Case{"de.Swiss.MDB", "de"}, Case{"FRENCH.MDB", "French"}, Case{"Klingon.MDB", nullptr}}) {
        // Has to be stored before the dialog is built, so that the stored language is there to be
        // preselected.
        ProfileWriteString("Location", "UI_Lang", c.stored);
        TUiLanguageDlg dlg(nullptr);
        auto *list = FindControl<QListWidget>(&dlg, TUiLanguageDlg::kListId);
        ASSERT_NE(list, nullptr);
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        // English has no file in the folder and still comes first; the two language files make up
        // the rest.
        ASSERT_EQ(entries.size(), 3);
        EXPECT_EQ(entries.first(), "English");
        EXPECT_TRUE(entries.contains("French"));
        EXPECT_TRUE(entries.contains("de"));
        dlg.accept();
        EXPECT_EQ(dlg.Chosen, c.selected ? QString(c.selected) : QString()) << c.stored;
    }
}

TEST_F(LanguageDialogs, PopupEntriesShowInTheirLanguagesFontsAndCannotBeChosen) {
    for (int k = 0; k < 4; ++k) {
        LanguageFonts[size_t(k)].Font.FaceName = QStringLiteral("Face%1").arg(k);
        // Gives 0x10, 0x20, 0x30 and 0x40, a different colour for each language, so an entry that
        // took another one's looks would fail.
        LanguageFonts[size_t(k)].Colour = 0x10 * (k + 1);
    }
    QMenu menu;
    menu.addAction("Part 123");
    menu.addAction("Add to list");
    {
        ShellViewerHost looks; // the looks the user chose, as the viewer's hotspot menu takes them
        LanguageMenu entries(looks);
        entries.Attach(&menu);
        // Out of numeric order on purpose: entries must follow the order of AddItem, so the first
        // one shows language 2 and not 0.
        const int order[] = {2, 0, 3, 1};
        for (int k : order)
            entries.AddItem(k, QStringLiteral("text %1").arg(k));
        entries.SetDrawCount(4);
        entries.ClearItems();
        const QList<QAction *> actions = menu.actions();
        // Two plain actions and four entries. The entries stand between the two, which puts entry
        // i at position i + 1, and they are still there after ClearItems.
        ASSERT_EQ(actions.size(), 6);
        EXPECT_EQ(actions[0]->text(), "Part 123");
        EXPECT_EQ(actions[5]->text(), "Add to list");
        for (int i = 0; i < 4; ++i) {
            auto *action = qobject_cast<QWidgetAction *>(actions[i + 1]);
            ASSERT_NE(action, nullptr);
            // The disabled action is what keeps the entry from being chosen, while its label still
            // carries the language's own font and colour.
            EXPECT_FALSE(action->isEnabled());
            auto *label = qobject_cast<QLabel *>(action->defaultWidget());
            ASSERT_NE(label, nullptr);
            const int k = order[i];
            EXPECT_EQ(label->text(), QStringLiteral("text %1").arg(k));
            // Compares with the converted font and not with "Face2" itself, so the check holds
            // whatever family the conversion yields.
            EXPECT_EQ(label->font().family(), CreateFontIndirect(LanguageFonts[size_t(k)].Font).family());
            EXPECT_EQ(label->palette().color(QPalette::WindowText),
                      ColorFromColorRef(LanguageFonts[size_t(k)].Colour));
        }
    }
    EXPECT_EQ(menu.actions().size(), 2); // the entries go with their owner
}

} // namespace
