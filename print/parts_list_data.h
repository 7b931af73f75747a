// What the printed parts list of one assembly page is made of, read from the catalogue once before the
// first page: the lines in table order, the parts they name, recommended parts, set members, remarks
// and user-defined fields, with the catalogue's flavour flags and lookups.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

// One SETS row: a member of the set FACTNO/PCS_NO.
struct PrintSetRow {
    QString factNo, partNo, itemSet, descr, spec, qty, fchil, pcsLink, grem;
};

// One line (link) of the assembly page.
struct PrintLink {
    QString factNo, itemNo, posNo, pos2, snNoChil, factNoChil, pcsNo, qty, itemSet, grem, lrem, lIndent;
    QString descr, spec; // the link's own description code and specification (lines without a part)
    bool hideRef = false, lAssy = false, hasOpt = false;
    QString fromSn, toSn, model;          // applicability when hasOpt
    std::optional<PrintSetRow> setMember; // a set line's member, found through the link
};

struct PrintPart {
    QString factNo, partNo, descr, spec, interNo, type, mType;
    bool hidePartNo = false;
    bool expandSet = false;     // a set whose second VARIOUS flag is '1'
    bool hasRecomParts = false; // marked as having recommended parts
};

struct PrintRecommended {
    QString seqNo, fchil, pcsLink, qty;
};

struct PartsListData {
    std::vector<PrintLink> lines;
    std::map<QString, PrintPart> parts;                           // by FACTNO tab PCS_NO
    std::map<QString, std::vector<PrintRecommended>> recommended; // by the part's key
    std::map<QString, std::vector<PrintSetRow>> setMembers;       // by the set's key, in member order
    std::map<QString, QString> globalRemarks, localRemarks;       // code: text in the data language
    std::map<QString, QStringList> userFields;                    // by the part's key: values in field order

    // Catalogue flavour.
    bool searchSnSixColumns = false;
    bool searchSnFiveColumns = false;
    bool recomPartsOpen = false;
    bool hasDictionary = false;
    bool hasUserFields = false;
    QStringList userFieldNames;
    int setsLayoutLevel = 0;
    int dataLanguage = 0; // index of the data language

    // Shopping list: open, its name and the keys it holds (FACTNO tab PCS_NO).
    bool shopListOpen = false;
    QString shopListName;
    std::set<QString> shopList;

    QString assemblyFactNo; // manufacturer of the printed assembly
    QString headerText;     // the page header; empty for a hidden assembly

    // Lookups; unset ones return the code or number unchanged, or nothing.
    std::function<QString(const QString &code)> dictText;
    // The specification's words; unset, dictText's.
    std::function<QString(const QString &code)> specText;
    std::function<QString(const QString &number, const QString &factNo)> formatByTemplate;
    std::function<QString(const QString &factNo, const QString &partNo, const QString &revision)>
        revisionText;

    static QString Key(const QString &factNo, const QString &partNo) {
        return factNo + QLatin1Char('\t') + partNo;
    }
    const PrintPart *FindPart(const QString &factNo, const QString &partNo) const;
    // Descriptions and specifications are stored as dictionary codes when the catalogue has a dictionary.
    QString DictText(const QString &code) const;
    QString SpecText(const QString &code) const;
    QString Template(const QString &number, const QString &factNo) const;
    QString Revision(const QString &factNo, const QString &partNo, const QString &revision) const;
    // The part's recommended parts when they are printed (flavour, table and mark); else none.
    const std::vector<PrintRecommended> *RecommendedShown(const PrintPart *part) const;
    bool InShopList(const QString &factNo, const QString &partNo) const;
};
