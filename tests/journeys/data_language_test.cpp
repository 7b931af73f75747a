// One data language everywhere, on a catalogue whose dictionary numbers its languages 1, 3, 7 (slot and
// number differ): the user chooses the second language with System > Language, and the parts list's
// descriptions and text flags, the tree, the hotspot menu's other-language lines, Desc. Contains, a printed
// parts list, a list line's description and the index of parts are in that language.
#include "tests/support/journey.h"

#include "data/lookups.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/index_of_parts_dlg.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/part_criteria_dlg.h"
#include "dialogs/part_selection_dlg.h"
#include "dialogs/search_dlg.h"
#include "dialogs/top_level_select_dlg.h"
#include "platform/widgets/print_setup.h"
#include "print/field_list.h"
#include "print/print_dialogs.h"
#include "shell/language_dlg.h"
#include "shell/list_fonts.h"
#include "shell/main_frame.h"
#include "shell/options_record.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/assembly_tree.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>

namespace {

using journey::Answer;
using journey::Bare;
using journey::Journey;
using journey::Key;
using journey::PastTheProgress;
using journey::Program;
using journey::Step;
using support::LanguageNumbers;

const QChar kTab(QLatin1Char('\t'));
// The dictionary's columns by slot: the catalogue numbers its languages 1, 3, 7.
const char *const kDesc[] = {"DESC1", "DESC3", "DESC7"};
const char *const kIsText[] = {"ISTEXT1", "ISTEXT3", "ISTEXT7"};
constexpr int kChosen = 1; // the slot the user chooses

QString Words(const QString &code, int slot) {
    const CatalogueRows r =
        Program::Query(QStringLiteral("SELECT %1 FROM %SDICT WHERE CODE = ?").arg(QLatin1String(kDesc[slot])),
                       {code.trimmed()});
    return r.ok && !r.rows.empty() ? r.rows.front().value(0).toString().trimmed() : QString();
}

// System > Language on the home window, the second language ticked.
void ChooseSecondLanguage(Program &p) {
    journey::WhenDialogs({[](QWidget *w) {
        auto *dlg = qobject_cast<TLanguageFontDlg *>(w);
        ASSERT_NE(dlg, nullptr) << "not the language dialog: " << w->metaObject()->className();
        auto *second = FindControl<QRadioButton>(dlg, TLanguageFontDlg::kFirstRadioId + kChosen);
        ASSERT_TRUE(second && second->isVisible()) << "no second language offered";
        second->setChecked(true);
        dlg->accept();
    }});
    p.Home()->OnCommand(16121);
    Program::Settle(20);
    ASSERT_NE(Options, nullptr);
    ASSERT_EQ(Options->UL, kChosen);
}

// An assembly of one drawing holding a part with a text in the first language only and a part with texts
// in every language.
QString AssemblyWithTextFlags(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT d.FACTNO, d.ASSY_NO FROM %SSSEDRAW d JOIN %SPCSSSE l ON l.FACTNO = d.FACTNO AND l.ASSY_NO = "
        "d.ASSY_NO JOIN %SPCS p ON p.FACTNO = l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO GROUP BY d.FACTNO, "
        "d.ASSY_NO HAVING COUNT(DISTINCT d.ITEM_NO) = 1 AND SUM(CASE WHEN p.ISTEXT1 = 'T' AND p.ISTEXT3 = "
        "'F' "
        "THEN 1 ELSE 0 END) > 0 AND SUM(CASE WHEN p.ISTEXT3 = 'T' THEN 1 ELSE 0 END) > 0 ORDER BY d.FACTNO, "
        "d.ASSY_NO")));
}

