// The home window's folders and the program's own databases, as the user reaches them: an annotations
// folder whose "ANNOT.MDB" cannot be read now, or cannot be had at all, is kept, not replaced, and no note
// goes into the catalogue's own table meanwhile; a list made while View Parts in
// Shopping List is on has no index, whichever route made it; the databases tree chosen from the home
// window never leaves a viewer over another or a closed catalogue; dialogs run by any entry point take
// the dialog-font percentage; the languages' names match the texts and headings of the language chosen;
// the manufacturer the catalogue's open makes current is the one the list commands propose.
#include "tests/support/journey.h"
#include "tests/support/modal_driver.h"
#include "tests/support/read_only_folder.h"

#include "data/lookups.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/annotation_text_dlg.h"
#include "dialogs/search_dlg.h"
#include "platform/paths.h"
#include "print/print_layout.h"
#include "shell/directories_dlg.h"
#include "shell/language_dlg.h"
#include "shell/main_frame.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "shell/part_types_dlg.h"
#include "shopping/list_commands.h"
#include "util/viewer_link.h"
#include "util/widgets/control_id.h"
#include "util/widgets/input_box_dlg.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/service_topic.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <memory>

namespace {

using journey::Answer;
using journey::Key;
using journey::Program;
using support::Backend;

// Every armed answer must have found its dialog by the end of a test.
class Answers {
public:
    ~Answers() {
        const int unused = support::DisarmModals();
        if (unused)
            ADD_FAILURE() << unused << " armed answer(s) found no dialog";
    }
};

QString AssemblyWithDrawing() {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(*) = 1 ORDER BY FACTNO, "
        "ASSY_NO")));
}

QString Joined(const QStringList &texts) {
    return texts.join(QStringLiteral(" | "));
}

// ---- an annotations folder whose ANNOT.MDB cannot be read now ----

// Locked: another program is writing it; Foreign: another program's file of that name; ReadOnlyFolder: a
// folder that takes no new file, without one.
enum class AnnotFile { Locked, Foreign, ReadOnlyFolder };
struct AnnotCase {
    AnnotFile file;
    Backend backend;
};

class UnreadableAnnotations : public testing::TestWithParam<AnnotCase> {};

// File > Directories, annotations kept apart in `folder`, OK.
Answer AnnotationsIn(const QString &folder) {
    return [folder](QWidget *w) {
        auto *dlg = qobject_cast<TDirectoriesDlg *>(w);
        ASSERT_NE(dlg, nullptr) << "not the Directories dialog: " << w->metaObject()->className();
        auto *follow = FindControl<QCheckBox>(dlg, 420);
        auto *annot = FindControl<QLineEdit>(dlg, 2102);
        ASSERT_TRUE(follow && annot);
        follow->setChecked(false);
        annot->setText(folder);
        dlg->accept();
    };
}

// The note's text, then OK.
Answer WriteNote(const QString &text) {
    return [text](QWidget *w) {
        auto *dlg = qobject_cast<TAnnotationTextDlg *>(w);
        ASSERT_NE(dlg, nullptr) << "not the annotation dialog: " << w->metaObject()->className();
        FindControl<QPlainTextEdit>(dlg, TAnnotationTextDlg::kEditId)->setPlainText(text);
        dlg->accept();
    };
}

// The notes the catalogue's own table holds.
int CatalogueNotes() {
    const CatalogueRows r = Program::Query(QStringLiteral("SELECT COUNT(*) FROM %SANNOT"));
    return r.ok && !r.rows.empty() ? r.rows.front().value(0).toInt() : -1;
}

