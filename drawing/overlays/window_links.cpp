// Link resolution of a hotspot's key and the link states of every hotspot.
#include "drawing/draw_options.h"
#include "drawing/draw_overlays.h"
#include "drawing/pel_draw_window.h"

namespace {

// Finds the parts behind hotspot keys, in two separate ways. ResolveHotspotLink clears the link
// fields of the window and fills them for one key, while RefreshHotspotLinks goes through
// m_hotspots and sets only linkState, the number DrawHotspotLinkStates turns into a colour. Both
// look up the structure line under OnView.Key first, then the set member where the line or key
// calls for one, then the part. The captions are put together from the texts of the part, the line
// or the set row, through the dictionary when the data has one.
QString Joined(const QString &a, const QString &b) {
    if (b.isEmpty())
        return a;
    return a.isEmpty() ? b : a + QLatin1Char(' ') + b;
}

void AppendExtra(QString &caption, const QString &extra) {
    if (!extra.isEmpty())
        caption += QLatin1Char(' ') + extra;
}

} // namespace

// ResolvedLine isn't reset here and keeps the last line that was found, so it says nothing about
// whether the latest key matched.
void TPelDrawWindow::ClearLink() {
    Link = HotspotLink{};
    LinkKey.clear();
    LinkAssemblyKey.clear();
    LinkNavigationText.clear();
    LinkPositionKey.clear();
    PartServerText.clear();
}

