// Search > List with Desc. contains filled lists exactly the parts whose description (in the
// dictionary's words) or specification holds the text, the same rows on every back end, also when the
// first parts of the table do not hold it.
#include "tests/support/journey.h"

#include "dialogs/part_browse_dlg.h"
#include "dialogs/search_dlg.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Click;
using journey::Journey;
using journey::Key;
using journey::Program;

QString AnyAssembly(Program &) {
    return Key(journey::OneDrawingAssemblies());
}

// The parts (FACTNO tab number) with their description's words and their specification, in key order.
struct PartText {
    QString key, words;
};
std::vector<PartText> PartTexts() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT p.FACTNO, p.PCS_NO, d.DESC0, p.SPEC FROM %SPCS p LEFT JOIN %SDICT d ON d.CODE = "
        "p.DESCR ORDER BY p.FACTNO, p.PCS_NO"));
    std::vector<PartText> out;
    for (const QVariantList &row : r.rows)
        out.push_back({row.value(0).toString() + QLatin1Char('\t') + row.value(1).toString(),
                       (row.value(2).toString() + QLatin1Char(' ') + row.value(3).toString()).toLower()});
    return out;
}

// A text held by a few parts, none of them the first of the table: the whole description of the last
// part whose description the first part does not hold, and no more than a page of parts holds.
QString TextOfLaterParts() {
    const std::vector<PartText> parts = PartTexts();
    const CatalogueRows r = Program::Query(
        QStringLiteral("SELECT d.DESC0 FROM %SPCS p JOIN %SDICT d ON d.CODE = p.DESCR WHERE d.DESC0 <> '' "
                       "ORDER BY p.FACTNO DESC, p.PCS_NO DESC"));
    for (const QVariantList &row : r.rows) {
        const QString text = row.value(0).toString().toLower();
        if (parts.empty() || parts.front().words.contains(text))
            continue;
        int holding = 0;
        for (const PartText &p : parts)
            holding += p.words.contains(text);
        if (holding <= 10)
            return text;
    }
    return {};
}

QSet<QString> PartsHolding(const QString &text) {
    QSet<QString> keys;
    for (const PartText &p : PartTexts())
        if (p.words.contains(text))
            keys.insert(p.key);
    return keys;
}

QString Joined(const QSet<QString> &keys) {
    QStringList l(keys.begin(), keys.end());
    l.sort();
    return l.join(QLatin1Char('|'));
}

const Answer ListByText = [](QWidget *w) {
    auto *search = qobject_cast<TSearchDlg *>(w);
    ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
    const QString text = TextOfLaterParts();
    ASSERT_FALSE(text.isEmpty()) << "no description held only by later parts";
    FindControl<QLineEdit>(search, TSearchDlg::kDescId)->setText(text);
    Click(search, TSearchDlg::kListId);
    search->reject();
};

// The list holds exactly the parts holding the text.
const Answer ExactlyThePartsHoldingTheText = [](QWidget *w) {
    auto *list = qobject_cast<TPartBrowseDlg *>(w);
    ASSERT_NE(list, nullptr) << "not the parts list: " << w->metaObject()->className();
    const QSet<QString> expected = PartsHolding(TextOfLaterParts());
    TSpread *grid = list->Grid();
    QSet<QString> listed;
    for (int row = 1; row <= grid->GetMaxRows(); ++row)
        if (!list->Pager().KeyOf(row).trimmed().isEmpty())
            listed.insert(journey::Number(list->Pager().KeyOf(row)));
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(Joined(listed).toStdString(), Joined(expected).toStdString());
    Click(list, TBrowseDlgBase::kQuitId);
};

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"ListsExactlyThePartsHoldingTheText",
         AnyAssembly,
         {},
         {{16191, {ListByText, ExactlyThePartsHoldingTheText}, {}}},
         {}},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(DescContainsJourney, Table());

} // namespace
