/*
 * Answers the lookups behind the printed lines: parts, texts, recommended parts and shopping list
 * membership. Maps are searched by the tab-joined key, and optional callbacks are tested before
 * use because calling an empty std::function throws.
 */
#include "print/parts_list_data.h"

const PrintPart *PartsListData::FindPart(const QString &factNo, const QString &partNo) const {
    const auto it = parts.find(Key(factNo, partNo));
    return it == parts.end() ? nullptr : &it->second;
}

QString PartsListData::DictText(const QString &code) const {
    if (!hasDictionary || !dictText)
        return code;
    return dictText(code);
}

QString PartsListData::SpecText(const QString &code) const {
    // Falling back through DictText() keeps the code itself when there is no dictionary.
    if (!hasDictionary || !specText)
        return DictText(code);
    return specText(code);
}

QString PartsListData::Template(const QString &number, const QString &factNo) const {
    return formatByTemplate ? formatByTemplate(number, factNo) : number;
}

QString PartsListData::Revision(const QString &factNo, const QString &partNo, const QString &revision) const {
    return revisionText ? revisionText(factNo, partNo, revision) : QString();
}

// Accepts the null that FindPart() may return, and turns an empty list into null so that a
// non-null result has entries.
const std::vector<PrintRecommended> *PartsListData::RecommendedShown(const PrintPart *part) const {
    if (!part || !(searchSnFiveColumns || searchSnSixColumns) || !recomPartsOpen || !part->hasRecomParts)
        return nullptr;
    const auto it = recommended.find(Key(part->factNo, part->partNo));
    return it == recommended.end() || it->second.empty() ? nullptr : &it->second;
}

bool PartsListData::InShopList(const QString &factNo, const QString &partNo) const {
    return shopListOpen && shopList.count(Key(factNo, partNo)) > 0;
}