// A given key wins over the index, even when it is empty; without one, the index counts from 1 as
// HitTestHotspot returns it. The result is LinkResolved, and on 0 some fields, such as LinkHasKey,
// may still be set.
int TPelDrawWindow::ResolveHotspotLink(int index, const QString *key, int linkType) {
    ClearLink();
    Link.LinkType = linkType;
    if (!m_overlays)
        return Link.LinkResolved;
    DrawOverlays &data = OverlayData();
    OverlayView &hooks = ::Service<OverlayView>::Get();
    const bool dict = data.HasDictionary();
    const QString language = dict ? hooks.DataLanguage() : QString();
    QString text;
    if (key)
        text = *key;
    else if (index >= 1 && index <= int(m_hotspots.size()))
        text = m_hotspots[size_t(index - 1)].FullKey();
    // Taken before the set codes are cut off, so a key made up of "@" and codes alone still counts
    // as a key.
    Link.LinkHasKey = text.isEmpty() ? 0 : 1;
    // Typed links are not resolved.
    if (linkType != 0 || (!text.isEmpty() && text.at(0).unicode() >= 1 && text.at(0).unicode() <= 6))
        return 0;
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        Link.LinkIsSetSelection = 1;
        // The "@" stays with the codes: "12@AB" leaves "12" to look up and "@AB" as codes, which
        // are kept to 31 characters with the sign.
        Link.LinkSetCodes = text.mid(at).left(31);
        text.truncate(at);
    }
    StructureLine line;
    if (!data.SeekLine(OnView.Key, text, line)) {
        const int hasKey = Link.LinkHasKey;
        // This also drops the set selection and codes just taken from the key.
        Link = HotspotLink{};
        Link.LinkHasKey = hasKey; // the menu tells an unmatched key from an empty one
        return 0;
    }
    ResolvedLine = {OnView.Assembly(), line.itemNo, line.posNo};
    // An empty posNo keeps its place when pos2 follows: item 5 with pos2 "b" gives "5||b", and
    // item 5 with posNo "2" alone gives "5|2".
    LinkPositionKey = line.itemNo;
    if (!line.posNo.isEmpty() || !line.pos2.isEmpty())
        LinkPositionKey += QLatin1Char('|') + line.posNo;
    if (!line.pos2.isEmpty())
        LinkPositionKey += QLatin1Char('|') + line.pos2;
    const QString tab(QLatin1Char('\t'));
    // Besides returning the text, this stores the description code when there is a dictionary, so
    // it is for the link's own caption only. The caption of the "see" part is built without it, or
    // that part's code would replace this one.
    const auto describe = [&](const QString &descr, const QString &spec) {
        if (dict)
            Link.LinkDescriptionCode = descr;
        // With a dictionary the part's specification is a dictionary code too, as in the parts list.
        return Joined(dict ? data.DictText(descr, language) : descr,
                      dict ? data.SpecText(spec, language) : spec);
    };
    // A set whose member is missing is named by the SETS row's texts (the set part's without a row).
    const auto setRowCaption = [&](const QString &codes, const QString &descr, const QString &spec) {
        QString rowDescr, rowSpec;
        if (data.SetRowTexts(line, codes, rowDescr, rowSpec))
            return describe(rowDescr, rowSpec);
        return describe(descr, spec);
    };
    // The part fields shared by plain lines and set members.
    const auto takePart = [&](const LinkPart &part) {
        Link.LinkPartType = part.type;
        Link.LinkPartMType = part.mtype;
        Link.LinkIsSet = part.isSet;
        Link.LinkHasRecommended = part.hasRecommended;
        Link.LinkHasText = part.hasText;
        Link.LinkNumberHidden = part.hideNumber;
        // A hidden number is taken out of the link, so LinkPartNo has to be set before this runs.
        // LinkCanAdd is only raised here, never lowered; callers that must forbid adding clear it
        // afterwards.
        if (part.hideNumber)
            Link.LinkPartNo.clear();
        else
            Link.LinkCanAdd = 1;
    };
    // Builds nine fields joined by tabs, with "|" standing in for an empty internal number. A
    // second call replaces the text of the first, which is how a set member takes the place of its
    // set part.
    const auto serverText = [&](const LinkPart &part) {
        QString name, alias, assyName, assyAlias;
        data.ReadManufacturer(part.factNo, name, alias);
        const QStringList assy = OnView.Assembly().split(QLatin1Char('\t'));
        const QString assyFact = assy.value(0);
        // The part and the assembly often share a manufacturer number; the alias already read then
        // serves for both.
        if (assyFact == part.factNo)
            assyAlias = alias;
        else
            data.ReadManufacturer(assyFact, assyName, assyAlias);
        PartServerText =
            QStringList{part.factNo,   alias,
                        part.number,   part.interno.isEmpty() ? QStringLiteral("|") : part.interno,
                        assyFact,      assyAlias,
                        assy.value(1), line.itemNo,
                        line.posNo}
                .join(tab);
        Link.LinkHasServerText = 1;
    };

    if (Link.LinkIsSetSelection) {
        // The codes follow the position directly, as in "5|2@AB", so each selection at one
        // position has its own key.
        LinkPositionKey += Link.LinkSetCodes;
        Link.LinkSetFactNo = line.factNoChil;
        Link.LinkSetPartNo = line.pcsNo;
        LinkKey = line.factNoChil + tab + line.pcsNo;
        QString memberFact, memberNo;
        Link.LinkResolved = data.FindSetLink(line, Link.LinkSetCodes, memberFact, memberNo) ? 1 : 0;
        // When no member matches, the link stays unresolved, with LinkKey still naming the set
        // part and no caption.
        if (Link.LinkResolved) {
            LinkPart part;
            if (!memberNo.isEmpty() && data.ReadPart(memberFact, memberNo, part)) {
                Link.LinkFactNo = memberFact;
                Link.LinkPartNo = memberNo;
                // The closing tab leaves an empty third field, the place where the key of a plain
                // line holds snNoChil.
                LinkKey = memberFact + tab + memberNo + tab;
                takePart(part);
                serverText(part);
                // Has to come after takePart, which may just have allowed adding.
                if (part.various1) {
                    Link.LinkCanAdd = 0;
                    Link.LinkNotPurchasable = 1;
                }
                Link.LinkCaption = describe(part.descr, part.spec);
                Link.LinkInternalNo = part.interno;
                Link.LinkHasUserFields = part.hasUserFields;
                Link.LinkHasInternalRows = part.hasInternalRows;
                if (part.isAssembly)
                    LinkAssemblyKey = LinkKey;
            } else {
                // The set link was found but its part can't be read: the link still counts as
                // resolved, with a caption from the set row, but has no key and can't be added.
                Link.LinkCanAdd = 0;
                LinkKey.clear();
                Link.LinkCaption = setRowCaption(Link.LinkSetCodes, QString(), QString());
            }
        }
    } else {
        Link.LinkGlobalRemark = line.grem.left(8);
        Link.LinkLocalRemark = line.lrem;
        Link.LinkNotInAssy = line.notInAssy ? 1 : 0;
        LinkKey = line.factNoChil + tab + line.pcsNo + tab + line.snNoChil;
        if (!line.seeNumber.isEmpty()) {
            LinkPart see;
            if (data.ReadPart(line.seeFactNo, line.seeNumber, see)) {
                Link.LinkSeeFactNo = line.seeFactNo;
                Link.LinkSeeNumber = line.seeNumber;
                Link.LinkSeeCaption = Joined(dict ? data.DictText(see.descr, language) : see.descr,
                                             dict ? data.SpecText(see.spec, language) : see.spec);
            }
        }
        // LinkKey and LinkPositionKey are final by now in this branch, and the navigation text
        // copies both.
        if (line.lassy) {
            Link.LinkIsAssembly = 1;
            LinkAssemblyKey = LinkKey;
            LinkNavigationText = OnView.Assembly() + tab + LinkKey + tab + LinkPositionKey;
        }
        Link.LinkFactNo = line.factNoChil;
        Link.LinkPartNo = line.pcsNo;
        LinkPart part;
        // A line without a part number is text only. takePart isn't run for it, so LinkCanAdd
        // stays 0.
        if (line.pcsNo.isEmpty()) {
            Link.LinkCaption = describe(line.descr, line.spec);
            AppendExtra(Link.LinkCaption, line.rnote);
        } else if (data.ReadPart(line.factNoChil, line.pcsNo, part)) {
            takePart(part);
            serverText(part);
            if (!line.itemSet.isEmpty()) {
                QString memberFact, memberNo;
                // The set part's own number moves to the LinkSet fields; LinkPartNo is filled
                // again only when a member is found.
                Link.LinkPartNo.clear();
                Link.LinkSetFactNo = line.factNoChil;
                Link.LinkSetPartNo = line.pcsNo;
                LinkPart member;
                const bool found = data.GetSetLink(line, memberFact, memberNo);
                if (found)
                    Link.LinkPartNo = memberNo;
                if (found && data.ReadPart(memberFact, memberNo, member)) {
                    Link.LinkCaption = describe(member.descr, member.spec);
                    Link.LinkInternalNo = member.interno;
                    Link.LinkHasUserFields = member.hasUserFields;
                    Link.LinkHasInternalRows = member.hasInternalRows;
                    if (member.various1) {
                        Link.LinkCanAdd = 0;
                        Link.LinkNotPurchasable = 1;
                    }
                    AppendExtra(Link.LinkCaption, line.rnote);
                    serverText(member);
                } else {
                    // Takes back what takePart allowed for the set part, since no member can be
                    // named. The server text remains that of the set part.
                    Link.LinkCanAdd = 0;
                    Link.LinkCaption =
                        setRowCaption(QStringLiteral("@") + line.itemSet, part.descr, part.spec);
                    AppendExtra(Link.LinkCaption, line.rnote);
                }
            } else {
                Link.LinkCaption = describe(part.descr, part.spec);
                AppendExtra(Link.LinkCaption, line.rnote);
                AppendExtra(Link.LinkCaption, data.RevisionText(line));
                // The limits are added in this order, each only when filled: from 100 to 200 adds
                // "From SN 100 Up to SN 200" to the caption.
                if (line.hasOpt) {
                    if (!line.fromSn.isEmpty())
                        AppendExtra(Link.LinkCaption, QStringLiteral("From SN ") + line.fromSn);
                    if (!line.toSn.isEmpty())
                        AppendExtra(Link.LinkCaption, QStringLiteral("Up to SN ") + line.toSn);
                    if (!line.model.isEmpty())
                        AppendExtra(Link.LinkCaption, QStringLiteral("Model ") + line.model);
                }
                Link.LinkInternalNo = part.interno;
                Link.LinkHasUserFields = part.hasUserFields;
                Link.LinkHasInternalRows = data.HasInternalNumbersTable() && part.hasInternalRows;
                if (part.various1) {
                    Link.LinkCanAdd = 0;
                    Link.LinkNotPurchasable = 1;
                }
            }
        }
        // Tells that the line was found, not that its part could be read; with an unreadable part
        // the caption is empty.
        Link.LinkResolved = 1;
        StructureLine next;
        // Reads into a separate StructureLine because line is still needed for the comparison. The
        // flag is 1 only when both item and position are the same.
        Link.LinkSameItemFollows =
            data.NextLine(next) && next.itemNo == line.itemNo && next.posNo == line.posNo ? 1 : 0;
    }
    // Comes after the last addition, so the limit holds for the captions of both branches.
    Link.LinkCaption.truncate(302);
    QString name, alias;
    if (data.ReadManufacturer(Link.LinkFactNo, name, alias)) {
        Link.LinkFactName = name;
        Link.LinkFactAlias = alias;
    }
    return Link.LinkResolved;
}

