/*
 * Turns catalogue records into the texts of one printed line, with a function each for a page
 * line, a set member and a recommended part. Each starts from an empty LineTexts and fills in what
 * applies, so a column without data stays empty. The six-column and five-column flags choose how
 * references, indents and markers look. Words come through the lookups of PartsListData, and
 * shared helpers place specifications and user fields.
 */
#include "print/parts_list_line.h"

#include "print/print_layout.h"
#include "util/load_text.h"

namespace {

// A field holding only blanks counts as not set.
bool Set(const QString &s) {
    return !s.trimmed().isEmpty();
}

QString Repeat(const QString &unit, int n) {
    return n > 0 ? unit.repeated(n) : QString();
}

// toInt() gives 0 for blank or non-numeric text, so such an indent adds nothing and such a
// position fails the 1 to 9 tests.
int Number(const QString &s) {
    return s.trimmed().toInt();
}

// Level 2 gives ". . ", "__" or ".."; with both flags set, the six-column form wins.
QString Indent(const PartsListData &d, int n) {
    if (d.searchSnSixColumns)
        return Repeat(QStringLiteral(". "), n);
    if (d.searchSnFiveColumns)
        return Repeat(QStringLiteral("_"), n);
    return Repeat(QStringLiteral("."), n);
}

// The unit of member and recommended lines.
QString MemberUnit(const PartsListData &d) {
    return d.searchSnSixColumns ? QStringLiteral(". ") : QStringLiteral("_");
}

// Each value after a blank and its label ("From SN ", "Up to SN ", "Model " in the interface language).
QString Applicability(const QString &from, const QString &to, const QString &model) {
    QString t;
    if (Set(from))
        t += QLatin1Char(' ') + LoadText(45048) + from.trimmed();
    if (Set(to))
        t += QLatin1Char(' ') + LoadText(45190) + to.trimmed();
    if (Set(model))
        t += QLatin1Char(' ') + LoadText(45081) + model.trimmed();
    return t;
}

// The column has to be shown and the append option off. Otherwise PlaceSpec() adds the
// specification to the description, even when the column is hidden.
bool SeparateSpec(const PrintLayoutData &layout) {
    return layout.Specification.Shown && layout.AppendSpecification == 0;
}

// The specification into its column, or after the description.
void PlaceSpec(const PartsListData &d, const PrintLayoutData &layout, LineTexts &t, const QString &spec) {
    const QString s = d.SpecText(spec).trimmed();
    if (SeparateSpec(layout))
        t.specification = s;
    else if (!s.isEmpty())
        t.description += QLatin1Char(' ') + s;
}

// Stores each value with its slot index, since hidden slots and empty values are skipped and the
// place in the list no longer tells the column.
void UserFields(const PartsListData &d, const PrintLayoutData &layout, const QString &factNo,
                const QString &partNo, bool dateForm, LineTexts &t) {
    if (!d.hasUserFields)
        return;
    const auto it = d.userFields.find(PartsListData::Key(factNo, partNo));
    if (it == d.userFields.end())
        return;
    const int n = std::min<int>(UserColumnSlots, int(d.userFieldNames.size()));
    for (int i = 0; i < n; ++i) {
        // A part may have fewer values than there are field names, so the index is checked against
        // its own list.
        if (!layout.UserColumns[size_t(i)].Shown || i >= it->second.size())
            continue;
        QString v = it->second[i];
        if (v.isEmpty())
            continue;
        if (dateForm && d.userFieldNames[i] == QLatin1String("Modified"))
            v = ModifiedDateText(v);
        t.userFields.emplace_back(i, v);
    }
}

} // namespace

QString HiddenPartText() {
    return QStringLiteral("       -       ");
}

// "2023-07-15" becomes "15JL23": month 7 takes the pair at offset 12. Text that does not fit the
// pattern comes back unchanged.
QString ModifiedDateText(const QString &v) {
    // Year-month-day: four digits, a separator, two digits, a separator, two digits.
    const auto digits = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            if (!v[i].isDigit())
                return false;
        return true;
    };
    // The length test has to come first, as digits() indexes without checking.
    if (v.size() < 10 || !digits(0, 4) || !digits(5, 2) || !digits(8, 2) || v[4].isDigit() || v[7].isDigit())
        return v;
    static const QString months = QStringLiteral("JAFEMRALMAJNJLAUSEOCNODE");
    const int month = v.mid(5, 2).toInt();
    QString pair;
    // Month 00 takes the first pair; above 12 the pair stays empty and only day and year are
    // joined.
    if (month <= 0)
        pair = months.left(2);
    else if (month <= 12)
        pair = months.mid(2 * (month - 1), 2);
    return v.right(2) + pair + v.mid(2, 2);
}

