#include "print/pdf_page_copy.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

struct PdfPageCopy::Documents {
    QPDF source;
    QPDF copy;
};

namespace {

bool Fail(QString *why, const QString &reason) {
    if (why)
        *why = reason;
    return false;
}

} // namespace

PdfPageCopy::PdfPageCopy() = default;
PdfPageCopy::~PdfPageCopy() = default;

bool PdfPageCopy::Take(const QString &source, int first, int last, QString *why) {
    m_docs.reset();
    try {
        auto docs = std::make_unique<Documents>();
        // A damaged file is repaired as far as it can be; what was repaired is not the user's business.
        docs->source.setSuppressWarnings(true);
        docs->source.processFile(QFile::encodeName(source).constData());
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(docs->source).getAllPages();
        if (first < 0 || last < first || last >= int(pages.size()))
            return Fail(why, QStringLiteral("pages %1 to %2 are not among the document's %3")
                                 .arg(first + 1)
                                 .arg(last + 1)
                                 .arg(pages.size()));
        docs->copy.emptyPDF();
        docs->copy.setSuppressWarnings(true);
        QPDFPageDocumentHelper copy(docs->copy);
        // A page of another document is copied with everything it refers to.
        for (int page = first; page <= last; ++page)
            copy.addPage(pages[size_t(page)], false);
        m_docs = std::move(docs);
        return true;
    } catch (const std::exception &e) {
        return Fail(why, QString::fromLocal8Bit(e.what()));
    }
}

bool PdfPageCopy::Write(const QString &path, QString *why) {
    if (!m_docs)
        return Fail(why, QStringLiteral("no pages were taken"));
    try {
        // The writer keeps the name it is given until it writes.
        const QByteArray name = QFile::encodeName(path);
        QPDFWriter writer(m_docs->copy, name.constData());
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.setCompressStreams(true);
        writer.write();
        return true;
    } catch (const std::exception &e) {
        return Fail(why, QString::fromLocal8Bit(e.what()));
    }
}
