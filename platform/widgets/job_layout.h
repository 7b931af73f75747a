// The page set-up of one print job. The application's printer is shared: its choice of printer and
// output is everyone's, but what a job sets on it (margins, orientation, page range) is that job's own
// and goes back when the job ends, whether it printed, failed or was cancelled.
#pragma once

#include <QPageLayout>
#include <QPrinter>

class JobLayout {
public:
    explicit JobLayout(QPrinter &printer)
        : m_printer(printer), m_layout(printer.pageLayout()), m_range(printer.printRange()),
          m_from(printer.fromPage()), m_to(printer.toPage()), m_copies(printer.copyCount()) {}
    ~JobLayout() {
        m_printer.setPageLayout(m_layout);
        m_printer.setPrintRange(m_range);
        m_printer.setFromTo(m_from, m_to);
        m_printer.setCopyCount(m_copies);
    }
    JobLayout(const JobLayout &) = delete;
    JobLayout &operator=(const JobLayout &) = delete;

    // The layout the printer had when the job began.
    const QPageLayout &Before() const { return m_layout; }

private:
    QPrinter &m_printer;
    QPageLayout m_layout;
    QPrinter::PrintRange m_range;
    int m_from, m_to, m_copies;
};
