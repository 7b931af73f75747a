/*
 * Takes over the listed URL schemes while the object lives, so openUrl calls `Open`, which appends
 * to `opened`. Qt finds the slot by its name at run time.
 */
#include "tests/support/desktop_opens.h"

#include <QDesktopServices>

namespace support {

namespace {
constexpr const char *kSchemes[] = {"file", "http", "https", "mailto"};
}

DesktopOpens::DesktopOpens() {
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

DesktopOpens::~DesktopOpens() {
    for (const char *scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void DesktopOpens::Open(const QUrl &url) {
    opened.append(url);
}

} // namespace support