// The parts of the assembly's lines: number, description code, and the text flags of the first two slots.
struct LinePart {
    QString factNo, number, descr, spec;
    bool text0 = false, text1 = false;
};
std::vector<LinePart> PartsOf(const QString &assembly) {
    const CatalogueRows r = Program::Query(
        QStringLiteral("SELECT DISTINCT p.FACTNO, p.PCS_NO, p.DESCR, p.SPEC, p.%1, p.%2 FROM %SPCSSSE l JOIN "
                       "%SPCS p ON p.FACTNO = l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO WHERE l.FACTNO = ? AND "
                       "l.ASSY_NO = ? ORDER BY p.FACTNO, p.PCS_NO")
            .arg(QLatin1String(kIsText[0]), QLatin1String(kIsText[1])),
        {assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1)});
    std::vector<LinePart> out;
    for (const auto &row : r.rows)
        out.push_back({row.value(0).toString().trimmed(), row.value(1).toString().trimmed(),
                       row.value(2).toString(), row.value(3).toString(),
                       row.value(4).toString().startsWith(QLatin1Char('T')),
                       row.value(5).toString().startsWith(QLatin1Char('T'))});
    return out;
}

// The parts list shows its text-flag column.
void ShowTextFlagColumn(Program &) {
    TFieldList *list = FieldLists[FieldListPartsList];
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->Count(); ++i)
        if (list->Entry(i).FieldCode == 23)
            list->Entry(i).Position = 95;
    list->Sort();
}

// Opens the viewer on the assembly after the language was chosen (the home window refuses the choice
// while a viewer is open).
Step OpenAt(QString (*item)(Program &)) {
    return {0, {}, [item](Program &p) {
                const QString key = item(p);
                ASSERT_FALSE(key.isEmpty()) << "the catalogue has no such assembly";
                ASSERT_TRUE(p.OpenItem(key)) << p.Boxes().join(QLatin1Char('|')).toStdString();
            }};
}

TViewPartList *PartList(Program &p) {
    return p.Frame() ? qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane()) : nullptr;
}

QStringList RowCells(const TSpread &grid, int row) {
    QStringList cells;
    for (int c = 1; c <= grid.GetMaxCols(); ++c)
        cells << grid.GetData(c, row);
    return cells;
}

void ExpectPartsListInTheChosenLanguage(Program &p) {
    TViewPartList *list = PartList(p);
    ASSERT_NE(list, nullptr);
    const int flags = list->ColumnOfCode(23), numbers = list->ColumnOfCode(6);
    ASSERT_GT(flags, 0) << "no text-flag column";
    ASSERT_GT(numbers, 0) << "no part-number column";
    QString all;
    for (int row = 1; row <= list->RowCount; ++row)
        all += RowCells(*list->GetGrid(), row).join(QLatin1Char('|')) + QLatin1Char('\n');
    int described = 0, flagged = 0;
    for (const LinePart &part : PartsOf(p.View()->CurrentItemKey)) {
        const QString chosen = Words(part.descr, kChosen), first = Words(part.descr, 0);
        if (!chosen.isEmpty() && !first.isEmpty() && !chosen.contains(first) && !first.contains(chosen)) {
            EXPECT_TRUE(all.contains(chosen)) << "no \"" << chosen.toStdString() << "\" in the parts list";
            EXPECT_FALSE(all.contains(first)) << "\"" << first.toStdString() << "\" of the first language";
            ++described;
        }
        if (part.text0 == part.text1)
            continue;
        for (int row = 1; row <= list->RowCount; ++row)
            if (Bare(list->GetGrid()->GetData(numbers, row)) == Bare(part.number)) {
                EXPECT_EQ(list->GetGrid()->GetData(flags, row).trimmed(),
                          part.text1 ? QStringLiteral("T") : QString())
                    << part.number.toStdString() << " has a text in the first language only";
                ++flagged;
            }
    }
    EXPECT_GT(described, 0) << "no part whose languages differ";
    EXPECT_GT(flagged, 0) << "no row of a part with a text in one language only";
}

