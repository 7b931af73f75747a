#include "data/overlong_text.h"

#include "data/catalogue.h"
#include "data/dao_engine.h"
#include "data/data_log.h"
#include "platform/message_box.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <atomic>
#include <mutex>

namespace {

std::mutex noted;
QStringList fields;  // told or about to be
QStringList waiting; // not yet told
bool deliveryPosted = false;

void Deliver() {
    QStringList told;
    {
        std::lock_guard lock(noted);
        told.swap(waiting);
        deliveryPosted = false;
    }
    if (!told.isEmpty())
        ShowMessageBox(OverlongTextMessage(told), MB_OK | MB_ICONWARNING, QStringLiteral("Catalogue"));
}

} // namespace

QString OverlongTextMessage(const QStringList &list) {
    return QStringLiteral(
               "The catalogue holds texts longer than their fields: %1.\n\nPelmora reads and shows "
               "them cut to the field's width.")
        .arg(list.join(QStringLiteral(", ")));
}

namespace {

std::atomic<bool> releasePosted{false};
thread_local quint64 cutOnThisThread = 0;

// The pages the engine cached while it walked an over-long text's overflow chain are let go once the
// action that read it is over: the cache does not keep tens of megabytes of a text that is read cut.
void ReleaseCatalogueCache() {
    releasePosted = false;
    if (CDaoDatabase *db = DbHandle(0); db && db->IsOpen())
        sqlite3_db_release_memory(db->Handle());
}

} // namespace

quint64 OverlongTextsCut() {
    return cutOnThisThread;
}

void NoteOverlongText(const QString &table, const QString &column) {
    ++cutOnThisThread;
    if (QCoreApplication::instance() && !releasePosted.exchange(true))
        QMetaObject::invokeMethod(QCoreApplication::instance(), &ReleaseCatalogueCache, Qt::QueuedConnection);
    const QString field = (table.isEmpty() ? QString() : table.toUpper() + QLatin1Char('.')) +
                          (column.isEmpty() ? QStringLiteral("?") : column.toUpper());
    bool post = false;
    {
        std::lock_guard lock(noted);
        if (fields.contains(field))
            return;
        fields.append(field);
        waiting.append(field);
        post = !deliveryPosted;
        deliveryPosted = true;
    }
    qCWarning(lcData).noquote() << "over-long text cut:" << field;
    if (post && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &Deliver, Qt::QueuedConnection);
}

QStringList OverlongTextFields() {
    std::lock_guard lock(noted);
    return fields;
}

void ForgetOverlongTexts() {
    std::lock_guard lock(noted);
    fields.clear();
    waiting.clear();
}
