// Service manuals of the sample catalogue: a PDF workshop manual with a bookmark per chapter, and HTML
// manuals with a page per data language, written beside the catalogue.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One page of a written PDF: its outline title (empty: none) and its lines of text.
struct DemoPdfPage {
    QString title;
    QStringList lines;
    int level = 0; // 0 a top bookmark, 1 under the last top one
};

// A small PDF (Helvetica, Letter pages) whose outline holds every titled page. Titles and text are
// written in Latin-1.
QByteArray DemoPdf(const QList<DemoPdfPage> &pages);

// The manual file names as SERV_MASTER HELPFILE holds them, and their kinds (2 PDF, 3 HTML).
QString DemoManualFile(const QString &maker, int manual);
int DemoManualKind(int manual);
// The topics a link may carry: the bookmark titles of the PDF manual and the anchors of the HTML ones.
QString DemoManualTopic(int chapter, int section);

// Where the manuals go (the catalogue's data folder); empty: none are written.
void SetDemoManualFolder(const QString &folder);
QString DemoManualFolder();

// Writes the manuals of `makers` under folder/MANUALS; false when a file could not be written.
bool WriteDemoManuals(const QString &folder, const QStringList &makers);