// The first top level: in top-levels mode its tree's root carries its description in the chosen language.
QString FirstTopLevel() {
    return Key(
        Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SPRODUCT ORDER BY FACTNO, ASSY_NO")));
}

void ExpectTreeInTheChosenLanguage(Program &p) {
    const CatalogueRows top =
        Program::Query(QStringLiteral("SELECT DESCR FROM %SPRODUCT WHERE FACTNO = ? AND ASSY_NO = ?"),
                       {FirstTopLevel().section(kTab, 0, 0), FirstTopLevel().section(kTab, 1, 1)});
    ASSERT_TRUE(top.ok && !top.rows.empty());
    const QString code = top.rows.front().value(0).toString();
    auto *tree = p.Frame() ? qobject_cast<TTreeView *>(p.Frame()->GetTreePane()) : nullptr;
    ASSERT_NE(tree, nullptr) << "no tree pane";
    ASSERT_GT(tree->Tree->topLevelItemCount(), 0);
    const QString root = tree->Tree->topLevelItem(0)->text(0);
    EXPECT_TRUE(root.contains(Words(code, kChosen))) << root.toStdString();
    EXPECT_FALSE(root.contains(Words(code, 0))) << root.toStdString();
}

// The lines of the next popup menu, read and the menu closed.
struct MenuLine {
    QString text;
    bool enabled = true;
    QFont font;
    QColor colour; // the text's colour as drawn; invalid for a plain line
};
std::vector<MenuLine> menuLines;
void WhenPopupRead() {
    menuLines.clear();
    journey::WhenPopup([](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            // A line drawn by a widget of its own (the other languages' lines) shows that widget's text.
            auto *w = qobject_cast<QWidgetAction *>(a);
            if (auto *label = w ? qobject_cast<QLabel *>(w->defaultWidget()) : nullptr)
                menuLines.push_back({label->text(), a->isEnabled(), label->font(),
                                     label->palette().color(QPalette::Disabled, QPalette::WindowText)});
            else
                menuLines.push_back({a->text(), a->isEnabled(), a->font(), {}});
        }
        menu->close();
    });
}

// Clicks the first hotspot that resolves to a plain part with a description; its description code.
QString ClickPartHotspot(TDrawViewWnd &v) {
    for (int i = 1; i <= int(v.Hotspots().size()); ++i) {
        if (v.ResolveHotspotLink(i, nullptr, 0) != 1 || v.Link.LinkIsAssembly ||
            v.Link.LinkDescriptionCode.isEmpty())
            continue;
        const QString code = v.Link.LinkDescriptionCode;
        QPoint centre;
        if (!journey::HotspotCentre(v, i, &centre))
            continue;
        WhenPopupRead();
        v.ClickHotspot(&centre, 0, 0);
        Program::Settle(300);
        return code;
    }
    return {};
}

// Each other language gets its own face and colour, so that a line in the wrong font or colour shows.
const char *const kFaces[] = {"Liberation Serif", "Liberation Sans", "Liberation Mono"};
const int kColours[] = {0x0000C0, 0x00A000, 0xB00000}; // stored as the profile keeps them: blue, green, red

void ExpectOtherLanguagesInTheHotspotMenu(Program &p) {
    for (int slot = 0; slot < 3; ++slot) {
        LanguageFonts[size_t(slot)].Font.FaceName = QString::fromLatin1(kFaces[slot]);
        LanguageFonts[size_t(slot)].Colour = kColours[slot];
    }
    const QString code = ClickPartHotspot(*p.View());
    ASSERT_FALSE(code.isEmpty()) << "no hotspot of a part";
    std::vector<MenuLine> others;
    for (const MenuLine &l : menuLines)
        if (!l.enabled && l.text != p.View()->Link.LinkInternalNo &&
            !l.text.startsWith(QStringLiteral("More ...")))
            others.push_back(l);
    // The first and the third language, in order, each in its own font; not the chosen one.
    ASSERT_EQ(others.size(), 2u) << "lines: " << [&] {
        std::string s;
        for (const MenuLine &l : menuLines)
            s += l.text.toStdString() + (l.enabled ? "" : " (disabled)") + " | ";
        return s;
    }();
    const int expected[] = {0, 2};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(others[size_t(k)].text, Words(code, expected[k])) << "line " << k;
        EXPECT_EQ(others[size_t(k)].font.family(), QString::fromLatin1(kFaces[expected[k]])) << "line " << k;
        EXPECT_EQ(others[size_t(k)].colour, ColorFromColorRef(kColours[expected[k]])) << "line " << k;
    }
}