// Handles three kinds of line: without a part number, for a set, and for a plain part. The local
// part is looked up only for the last kind, and the user fields depend on it.
LineTexts FormatTopLine(const PartsListData &d, const PrintLayoutData &layout, const PrintLink &l) {
    LineTexts t;
    const bool posSet = Set(l.posNo);
    const QString posSuffix = posSet ? QLatin1Char('-') + l.posNo.trimmed() : QString();
    // Reference.
    if (l.hideRef) {
        // NS stands unless pos2, pcsNo and qty are all filled. Without the six-column flag a
        // hidden reference stays empty.
        if (d.searchSnSixColumns)
            t.reference = (!Set(l.pos2) || !Set(l.pcsNo) || !Set(l.qty)) ? QStringLiteral("NS")
                                                                         : l.itemNo.trimmed() + posSuffix;
    } else {
        QString item = l.itemNo;
        // The item is compared untrimmed, with its four leading blanks. Position 3 then gives
        // "A-3".
        if (d.searchSnFiveColumns && item == QLatin1String("    0") && Number(l.posNo) >= 1 &&
            Number(l.posNo) <= 9)
            item = QStringLiteral("A");
        t.reference = item.trimmed() + posSuffix;
        if (d.searchSnSixColumns && Set(l.pos2) && !Set(l.pcsNo) && !Set(l.qty))
            t.reference.clear();
    }

    // Part and manufacturer.
    const bool setLine = Set(l.itemSet);
    const PrintPart *part = nullptr;
    QString partNoStored; // for the shopping list
    if (!Set(l.pcsNo)) {
    } else if (setLine) {
        // Without a found member the number is masked and the manufacturer stays empty, which also
        // rules out the shopping list mark.
        if (l.setMember) {
            t.partNumber = l.setMember->pcsLink;
            t.manufacturer = l.setMember->fchil;
            partNoStored = l.setMember->pcsLink;
        } else {
            t.partNumber = HiddenPartText();
        }
    } else {
        part = d.FindPart(l.factNoChil, l.pcsNo);
        partNoStored = l.pcsNo;
        // A part missing from the table does not count as hidden: its number still prints, though
        // without the part's description.
        if (part && part->hidePartNo) {
            t.partNumber = HiddenPartText();
        } else {
            static const std::map<QChar, QString> calls = {
                {QLatin1Char('P'), QStringLiteral("Call Order Desk")},
                {QLatin1Char('V'), QStringLiteral("Refer to Orsek")},
                {QLatin1Char('1'), QStringLiteral("N.S.S.")},
                {QLatin1Char('2'), QStringLiteral("N.S.P.")},
                {QLatin1Char('3'), QStringLiteral("N.S.A.")},
                {QLatin1Char('4'), QStringLiteral("N.P.N.")}};
            // The first character of the remark code selects the phrase, so an empty code must be
            // ruled out before indexing it.
            const auto call = d.searchSnSixColumns && !l.grem.isEmpty() ? calls.find(l.grem[0]) : calls.end();
            t.partNumber = call != calls.end() ? call->second : d.Template(l.pcsNo, l.factNoChil);
            t.manufacturer = l.factNoChil;
        }
    }
    // Looks up the stored number, since the printed one may be formatted or replaced by a phrase.
    t.shopMark = !t.manufacturer.isEmpty() && d.InShopList(t.manufacturer, partNoStored);

    // Remarks and quantity.
    t.remarks = l.grem;
    // The blank goes in only when grem has text, so a lone lrem gets none in front.
    if (Set(l.lrem))
        t.remarks += (l.grem.isEmpty() ? QString() : QStringLiteral(" ")) + l.lrem;
    t.quantity = l.qty.trimmed();

    // Description.
    const int indent = Number(l.lIndent);
    if (!Set(l.pcsNo)) {
        t.description = Indent(d, indent) + d.DictText(l.descr);
        PlaceSpec(d, layout, t, l.spec);
    } else if (setLine) {
        t.description = QStringLiteral("- ");
        // The part table comes first; a member without an entry there falls back to the words in
        // its own set row.
        const PrintPart *member = l.setMember && Set(l.setMember->pcsLink)
                                      ? d.FindPart(l.setMember->fchil, l.setMember->pcsLink)
                                      : nullptr;
        if (member) {
            t.description += d.DictText(member->descr);
            PlaceSpec(d, layout, t, member->spec);
            t.internalNumber = member->interNo;
        } else if (l.setMember) {
            t.description += d.DictText(l.setMember->descr);
            PlaceSpec(d, layout, t, l.setMember->spec);
        }
    } else {
        t.description = Indent(d, indent);
        if (part) {
            t.description += d.DictText(part->descr);
            // Placed before the revision and applicability are added, so that an appended
            // specification stays next to the description.
            PlaceSpec(d, layout, t, part->spec);
            t.internalNumber = part->interNo;
        }
        if (Set(l.snNoChil))
            t.description += QLatin1Char(' ') + d.Revision(l.factNoChil, l.pcsNo, l.snNoChil);
        if (l.hasOpt)
            t.description += Applicability(l.fromSn, l.toSn, l.model);
    }
    if (l.lAssy)
        t.description += QStringLiteral("(S)");

    if (Set(l.pcsNo) && !setLine && part)
        UserFields(d, layout, part->factNo, part->partNo, d.searchSnFiveColumns, t);
    return t;
}

