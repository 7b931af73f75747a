/*
 * Switches the back end's reading order by statements sent over the open catalogue's own
 * connection, so a catalogue must be open at both ends of the object's life.
 */
#include "tests/support/unordered_reads.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "tests/support/sqlite_order.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace support {

UnorderedReadsStandOut::UnorderedReadsStandOut() : server(CatalogueSession.IsSql) {
    Set(true);
}

UnorderedReadsStandOut::~UnorderedReadsStandOut() {
    Set(false);
}

// Off restores a default, not the setting found: on SQLite 1 again if the process reads backwards,
// on the server index scans on. The `false` makes set_config last for the session.
void UnorderedReadsStandOut::Set(bool on) {
    QStringList statements;
    if (!server)
        statements << QStringLiteral("PRAGMA reverse_unordered_selects = %1")
                          .arg(on || UnorderedReadsReversed() ? 1 : 0);
    for (const char *scan : {"indexscan", "indexonlyscan", "bitmapscan"})
        if (server)
            statements << QStringLiteral("SELECT set_config('enable_%1', '%2', false)")
                              .arg(QLatin1String(scan), on ? QLatin1String("off") : QLatin1String("on"));
    for (const QString &statement : statements) {
        const CatalogueRows r = QueryCatalogue(statement, {});
        EXPECT_TRUE(r.ok) << statement.toStdString() << ": " << r.error.toStdString();
    }
}

} // namespace support