// A word of the chosen language that the first language's texts never hold.
QString WordOfTheChosenLanguage() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT d.DESC3 FROM %SPCS p JOIN %SDICT d ON d.CODE = p.DESCR ORDER BY p.FACTNO, p.PCS_NO"));
    const CatalogueRows first = Program::Query(QStringLiteral("SELECT DESC1 FROM %SDICT"));
    QString firstTexts;
    for (const auto &row : first.rows)
        firstTexts += row.value(0).toString().toLower() + QLatin1Char('|');
    for (const auto &row : r.rows)
        for (const QString &word :
             row.value(0).toString().split(QRegularExpression(QStringLiteral("[ ,]")), Qt::SkipEmptyParts))
            if (word.size() >= 4 && !firstTexts.contains(word.toLower()))
                return word;
    return {};
}

const Answer ListByChosenWord = [](QWidget *w) {
    auto *search = qobject_cast<TSearchDlg *>(w);
    ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
    const QString word = WordOfTheChosenLanguage();
    ASSERT_FALSE(word.isEmpty());
    FindControl<QLineEdit>(search, TSearchDlg::kDescId)->setText(word.toLower());
    if (auto *b = FindControl<QAbstractButton>(search, TSearchDlg::kListId))
        b->click();
    search->reject();
};

const Answer EveryListedPartHoldsTheChosenWord = [](QWidget *w) {
    auto *list = qobject_cast<TPartBrowseDlg *>(w);
    ASSERT_NE(list, nullptr) << "not the parts list: " << w->metaObject()->className();
    const QString word = WordOfTheChosenLanguage();
    TSpread *grid = list->Grid();
    int listed = 0;
    for (int row = 1; row <= grid->GetMaxRows(); ++row) {
        const QString cells = RowCells(*grid, row).join(QLatin1Char('|'));
        if (cells.trimmed().isEmpty() || cells.count(QLatin1Char('|')) == cells.size())
            continue;
        ++listed;
        EXPECT_TRUE(cells.contains(word, Qt::CaseInsensitive))
            << "row " << row << ": " << cells.toStdString();
    }
    EXPECT_GT(listed, 0) << "nothing listed for " << word.toStdString();
    if (auto *b = FindControl<QAbstractButton>(list, TBrowseDlgBase::kQuitId))
        b->click();
};

// The index of parts on the chosen language, through File > Index of parts: the top levels offered with
// their numbers as their makers write them and their texts in that language; the result grid's numbers
// formatted, its descriptions in that language and each column wide enough for its texts.
struct IndexSeen {
    QString offered;                // the pick list's entry of the first top level
    QStringList numbers, described; // result cells: part numbers, part descriptions
    QList<int> narrow;              // result columns narrower than their widest text
};
IndexSeen indexSeen;

