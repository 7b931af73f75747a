// What a user types is taken as the screen shows it: a part number typed with the separators its maker's
// picture shows ("408-1806") is that number. The dash typed into the picture's digit place once turned
// the field plain, and the search looked for the dash.
#include "tests/support/journey.h"

#include "data/lookups.h"
#include "dialogs/search_dlg.h"
#include "util/widgets/control_id.h"
#include "util/widgets/pic_edit.h"
#include "viewer/draw_view_wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Journey;
using journey::Key;
using journey::Program;

QString AnyAssembly(Program &) {
    return Key(Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO "
                                             "HAVING COUNT(DISTINCT ITEM_NO) = 1 ORDER BY FACTNO, ASSY_NO")));
}

// A plain part of the maker whose number its picture shows with separators; its number as shown.
struct Shown {
    QString factNo, number, typed;
};
Shown PartOf(const QString &maker) {
    const CatalogueRows r = Program::Query(
        QStringLiteral(
            "SELECT FACTNO, PCS_NO FROM %SPCS WHERE FACTNO = ? AND ISASSY <> 'A' AND ISASSY <> 'T' "
            "AND HIDEPARTNO <> 'T' ORDER BY PCS_NO"),
        {maker});
    if (!r.ok || r.rows.empty())
        return {};
    const QString number = r.rows.front().value(1).toString().trimmed();
    return {maker, number, FormatByTemplate(number, maker)};
}

Shown typedPart;

void TypeKeys(QWidget *target, const QString &text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
    }
}

// Search > Parts by manufacturer and number: the maker chosen, the number typed as shown, Enter.
Answer TypeTheNumberAsShown(QString maker) {
    return [maker](QWidget *w) {
        auto *search = qobject_cast<TSearchDlg *>(w);
        ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
        typedPart = PartOf(maker);
        ASSERT_FALSE(typedPart.number.isEmpty()) << "no part of " << maker.toStdString();
        ASSERT_NE(typedPart.typed, typedPart.number) << "the picture shows no separator";
        journey::Click(search, TSearchDlg::kTargetIds[0]);
        journey::Click(search, TSearchDlg::kOrderIds[0]);
        auto *makers = FindControl<QComboBox>(search, TSearchDlg::kManufComboId);
        ASSERT_NE(makers, nullptr);
        const int index = makers->findText(maker);
        ASSERT_GE(index, 0);
        makers->setCurrentIndex(index);
        emit makers->activated(index);
        auto *number = FindControl<TPicEdit>(search, TSearchDlg::kNumberId);
        ASSERT_NE(number, nullptr);
        number->setFocus();
        number->SetRawText(QString());
        TypeKeys(number, typedPart.typed);
        EXPECT_EQ(number->text(), typedPart.typed) << "the field does not show what was typed";
        EXPECT_EQ(number->GetRawText(), typedPart.number);
        search->accept();
        if (search->isVisible())
            search->reject();
    };
}

Journey TypedAsShown(const char *name, const char *maker) {
    return {name,
            AnyAssembly,
            {},
            {{16191, {TypeTheNumberAsShown(QString::fromLatin1(maker))}, {}}},
            [](Program &p) {
                EXPECT_FALSE(p.Boxes().contains(QStringLiteral("Search value not found")))
                    << typedPart.typed.toStdString() << " typed as shown was not found";
            },
            true};
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        TypedAsShown("APartNumberTypedWithItsDashIsFound", "BRVK"),
        TypedAsShown("APartNumberTypedWithItsLettersAndDashesIsFound", "HOLM"),
    };
    return table;
}

PELMORA_JOURNEY_SUITE(TypedAsShownJourney, Table());

} // namespace
