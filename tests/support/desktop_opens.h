// The desktop's programs for documents and addresses (QDesktopServices::openUrl), replaced by a recorder
// for the life of the object: nothing is started.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace support {

class DesktopOpens : public QObject {
    Q_OBJECT
public:
    DesktopOpens();
    ~DesktopOpens() override;
    QList<QUrl> opened;

public slots:
    void Open(const QUrl &url);
};

} // namespace support