// In list mode state 1 marks what is in the shopping list; otherwise states 1 to 4 come from the
// part's type. With the list closed, or with noTypes outside list mode, the call only clears the
// states. It doesn't repaint.
void TPelDrawWindow::RefreshHotspotLinks(int listMode, int noTypes) {
    if (!m_overlays)
        return;
    DrawOverlays &data = OverlayData();
    OverlayView &hooks = ::Service<OverlayView>::Get();
    const bool listOpen = ShoppingListIsOpen();
    const QString tab(QLatin1Char('\t'));
    for (Hotspot &h : m_hotspots) {
        // Cleared first, because every early exit below means no outline.
        h.linkState = 0;
        if (h.kind == 0 || h.kind == 6 || (listMode && !listOpen))
            continue;
        StructureLine line;
        // Only the first seven characters of the key are looked up here.
        if (!data.SeekLine(OnView.Key, h.key.left(7), line) || line.pcsNo.isEmpty())
            continue;
        QString fact = line.factNoChil, number = line.pcsNo;
        if (h.hasExtra) {
            QString mf, mn;
            if (data.FindSetLink(line, h.extra, mf, mn)) {
                fact = mf;
                number = mn;
            } else {
                // An extra that matches no set member must not fall back to the set part's own
                // number.
                number.clear();
            }
        }
        if (listMode) {
            bool in = hooks.InShoppingList(fact + tab + number);
            // The set part itself may be absent from the list while its member is in it, so the
            // member is asked for as well.
            if (!in && !line.itemSet.isEmpty()) {
                QString mf, mn;
                in = data.GetSetLink(line, mf, mn) && hooks.InShoppingList(mf + tab + mn);
            }
            if (in)
                h.linkState = 1;
            continue;
        }
        // Without an extra the hotspot doesn't say which member it means, so a set line gets no
        // type colour.
        if (!line.itemSet.isEmpty() && !h.hasExtra)
            continue;
        LinkPart part;
        if (!data.ReadPart(fact, number, part) || noTypes)
            continue;
        int type = 0;
        // VPT goes before VF when both are on. It reads the type as a number, and text that isn't
        // one gives 0; VF counts the first letter from A, so "A" gives 1 and "d" gives 4.
        if (ViewerOption(QStringLiteral("VPT")) || DrawOptions().Get(DrawOption::VPT))
            type = part.type.trimmed().toInt();
        else if ((ViewerOption(QStringLiteral("VF")) || DrawOptions().Get(DrawOption::VF)) &&
                 !part.mtype.isEmpty())
            type = part.mtype.at(0).toUpper().unicode() - 64;
        // Other values, such as 5 from the letter "E", leave the hotspot without an outline.
        if (type >= 1 && type <= 4)
            h.linkState = uint8_t(type);
    }
}