void ExpectIndexInTheChosenLanguage(Program &p) {
    indexSeen = {};
    journey::WhenDialogs({[](QWidget *w) {
                              auto *dlg = qobject_cast<TPartsIndexDlg *>(w);
                              ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
                              auto *button = FindControl<QAbstractButton>(w, TPartsIndexDlg::kTopLevelId);
                              ASSERT_NE(button, nullptr);
                              button->click(); // the pick list gets the next answer
                              ASSERT_EQ(dlg->RowCount(), 1);
                              FindControl<QAbstractButton>(w, IDOK)->click();
                              TSpread *grid = dlg->Grid();
                              const QFontMetrics metrics(grid->font());
                              for (int c = 2; c <= grid->GetMaxCols(); ++c) {
                                  int widest = metrics.horizontalAdvance(grid->GetData(c, 0));
                                  for (int r = 1; r <= dlg->RowCount(); ++r)
                                      widest = qMax(widest, metrics.horizontalAdvance(grid->GetData(c, r)));
                                  if (grid->GetColWidthInPixels(c) < qMin(widest, 300))
                                      indexSeen.narrow << c;
                              }
                              for (int r = 1; r <= dlg->RowCount(); ++r) {
                                  indexSeen.numbers << grid->GetData(2, r);
                                  indexSeen.described << grid->GetData(3, r);
                              }
                              FindControl<QAbstractButton>(w, IDOK)->click();
                          },
                          [](QWidget *w) {
                              auto *pick = qobject_cast<TSelectTopLevelsDlg *>(w);
                              ASSERT_NE(pick, nullptr) << w->metaObject()->className();
                              const QString first = FirstTopLevel();
                              for (int i = 0; i < pick->List()->count(); ++i)
                                  if (pick->List()->item(i)->data(Qt::UserRole + 1).toString() == first) {
                                      indexSeen.offered = pick->List()->item(i)->text();
                                      pick->List()->item(i)->setSelected(true);
                                  }
                              pick->accept();
                          }});
    p.Home()->OnCommand(32928);
    Program::Settle(50);
    const QString top = FirstTopLevel();
    const CatalogueRows descr =
        Program::Query(QStringLiteral("SELECT DESCR FROM %SPRODUCT WHERE FACTNO = ? AND ASSY_NO = ?"),
                       {top.section(kTab, 0, 0), top.section(kTab, 1, 1)});
    ASSERT_TRUE(descr.ok && !descr.rows.empty());
    const QString code = descr.rows.front().value(0).toString();
    EXPECT_TRUE(indexSeen.offered.contains(Words(code, kChosen))) << indexSeen.offered.toStdString();
    EXPECT_FALSE(indexSeen.offered.contains(Words(code, 0))) << indexSeen.offered.toStdString();
    const QString formatted = FormatByTemplate(top.section(kTab, 1, 1), top.section(kTab, 0, 0));
    EXPECT_TRUE(indexSeen.offered.contains(formatted))
        << indexSeen.offered.toStdString() << " | " << formatted.toStdString();
    ASSERT_FALSE(indexSeen.numbers.isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString();
    // Every number of the result as its maker writes it.
    const CatalogueRows parts = Program::Query(QStringLiteral("SELECT FACTNO, PCS_NO FROM %SPCS"));
    QSet<QString> written;
    for (int i = 0; i < int(parts.rows.size()); ++i)
        written.insert(FormatByTemplate(parts.rows[size_t(i)].value(1).toString().trimmed(),
                                        parts.rows[size_t(i)].value(0).toString().trimmed()));
    int raw = 0;
    for (const QString &n : indexSeen.numbers)
        raw += written.contains(n) ? 0 : 1;
    EXPECT_EQ(raw, 0) << "numbers not as their makers write them, e.g. "
                      << indexSeen.numbers.first().toStdString();
    EXPECT_TRUE(indexSeen.narrow.isEmpty())
        << "columns too narrow for their texts: " << indexSeen.narrow.size() << ", the first "
        << indexSeen.narrow.value(0);
}

// Printing: the parts list of the drawing printed to a PDF file, read back with pdftotext.
QString pdfFile;
void PrintToPdf(Program &p) {
    pdfFile = p.Folder() + QStringLiteral("/parts.pdf");
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(pdfFile);
}

const Answer ConfirmPrint = [](QWidget *w) {
    ASSERT_NE(qobject_cast<TConfirmPrintDlg *>(w), nullptr) << w->metaObject()->className();
    qobject_cast<QDialog *>(w)->accept();
};

QString PdfText(const QString &pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// The printed descriptions are those of the language in force (a slot), never another's.
std::function<void(Program &)> ExpectPrintedPartsListIn(int slot) {
    return [slot](Program &p) {
        const QString text = PdfText(pdfFile);
        ASSERT_FALSE(text.isEmpty()) << "nothing printed to " << pdfFile.toStdString();
        const int other = slot == 0 ? 1 : 0;
        int described = 0;
        for (const LinePart &part : PartsOf(p.View()->CurrentItemKey)) {
            const QString shown = Words(part.descr, slot), wrong = Words(part.descr, other);
            if (shown.isEmpty() || wrong.isEmpty() || shown.contains(wrong) || wrong.contains(shown))
                continue;
            EXPECT_TRUE(text.contains(shown)) << "\"" << shown.toStdString() << "\" not printed";
            EXPECT_FALSE(text.contains(wrong))
                << "\"" << wrong.toStdString() << "\" of another language printed";
            ++described;
        }
        EXPECT_GT(described, 0);
    };
}

// A hotspot's part added to the open list through the hotspot menu: the list line's description is the
// chosen language's.
void AddHotspotPartToList(Program &p) {
    TDrawViewWnd &v = *p.View();
    for (int i = 1; i <= int(v.Hotspots().size()); ++i) {
        if (v.ResolveHotspotLink(i, nullptr, 0) != 1 || v.Link.LinkIsAssembly || !v.Link.LinkCanAdd)
            continue;
        QPoint centre;
        if (!journey::HotspotCentre(v, i, &centre))
            continue;
        journey::WhenPopupChoose(16002); // Add to
        v.ClickHotspot(&centre, 0, 0);
        Program::Settle(300);
        return;
    }
    FAIL() << "no hotspot of a part that can be added";
}

void ExpectListLineInTheChosenLanguage(Program &) {
    ASSERT_NE(TabShopList, nullptr) << "no open list";
    ASSERT_EQ(TabShopList->recfirst(), 1) << "nothing added";
    TabShopList->ReadRecord();
    const CatalogueRows part =
        Program::Query(QStringLiteral("SELECT DESCR FROM %SPCS WHERE FACTNO = ? AND PCS_NO = ?"),
                       {TabShopList->FACTNO.Text(), TabShopList->PCS_NO.Text()});
    ASSERT_TRUE(part.ok && !part.rows.empty());
    EXPECT_EQ(TabShopList->DESCR.Text().trimmed(), Words(part.rows.front().value(0).toString(), kChosen));
}

// Parts Selection with the description in the first and third languages: each column in its language's
// font.
const Answer CriteriaAsTheyCome = [](QWidget *w) {
    auto *criteria = qobject_cast<TPartCriteriaDlg *>(w);
    ASSERT_NE(criteria, nullptr) << w->metaObject()->className();
    journey::AcceptAndClose(criteria);
};

const Answer FirstAndThirdLanguages = [](QWidget *w) {
    auto *d = qobject_cast<TSelectLanguagesDlg *>(w);
    ASSERT_NE(d, nullptr) << w->metaObject()->className();
    for (int slot = 0; slot < 3; ++slot)
        if (auto *box = FindControl<QCheckBox>(d, TSelectLanguagesDlg::kFirstCheckId + slot))
            box->setChecked(slot != 1);
    d->accept();
};

const Answer ReportColumnsInTheirFonts = [](QWidget *w) {
    auto *report = qobject_cast<TPartSelectionDlg *>(w);
    ASSERT_NE(report, nullptr) << w->metaObject()->className();
    ASSERT_GT(report->RowCount(), 0);
    TSpread *grid = report->Grid();
    int checked = 0;
    for (int c = 2; c <= report->ColumnCount(); ++c)
        for (int slot : {0, 2})
            if (grid->GetData(c, 0) == CatalogueLanguageName(slot)) {
                EXPECT_EQ(grid->model()->index(0, c - 1).data(Qt::FontRole).value<QFont>().family(),
                          QString::fromLatin1(kFaces[slot]))
                    << "column of language " << slot;
                ++checked;
            }
    EXPECT_EQ(checked, 2) << "no column per language";
    report->done(IDOK);
};

// Every row runs on the catalogue whose languages are numbered 1, 3, 7.
std::vector<Journey> OnSparseNumbers(std::vector<Journey> rows) {
    for (Journey &j : rows)
        j.languages = LanguageNumbers::Sparse;
    return rows;
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = OnSparseNumbers({
        {"PartsListDescriptionsAndTextFlags",
         {},
         {},
         {{0, {}, ChooseSecondLanguage}, {0, {}, ShowTextFlagColumn}, OpenAt(AssemblyWithTextFlags)},
         ExpectPartsListInTheChosenLanguage},
        {"Tree",
         {},
         {},
         {{0, {}, ChooseSecondLanguage},
          {0, {}, [](Program &p) { ASSERT_TRUE(p.OpenTopLevel(FirstTopLevel())); }}},
         ExpectTreeInTheChosenLanguage},
        {"HotspotMenuOtherLanguages",
         {},
         {},
         {{0, {}, ChooseSecondLanguage}, OpenAt(AssemblyWithTextFlags)},
         ExpectOtherLanguagesInTheHotspotMenu},
        {"DescContainsInTheChosenLanguage",
         {},
         {},
         {{0, {}, ChooseSecondLanguage},
          OpenAt(AssemblyWithTextFlags),
          {16191, {ListByChosenWord, EveryListedPartHoldsTheChosenWord}, {}}},
         {}},
        // Options run after the choice as well: the index of parts keeps the chosen language.
        {"IndexOfPartsInTheChosenLanguage",
         {},
         {},
         {{0, {}, ChooseSecondLanguage},
          {0,
           {[](QWidget *w) { qobject_cast<QDialog *>(w)->accept(); }},
           [](Program &p) { p.Home()->OnCommand(16139); }}},
         ExpectIndexInTheChosenLanguage},
        {"PrintedPartsList",
         {},
         {},
         {{0, {}, ChooseSecondLanguage},
          OpenAt(AssemblyWithTextFlags),
          {0, {}, PrintToPdf},
          {16059, {ConfirmPrint}, {}}},
         ExpectPrintedPartsListIn(kChosen)},
        // Without a choice the first language prints (language 1 of the catalogue, not slot 1).
        {"PrintedPartsListInTheFirstLanguage",
         AssemblyWithTextFlags,
         {},
         {{0, {}, PrintToPdf}, {16059, {ConfirmPrint}, {}}},
         ExpectPrintedPartsListIn(0)},
        {"ListLineDescriptionAfterALanguageChange",
         {},
         {},
         {{0, {}, ChooseSecondLanguage},
          {0, {}, [](Program &p) { p.Request(QStringLiteral("5LANGUAGE")); }},
          OpenAt(AssemblyWithTextFlags),
          {0, {}, AddHotspotPartToList}},
         ExpectListLineInTheChosenLanguage},
        {"PartsSelectionLanguageColumnsInTheirFonts",
         {},
         {},
         {{0, {}, ChooseSecondLanguage},
          OpenAt(AssemblyWithTextFlags),
          {0,
           {},
           [](Program &p) {
               for (int slot = 0; slot < 3; ++slot)
                   LanguageFonts[size_t(slot)].Font.FaceName = QString::fromLatin1(kFaces[slot]);
               p.AnswerBoxes({IDYES}); // a report without criteria
           }},
          {16156,
           {CriteriaAsTheyCome, FirstAndThirdLanguages, PastTheProgress({ReportColumnsInTheirFonts})},
           {}}},
         {}},
    });
    return table;
}

PELMORA_JOURNEY_SUITE(DataLanguageJourney, Table());

} // namespace
