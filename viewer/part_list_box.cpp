#include "viewer/part_list_box.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/part_list.h"
#include "data/shared_tables.h"
#include "data/table_position.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/part_set_table.h"
#include "data/tables/part_table.h"
#include "viewer/view_requests.h"
#include "viewer/viewer_host.h"

namespace {

const QChar kTab = QLatin1Char('\t');
const QString kHiddenNumber = QStringLiteral("      -        ");

// Positions TabPcs1 on a part; false when it is not there.
bool SeekPart(const QString &fact, const QString &number) {
    return TabPcs1 && !number.isEmpty() && TabPcs1->dbseek(fact + kTab + number, 0, 99) &&
           TabPcs1->ReadRecord();
}

bool IsTrue(const QString &flag) {
    return flag.startsWith(QLatin1Char('T'));
}

} // namespace

TPartListBox::TPartListBox(const QString &assemblyKey, const QString &revision, const QStringList &selected)
    : fact_(assemblyKey.section(kTab, 0, 0)), number_(assemblyKey.section(kTab, 1, 1)), revision_(revision),
      selected_(selected) {}

// The description in the data language (the stored text when the dictionary has no such code), a
// blank and the specification.
QString TPartListBox::PartDescription(const QString &descr, const QString &spec) const {
    // With a dictionary both texts are its codes, as in the parts list; a text that is no code stays.
    const auto words = [](const QString &code) {
        const QString text =
            CatalogueTableFlags.Has(CatDict) ? GetDictText(code, ViewerOption("UL")) : QString();
        return text.isEmpty() ? code.trimmed() : text;
    };
    return words(descr) + QLatin1Char(' ') + words(spec);
}

// The shown line TabPcsSse1 stands on, as Add takes it: a set line stands for its member once, a
// member reached through set codes for that member with its quantity in the set.
TPartListBox::Taken TPartListBox::TakenOf(const QString &suffix) const {
    TAssyPartTable &l = *TabPcsSse1;
    Taken t{l.ITEM_NO.Text(), l.POS_NO.Text(), {}, 0};
    const QString childFact = l.FACTNOCHIL.Text(), child = l.PCS_NO.Text();
    if (child.isEmpty())
        return t;
    t.namesPart = true;
    const double lineQuantity = NumberIn(l.QTY.Text());
    if (!suffix.isEmpty()) {
        if (TabSets3 && TabSets3->FindSetLink(childFact + kTab + child, suffix) &&
            !TabSets3->PcsLink().isEmpty()) {
            t.key = TabSets3->Fchil() + kTab + TabSets3->PcsLink() + kTab;
            t.quantity = NumberIn(TabSets3->Text(6));
        }
        return t;
    }
    if (!l.ITEM_SET.Text().isEmpty()) {
        QString memberKey;
        if (l.GetSetLink(memberKey, nullptr) && !memberKey.section(kTab, 1, 1).isEmpty())
            t.key = memberKey.section(kTab, 0, 1) + kTab;
        t.quantity = 1.0;
        return t;
    }
    t.key = childFact + kTab + child + kTab + l.SN_NO_CHIL.Text();
    t.quantity = lineQuantity;
    return t;
}

void TPartListBox::Fill() {
    Lines.clear();
    TakenLines.clear();
    TAssyPartTable *lines = TabPcsSse1;
    if (!lines)
        return;
    TablePositionGuard keep(lines);
    // The revision on view is the serial variant wanted: an item shows its line of that revision.
    lines->SetSearchKey3(fact_, number_, revision_);
    for (const QString &entry : selected_) {
        const qsizetype at = entry.indexOf(QLatin1Char('@'));
        const QString key = at < 0 ? entry : entry.left(at);
        const QString suffix = at < 0 ? QString() : entry.mid(at);
        // The line of the key, walking the assembly's lines in their order.
        const bool withPos2 = key.count(QLatin1Char('|')) >= 2;
        bool found = false;
        for (int ok = lines->recfirst(); ok; ok = lines->recnext()) {
            QString lineKey;
            if (lines->ReadRecord() && lines->GetItemKey(lineKey, withPos2) == 0 && lineKey == key) {
                found = true;
                break;
            }
        }
        if (!found)
            continue; // no longer in the structure
        FormatLine(suffix);
        Lines << LineBuffer;
        TakenLines << TakenOf(suffix);
        if (!suffix.isEmpty())
            continue;
        // The further lines of the same item.
        const QString item = lines->ITEM_NO.Text(), pos = lines->POS_NO.Text();
        while (lines->recnext() && lines->ReadRecord() && lines->ITEM_NO.Text() == item &&
               lines->POS_NO.Text() == pos) {
            FormatLine(QString());
            Lines << LineBuffer;
            TakenLines << TakenOf(QString());
        }
    }
}