// naming supplies the position, base indent and applicability, m the part number and quantity, and
// depth the number of units put in front.
LineTexts FormatMemberLine(const PartsListData &d, const PrintLayoutData &layout, const PrintLink &naming,
                           const PrintSetRow &m, int depth) {
    LineTexts t;
    const QString unit = MemberUnit(d);
    const QString p = Repeat(unit, depth);
    const QString s = m.itemSet.trimmed();
    if (d.searchSnFiveColumns) {
        if (s.startsWith(QLatin1Char('Z'))) {
            t.reference = p + (d.dataLanguage == 0 ? QStringLiteral("REF") : QStringLiteral("RÉF"));
        } else if (s == QLatin1String("0") && Set(naming.posNo)) {
            // Position 3 gives "A3" without the depth prefix; position 12 at depth 1 gives "_-12".
            const int pos = Number(naming.posNo);
            t.reference = pos >= 1 && pos <= 9 ? QStringLiteral("A") + naming.posNo.trimmed()
                                               : p + QLatin1Char('-') + naming.posNo.trimmed();
        } else {
            t.reference = p + s;
        }
    } else if (d.searchSnSixColumns) {
        // The member's own number is not printed here: at depth 1 the text is ". " or ". NS".
        t.reference = p + (s.startsWith(QLatin1Char('Z')) ? QStringLiteral("NS") : QString());
    } else if (s != QLatin1String("0")) {
        t.reference = p + s;
    }

    // The sets layout level decides which manufacturer field forms the part key together with
    // pcsLink.
    const QString partFactNo = d.setsLayoutLevel == 0 ? m.factNo : m.fchil;
    const PrintPart *part = Set(m.pcsLink) ? d.FindPart(partFactNo, m.pcsLink) : nullptr;
    t.manufacturer = part ? naming.factNo : naming.factNoChil;
    t.partNumber = d.Template(m.pcsLink, m.fchil);
    t.shopMark = d.InShopList(t.manufacturer, m.pcsLink);
    if (d.setsLayoutLevel >= 2)
        t.remarks = m.grem.trimmed();
    if (part) {
        t.userType = part->type;
        t.manufacturerType = part->mType;
        t.internalNumber = part->interNo;
    }

    // The indent of the naming line and the depth add up: indent 2 at depth 1 gives three units.
    t.description = Repeat(unit, Number(naming.lIndent)) + p;
    const QString spec = d.SpecText(part ? part->spec : m.spec).trimmed();
    t.description += d.DictText(part ? part->descr : m.descr);
    // Tests the option itself, so unlike in PlaceSpec() a hidden column alone does not append the
    // specification. It also excludes the separate column below, which needs the option at 0.
    if (layout.AppendSpecification == 1 && !spec.isEmpty())
        t.description += QLatin1Char(' ') + spec;
    if (naming.hasOpt)
        t.description += Applicability(naming.fromSn, naming.toSn, naming.model);
    if (SeparateSpec(layout))
        t.specification = spec;
    t.quantity = m.qty.trimmed();

    // The date form depends on the part's manufacturer here, not on the five-column flag.
    if (part && Set(naming.pcsNo) && !Set(naming.itemSet))
        UserFields(d, layout, part->factNo, part->partNo, part->factNo == QLatin1String("QUEL"), t);
    return t;
}

LineTexts FormatRecommendedLine(const PartsListData &d, const PrintLayoutData &layout,
                                const PrintRecommended &r, int depth) {
    LineTexts t;
    const QString unit = MemberUnit(d);
    // One unit more than the depth, so even depth 0 is set off; with "_", depth 1 gives "__".
    t.reference = unit + Repeat(unit, depth);
    if (r.seqNo.startsWith(QLatin1Char('Z')))
        t.reference += QStringLiteral("NS");
    t.manufacturer = r.fchil;
    t.partNumber = r.pcsLink;
    // An unknown part leaves description and specification empty. The indent is "_" in every
    // flavour, unlike in the reference.
    if (const PrintPart *part = d.FindPart(r.fchil, r.pcsLink)) {
        t.description = Repeat(QStringLiteral("_"), depth) + d.DictText(part->descr);
        PlaceSpec(d, layout, t, part->spec);
    }
    const QString q = r.qty.trimmed();
    // Only an all-digit quantity is brought to at least two digits: "007" becomes "07" and "0123"
    // becomes "123". Others, such as "2 m", are just trimmed.
    bool digits = !q.isEmpty();
    for (QChar c : q)
        digits = digits && c.isDigit();
    if (digits) {
        QString v = q;
        // Stops at one character so that "000" keeps a digit and prints as "00".
        while (v.size() > 1 && v[0] == QLatin1Char('0'))
            v.remove(0, 1);
        t.quantity = v.rightJustified(2, QLatin1Char('0'));
    } else {
        t.quantity = q;
    }
    return t;
}