TEST_P(UnreadableAnnotations, AreKeptAndNamed) {
    SUPPORT_REQUIRE_BACKEND(GetParam().backend);
    Program p(GetParam().backend);
    Answers answers;
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString folder = p.Folder() + QStringLiteral("/ANNOTS");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/ANNOT.MDB");
    std::unique_ptr<support::LockedAnnotationDb> locked;
    QByteArray before;
    QString named = file; // what the message names
    if (GetParam().file == AnnotFile::Locked) {
        locked = std::make_unique<support::LockedAnnotationDb>(folder);
        ASSERT_TRUE(locked->Ok()) << locked->Why();
    } else if (GetParam().file == AnnotFile::Foreign) {
        ASSERT_TRUE(support::WriteForeignAnnotationDb(folder));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    } else {
        if (!support::MakeFolderReadOnly(folder, true))
            GTEST_SKIP() << "the folder cannot be made read-only here";
        named = folder;
    }
    const auto restore = qScopeGuard([&] {
        if (GetParam().file == AnnotFile::ReadOnlyFolder)
            support::MakeFolderReadOnly(folder, false);
    });

    journey::WhenDialogs({AnnotationsIn(folder)});
    p.Home()->OnCommand(16082);
    Program::Settle(50);

    EXPECT_TRUE(DatabaseOpen) << Joined(p.Boxes()).toStdString();
    EXPECT_TRUE(Joined(p.Boxes()).contains(named))
        << "no message names " << named.toStdString() << ": " << Joined(p.Boxes()).toStdString();

    // No note can be added meanwhile: Annotations > Add is refused, and a click on the drawing writes
    // nothing into the catalogue's own table, where the users of the annotations folder never see it.
    const int catalogueNotes = CatalogueNotes();
    ASSERT_TRUE(p.OpenItem(AssemblyWithDrawing())) << Joined(p.Boxes()).toStdString();
    const bool offered = p.Command(16003);
    EXPECT_FALSE(offered) << "Add is offered with no place to keep the note";
    if (offered) {
        journey::WhenDialogs({WriteNote(QStringLiteral("lost"))});
        journey::Click(p.View(), p.View()->DrawingExtentRect.center());
        Program::Settle(50);
        support::DisarmModals();
    }
    EXPECT_EQ(CatalogueNotes(), catalogueNotes) << "a note went into the catalogue's own table";

    if (locked) {
        locked->Release();
        EXPECT_EQ(locked->Rows(), 1) << "the annotation written before was lost";
    } else if (GetParam().file == AnnotFile::Foreign) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the other program's file was replaced";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableAnnotations,
                         testing::Values(AnnotCase{AnnotFile::Locked, Backend::Sqlite},
                                         AnnotCase{AnnotFile::Locked, Backend::Postgres},
                                         AnnotCase{AnnotFile::Foreign, Backend::Sqlite},
                                         AnnotCase{AnnotFile::Foreign, Backend::Postgres},
                                         AnnotCase{AnnotFile::ReadOnlyFolder, Backend::Sqlite},
                                         AnnotCase{AnnotFile::ReadOnlyFolder, Backend::Postgres}),
                         [](const testing::TestParamInfo<AnnotCase> &info) {
                             const char *file = info.param.file == AnnotFile::Locked    ? "Locked"
                                                : info.param.file == AnnotFile::Foreign ? "Foreign"
                                                                                        : "ReadOnlyFolder";
                             return std::string(file) +
                                    (info.param.backend == Backend::Sqlite ? "_Sqlite" : "_Postgres");
                         });

// ---- an annotations folder that takes no change ----

class ReadOnlyAnnotations : public testing::TestWithParam<Backend> {};

