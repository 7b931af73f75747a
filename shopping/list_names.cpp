/*
 * Makes typed list names fit for files and finds the lists in a folder by their .MDB files,
 * leaving out reserved names.
 */
#include "shopping/list_names.h"

#include <QDir>

// "A/B:1" becomes "A_B_1"; reserved names are not tested here.
QString CleanNewListName(const QString &name) {
    QString out = name;
    for (QChar &c : out)
        if (QStringView(u"\"*/:<>?\\|").contains(c))
            c = QLatin1Char('_');
    return out.left(MaxListNameLength);
}

bool IsReservedListName(const QString &name) {
    static const char *const reserved[] = {"ANNOT",   "DRAWING", "FACT",     "NOTES",   "PCS",     "PCSSSE",
                                           "PRODUCT", "SERVDB",  "SERVFILE", "SETS",    "SPECIAL", "SSE",
                                           "SSEDRAW", "SSENOTE", "SSESSE",   "XREF",    "ZTBL",    "ZIND",
                                           "VENDOR",  "OPTION",  "OPTIONS",  "PELMORA", "PARTPROP"};
    for (const char *r : reserved)
        if (name.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList ListNamesInFolder(const QString &folder) {
    QStringList names;
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString &file : files) {
        // The length test drops a file called just ".MDB", which would give an empty name.
        if (file.size() <= 4 || !file.endsWith(QLatin1String(".MDB"), Qt::CaseInsensitive))
            continue;
        const QString name = file.left(file.size() - 4);
        if (!IsReservedListName(name))
            names << name;
    }
    // The default sort is case-sensitive, so "Zeta" comes before "alpha".
    names.sort();
    return names;
}
