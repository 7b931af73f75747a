// Pages of a PDF document copied into a new PDF file as they are (their text, fonts and pictures), not
// drawn again: a PDF file printed from a PDF document keeps the document's own pages and size.
#pragma once

#include <QString>

#include <memory>

class PdfPageCopy {
public:
    PdfPageCopy();
    ~PdfPageCopy();
    PdfPageCopy(const PdfPageCopy &) = delete;
    PdfPageCopy &operator=(const PdfPageCopy &) = delete;

    // Reads `source` and takes its pages first..last (from 0, in that order). False, with the reason in
    // *why, when the document cannot be read or the range holds no page of it.
    bool Take(const QString &source, int first, int last, QString *why = nullptr);
    // Writes the pages taken as a new PDF file at `path`. False, with the reason in *why, when it
    // could not.
    bool Write(const QString &path, QString *why = nullptr);

private:
    struct Documents;
    std::unique_ptr<Documents> m_docs;
};