// A folder and "ANNOT.MDB" that take no change (a share mounted read-only) still show their notes, and
// Annotations > Add says why no note can be added before any text is typed. The file was refused whole,
// under a caption about a users file, and its notes were out of reach.
TEST_P(ReadOnlyAnnotations, ShowTheirNotesAndSayWhyNoneIsAdded) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam());
    Answers answers;
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString folder = p.Folder() + QStringLiteral("/ANNOTS");
    const QString file = folder + QStringLiteral("/ANNOT.MDB");
    ASSERT_TRUE(QDir().mkpath(folder));
    journey::WhenDialogs({AnnotationsIn(folder)});
    p.Home()->OnCommand(16082);
    Program::Settle(50);
    const QString assembly = AssemblyWithDrawing();
    ASSERT_TRUE(p.OpenItem(assembly)) << Joined(p.Boxes()).toStdString();
    ASSERT_TRUE(p.Command(16003));
    journey::WhenDialogs({WriteNote(QStringLiteral("kept"))});
    journey::Click(p.View(), p.View()->DrawingExtentRect.center());
    Program::Settle(50);
    ASSERT_EQ(p.View()->AnnotationCount, 1) << Joined(p.Boxes()).toStdString();

    if (!support::MakeFolderReadOnly(file, true) || !support::MakeFolderReadOnly(folder, true))
        GTEST_SKIP() << "the folder cannot be made read-only here";
    const auto restore = qScopeGuard([&] {
        support::MakeFolderReadOnly(folder, false);
        support::MakeFolderReadOnly(file, false);
    });
    // The folders are chosen again with the viewer closed, as the home window asks.
    p.Frame()->close();
    Program::Settle(100);
    const qsizetype boxes = p.Boxes().size();
    journey::WhenDialogs({AnnotationsIn(folder)});
    p.Home()->OnCommand(16082);
    Program::Settle(50);
    EXPECT_TRUE(p.Boxes().mid(boxes).isEmpty())
        << "the notes' file was refused: " << Joined(p.Boxes().mid(boxes)).toStdString();

    ASSERT_TRUE(p.OpenItem(assembly));
    ASSERT_TRUE(p.Command(16003)) << "Add is off: its reason is said only when it is used";
    Program::Settle(50);
    EXPECT_EQ(p.View()->AnnotationCount, 1) << "the note kept there is not shown";
    journey::WhenDialogs({WriteNote(QStringLiteral("lost"))});
    journey::Click(p.View(), p.View()->DrawingExtentRect.center());
    Program::Settle(50);
    EXPECT_EQ(support::DisarmModals(), 1) << "the text was asked for, to be lost";
    const QStringList told = p.Boxes().mid(boxes);
    ASSERT_EQ(told.size(), 1) << Joined(told).toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("No note can be added to this drawing")) &&
                (told[0].contains(QStringLiteral("read-only")) ||
                 told[0].contains(QStringLiteral("write-protected"))))
        << told[0].toStdString();
    EXPECT_EQ(p.View()->AnnotationCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadOnlyAnnotations, support::BothBackends, support::BackendName);

// ---- a list made while View Parts in Shopping List is on ----

enum class ListRoute { NewListCommand, Request };
struct ListCase {
    ListRoute route;
    bool partsInList; // View Parts in Shopping List on
    Backend backend;
};

class NewListIndex : public testing::TestWithParam<ListCase> {};

TEST_P(NewListIndex, FollowsViewPartsInShoppingList) {
    SUPPORT_REQUIRE_BACKEND(GetParam().backend);
    Program p(GetParam().backend);
    Answers answers;
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString assembly = AssemblyWithDrawing();
    ASSERT_FALSE(assembly.isEmpty());
    ASSERT_TRUE(p.OpenItem(assembly)) << Joined(p.Boxes()).toStdString();
    ASSERT_NE(Options, nullptr);
    ASSERT_EQ(Options->VR, 0);
    if (GetParam().partsInList) {
        ASSERT_TRUE(p.Command(16247)); // Toggles/View Parts in Shopping List
        ASSERT_EQ(Options->VR, 1);
    }
    const QString name = QStringLiteral("NOIDX");
    if (GetParam().route == ListRoute::NewListCommand) {
        journey::WhenDialogs({[name](QWidget *w) {
            auto *dlg = qobject_cast<TNewListDlg *>(w);
            ASSERT_NE(dlg, nullptr) << "not the new-list dialog: " << w->metaObject()->className();
            FindControl<QLineEdit>(dlg, TNewListDlg::kNameId)->setText(name);
            dlg->accept();
        }});
        ASSERT_TRUE(p.Command(16180));
    } else {
        p.Request(QStringLiteral("5") + name);
    }
    Program::Settle(50);
    const QString file = FindFileNoCase(p.ListFolder() + QLatin1Char('/') + name + QStringLiteral(".MDB"));
    ASSERT_TRUE(QFileInfo(file).isFile()) << "no list made: " << Joined(p.Boxes()).toStdString();
    EXPECT_EQ(support::IndexCount(file, name), GetParam().partsInList ? 0 : 1);
    // The list made is the open one, indexed or not.
    ASSERT_NE(TabShopList, nullptr) << Joined(p.Boxes()).toStdString();
    EXPECT_EQ(TabShopList->TableName().toUpper(), name);
}

