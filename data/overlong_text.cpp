#include "data/overlong_text.h"

#include "data/catalogue.h"
#include "data/dao_engine.h"
#include "data/data_log.h"
#include "platform/message_box.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <atomic>
#include <malloc.h>
#include <mutex>

namespace {

std::mutex noted;
QStringList fields;  // met in this catalogue
QStringList waiting; // met and not told yet
bool deliveryPosted = false;
int holds = 0; // OverlongTextsHeld alive

// Each field is told once: the message names the fields met since the last one.
void Deliver() {
    QStringList names;
    {
        std::lock_guard lock(noted);
        deliveryPosted = false;
        if (holds > 0)
            return;
        names.swap(waiting);
    }
    if (!names.isEmpty())
        ShowMessageBox(OverlongTextMessage(names), MB_OK | MB_ICONWARNING, QStringLiteral("Catalogue"));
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
#if defined(__GLIBC__)
    // The allocator keeps what was freed for reuse; the pages an over-long text passed through go back.
    malloc_trim(0);
#endif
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
    bool post = false, met = false;
    {
        std::lock_guard lock(noted);
        if (!fields.contains(field)) {
            fields.append(field);
            met = true;
            waiting.append(field);
        }
        // Any cut after the holds end tells those met while they lasted.
        post = !waiting.isEmpty() && holds == 0 && !deliveryPosted;
        deliveryPosted = deliveryPosted || post;
    }
    if (met)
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

OverlongTextsHeld::OverlongTextsHeld() {
    std::lock_guard lock(noted);
    ++holds;
}

OverlongTextsHeld::~OverlongTextsHeld() {
    std::lock_guard lock(noted);
    --holds;
}