int TPartListBox::FormatLine(const QString &suffix) {
    TAssyPartTable &l = *TabPcsSse1;
    const QString childFact = l.FACTNOCHIL.Text(), child = l.PCS_NO.Text();
    QString &out = LineBuffer;
    if (IsTrue(l.HIDEREF.Text())) {
        out = QStringLiteral(" - ");
    } else {
        out = l.ITEM_NO.Text();
        if (!l.POS_NO.Text().isEmpty())
            out += QLatin1Char('-') + l.POS_NO.Text();
    }
    if (!suffix.isEmpty())
        out += QLatin1Char(' ') + suffix.mid(1).replace(QLatin1Char('@'), QLatin1Char('-'));
    out += kTab;

    if (!suffix.isEmpty()) {
        // A member reached through sets: the member's number, its quantity in the set, its texts.
        if (!TabSets3 || !TabSets3->FindSetLink(childFact + kTab + child, suffix))
            return 0;
        const QString memberFact = TabSets3->Fchil(), member = TabSets3->PcsLink();
        const QString quantity = TabSets3->Text(6).trimmed();
        QString setDescr = TabSets3->Text(4), setSpec = TabSets3->Text(5);
        out += memberFact + kTab;
        const bool found = SeekPart(memberFact, member);
        out += found && TabPcs1->hiddenNumber ? kHiddenNumber : FormatByTemplate(member, memberFact);
        out += kTab + quantity + kTab;
        out +=
            found ? PartDescription(TabPcs1->Descr(), TabPcs1->Spec()) : PartDescription(setDescr, setSpec);
        return 0;
    }

    if (!child.isEmpty()) {
        out += childFact + kTab;
        if (!l.ITEM_SET.Text().isEmpty()) {
            QString memberKey;
            const QString member =
                l.GetSetLink(memberKey, nullptr) ? memberKey.section(kTab, 1, 1) : QString();
            out += member.isEmpty() ? kHiddenNumber : FormatByTemplate(member, memberKey.section(kTab, 0, 0));
        } else {
            out += SeekPart(childFact, child) && TabPcs1->hiddenNumber ? kHiddenNumber
                                                                       : FormatByTemplate(child, childFact);
            if (IsTrue(l.LASSY.Text()))
                out += QStringLiteral("(S)");
        }
    } else {
        out += QStringLiteral("    ") + kTab + kHiddenNumber;
    }
    out += kTab + l.QTY.Text().trimmed() + kTab;

    if (child.isEmpty()) {
        // A text line: its own texts.
        l.GetLinkDescr();
        out += PartDescription(l.LinkDescription, l.LinkSpecification);
    } else if (!l.ITEM_SET.Text().isEmpty()) {
        QString memberKey;
        l.GetSetLink(memberKey, nullptr);
        const QString memberFact = memberKey.section(kTab, 0, 0), member = memberKey.section(kTab, 1, 1);
        out += QStringLiteral("- ");
        if (SeekPart(memberFact, member)) {
            out += PartDescription(TabPcs1->Descr(), TabPcs1->Spec());
        } else if (TabSets3 &&
                   TabSets3->FindSetLink(childFact + kTab + child, QLatin1Char('@') + l.ITEM_SET.Text())) {
            out += PartDescription(TabSets3->Text(4), TabSets3->Text(5));
        }
        out += QStringLiteral(" (Set ") + FormatByTemplate(child, childFact) + QLatin1Char(')');
    } else if (SeekPart(childFact, child)) {
        out += PartDescription(TabPcs1->Descr(), TabPcs1->Spec());
    }
    return 0;
}