INSTANTIATE_TEST_SUITE_P(Routes, NewListIndex,
                         testing::Values(ListCase{ListRoute::NewListCommand, true, Backend::Sqlite},
                                         ListCase{ListRoute::NewListCommand, true, Backend::Postgres},
                                         ListCase{ListRoute::Request, true, Backend::Sqlite},
                                         ListCase{ListRoute::Request, true, Backend::Postgres},
                                         ListCase{ListRoute::NewListCommand, false, Backend::Sqlite},
                                         ListCase{ListRoute::Request, false, Backend::Postgres}),
                         [](const testing::TestParamInfo<ListCase> &info) {
                             return std::string(info.param.route == ListRoute::NewListCommand ? "NewList"
                                                                                              : "Request") +
                                    (info.param.partsInList ? "_PartsInList" : "_Plain") +
                                    (info.param.backend == Backend::Sqlite ? "_Sqlite" : "_Postgres");
                         });

// ---- File > Databases Tree on the home window while a viewer is open ----

enum class Chosen { Catalogue, LockedCatalogue };
struct TreeCase {
    Chosen chosen;
    Backend backend;
};

class HomeDatabasesTree : public testing::TestWithParam<TreeCase> {};

TEST_P(HomeDatabasesTree, NeverLeavesTheViewerOverAnotherCatalogue) {
    SUPPORT_REQUIRE_BACKEND(GetParam().backend);
    // Two catalogues under one databases root: the program's and a second one.
    support::CatalogueCopy second(GetParam().backend);
    ASSERT_FALSE(second.Folder().isEmpty()) << second.Why();
    Program p(GetParam().backend);
    Answers answers;
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QString other = journey::PlaceUnderDatabasesRoot(p, second);
    ASSERT_FALSE(other.isEmpty());
    if (GetParam().chosen == Chosen::LockedCatalogue) {
        QFile lock(other + QStringLiteral("/DATALOCK.PEL"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    }
    const QString assembly = AssemblyWithDrawing();
    ASSERT_TRUE(p.OpenItem(assembly)) << Joined(p.Boxes()).toStdString();
    const QPointer<QWidget> viewer = p.Frame();
    ASSERT_FALSE(viewer.isNull());

    // The viewer coming back on the new catalogue starts with its Search dialog: it finds the assembly.
    std::vector<Answer> dialogs = {journey::ChooseInDatabasesTree(other)};
    if (GetParam().chosen == Chosen::Catalogue)
        dialogs.push_back([assembly](QWidget *w) {
            auto *search = qobject_cast<TSearchDlg *>(w);
            ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
            search->ShowItem(assembly.section(QLatin1Char('\t'), 0, 0),
                             assembly.section(QLatin1Char('\t'), 1, 1));
            search->accept();
        });
    journey::WhenDialogs(dialogs);
    p.Home()->OnCommand(16013);
    Program::Settle(300);

    EXPECT_TRUE(viewer.isNull()) << "the viewer of the former catalogue is still open";
    if (GetParam().chosen == Chosen::Catalogue) {
        EXPECT_TRUE(DatabaseOpen);
        EXPECT_EQ(QDir(Options->DD), QDir(other));
        // The viewer comes back on the catalogue now open, in its former mode.
        ASSERT_NE(p.View(), nullptr) << Joined(p.Boxes()).toStdString();
        EXPECT_EQ(DrawingViewMode, 1);
        EXPECT_EQ(p.View()->CurrentItemKey.section(QLatin1Char('\t'), 0, 1), assembly);
    } else {
        // The reopen failed: no viewer stays on the closed catalogue.
        EXPECT_FALSE(DatabaseOpen);
        EXPECT_EQ(DrawingViewMode, 0);
        EXPECT_EQ(p.View(), nullptr);
        EXPECT_TRUE(Joined(p.Boxes()).contains(QStringLiteral("temporarily locked")))
            << Joined(p.Boxes()).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, HomeDatabasesTree,
                         testing::Values(TreeCase{Chosen::Catalogue, Backend::Sqlite},
                                         TreeCase{Chosen::Catalogue, Backend::Postgres},
                                         TreeCase{Chosen::LockedCatalogue, Backend::Sqlite},
                                         TreeCase{Chosen::LockedCatalogue, Backend::Postgres}),
                         [](const testing::TestParamInfo<TreeCase> &info) {
                             return std::string(info.param.chosen == Chosen::Catalogue ? "Catalogue"
                                                                                       : "LockedCatalogue") +
                                    (info.param.backend == Backend::Sqlite ? "_Sqlite" : "_Postgres");
                         });

// ---- the dialog-font percentage, whichever entry point runs a dialog ----

struct FontCase {
    const char *name;
    int command; // a viewer command that runs a dialog on the scaled-font base
    const char *dialogClass;
    Backend backend;
};

class ScaledDialogs : public testing::TestWithParam<FontCase> {};

TEST_P(ScaledDialogs, ShowTheirFontScaled) {
    SUPPORT_REQUIRE_BACKEND(GetParam().backend);
    Program p(GetParam().backend);
    Answers answers;
    ASSERT_TRUE(p.Ok()) << p.Why();
    ASSERT_TRUE(p.OpenItem(AssemblyWithDrawing())) << Joined(p.Boxes()).toStdString();
    Options->FDIAL = 150;
    const QFont base = QApplication::font();
    int seen = -1, expected = -1;
    QStringList unscaled;
    const char *wanted = GetParam().dialogClass;
    journey::WhenDialogs({[&, wanted](QWidget *w) {
        EXPECT_STREQ(w->metaObject()->className(), wanted);
        const auto size = [&base](const QFont &f) {
            return base.pointSize() > 0 ? f.pointSize() : f.pixelSize();
        };
        seen = size(w->font());
        expected = qMax(1, int(150 * size(base) * 0.01));
        // Every control with text follows the dialog's font, a bold heading included.
        for (QWidget *c : w->findChildren<QWidget *>())
            if ((qobject_cast<QLabel *>(c) || qobject_cast<QAbstractButton *>(c) ||
                 qobject_cast<QLineEdit *>(c)) &&
                size(c->font()) != expected)
                unscaled << QStringLiteral("%1 %2 at %3")
                                .arg(QLatin1String(c->metaObject()->className()))
                                .arg(ControlId(c))
                                .arg(size(c->font()));
        qobject_cast<QDialog *>(w)->reject();
    }});
    ASSERT_TRUE(p.Command(GetParam().command));
    Program::Settle(50);
    EXPECT_EQ(seen, expected) << "the dialog shows its template font";
    EXPECT_TRUE(unscaled.isEmpty()) << "controls at another size: " << Joined(unscaled).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ScaledDialogs,
    testing::Values(FontCase{"PartTypes", 16032, "TPartTypesDlg", Backend::Sqlite},
                    FontCase{"PartTypes", 16032, "TPartTypesDlg", Backend::Postgres},
                    FontCase{"DatabasesTree", 16013, "TDatabasesTreeDlg", Backend::Sqlite},
                    FontCase{"DatabasesTree", 16013, "TDatabasesTreeDlg", Backend::Postgres}),
    [](const testing::TestParamInfo<FontCase> &info) {
        return std::string(info.param.name) +
               (info.param.backend == Backend::Sqlite ? "_Sqlite" : "_Postgres");
    });

// ---- the languages' names on a catalogue numbering them 1, 3, 7 ----

class LanguageNames : public testing::TestWithParam<Backend> {};

TEST_P(LanguageNames, MatchTheTextsAndHeadingsOfTheLanguageChosen) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam(), support::LanguageNumbers::Sparse);
    Answers answers;
    ASSERT_TRUE(p.Ok()) << p.Why();
    ASSERT_EQ(DataLanguages(), (QList<int>{1, 3, 7}));
    // A word of the generated dictionary in each language it holds, with the language's name.
    const struct {
        const char *name, *column, *word;
    } languages[] = {{"French", "DESC1", "VIS"}, {"German", "DESC3", "SCHRAUBE"}};
    for (const auto &l : languages) {
        const CatalogueRows r = Program::Query(
            QStringLiteral("SELECT COUNT(*) FROM %SDICT WHERE %1 LIKE ?").arg(QLatin1String(l.column)),
            {QLatin1String(l.word) + QLatin1Char('%')});
        ASSERT_TRUE(r.ok && !r.rows.empty());
        EXPECT_GT(r.rows.front().value(0).toInt(), 0) << l.column << " holds no " << l.name << " text";
    }

    QStringList offered;
    journey::WhenDialogs({[&offered](QWidget *w) {
        auto *dlg = qobject_cast<TLanguageFontDlg *>(w);
        ASSERT_NE(dlg, nullptr) << "not the language dialog: " << w->metaObject()->className();
        for (int k = 0; k < 3; ++k)
            if (auto *b = FindControl<QRadioButton>(dlg, TLanguageFontDlg::kFirstRadioId + k))
                offered << b->text();
        auto *german = FindControl<QRadioButton>(dlg, TLanguageFontDlg::kFirstRadioId + 1);
        ASSERT_NE(german, nullptr);
        german->setChecked(true);
        dlg->accept();
    }});
    p.Home()->OnCommand(16121); // System > Language
    Program::Settle(20);
    EXPECT_EQ(offered, (QStringList{"French", "German", "Finnish"}));
    ASSERT_EQ(Options->UL, 1);
    const int number = DataLanguages()[Options->UL];
    // The printed list's headings and the manuals' language variant name the same language.
    EXPECT_EQ(LayoutCaption(2100, number), QStringLiteral("Teilnummer"));
    EXPECT_EQ(ServiceLanguageCode(number), QStringLiteral("GE"));
    EXPECT_EQ(ServiceLanguageCode(DataLanguages()[2]), QStringLiteral("FI"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LanguageNames, support::BothBackends, support::BackendName);

// ---- the current manufacturer the catalogue's open chose, as the list import proposes it ----

class CurrentManufacturer : public testing::TestWithParam<Backend> {};

// A first start knows no manufacturer: opening the catalogue makes the first one current, and the
// shopping list's CSV import proposes that one, also after another catalogue was chosen.
TEST_P(CurrentManufacturer, IsTheOneTheListImportProposes) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam());
    Answers answers;
    ASSERT_TRUE(p.Ok()) << p.Why();
    ASSERT_FALSE(Options->DN.isEmpty()) << "the open made no manufacturer current";
    const QString csv = p.Folder() + QStringLiteral("/PARTS.CSV");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("X1;1\r\n");
    }
    ASSERT_TRUE(p.OpenItem(AssemblyWithDrawing())) << Joined(p.Boxes()).toStdString();
    p.Request(QStringLiteral("5IMPORT"));
    ASSERT_NE(TabShopList, nullptr) << Joined(p.Boxes()).toStdString();
    QString proposed = QStringLiteral("(not asked)");
    journey::WhenDialogs({[csv](QWidget *w) {
                              auto *files = qobject_cast<QFileDialog *>(w);
                              ASSERT_NE(files, nullptr) << w->metaObject()->className();
                              files->selectFile(csv);
                              static_cast<QDialog *>(files)->accept();
                          },
                          [&proposed](QWidget *w) {
                              auto *box = qobject_cast<TInputBoxDlg *>(w);
                              ASSERT_NE(box, nullptr) << w->metaObject()->className();
                              proposed = FindControl<QLineEdit>(box, TInputBoxDlg::kEditId)->text();
                              box->reject();
                          }});
    ASSERT_TRUE(p.Command(16178)); // Shopping List/Import ASCII file
    EXPECT_EQ(proposed, Options->DN);
}

INSTANTIATE_TEST_SUITE_P(Backends, CurrentManufacturer, support::BothBackends, support::BackendName);

} // namespace
