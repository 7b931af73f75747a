// The link record of a drawing window: what a hotspot's key, a redline link or a parts-list row
// stands for in the catalogue, filled by the window's ResolveHotspotLink.
#pragma once

#include <QString>

struct HotspotLink {
    int LinkResolved = 0;
    int LinkHasKey = 0;
    int LinkSameItemFollows = 0;
    QString LinkSetCodes; // from the first "@" of the key on
    QString LinkFactNo;   // manufacturer of the linked item
    QString LinkFactName;
    QString LinkFactAlias;
    QString LinkPartNo; // empty when the number is hidden
    QString LinkInternalNo;
    QString LinkCaption;         // the menu's description line
    QString LinkDescriptionCode; // the description as stored when the catalogue has a dictionary
    QString LinkPartType;
    QString LinkPartMType;
    QString LinkGlobalRemark;
    QString LinkLocalRemark;
    int LinkNotInAssy = 0;
    // The set the line belongs to (a kit line or a member chosen by "@" codes); empty when none.
    QString LinkSetFactNo, LinkSetPartNo;
    int LinkNumberHidden = 0;
    int LinkCanAdd = 0;
    int LinkNotPurchasable = 0; // the part's first VARIOUS flag: the reason Add is not offered
    int LinkHasText = 0;
    int LinkHasServerText = 0;
    int LinkIsAssembly = 0;
    int LinkType = 0;
    int LinkHasUserFields = 0;
    int LinkIsSetSelection = 0;
    int LinkIsSet = 0;
    int LinkHasRecommended = 0;
    int LinkHasInternalRows = 0;
    QString LinkSeeFactNo;
    QString LinkSeeNumber;
    QString LinkSeeCaption;
};
