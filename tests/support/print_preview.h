// The print preview's own Print, as the user presses it, for tests that print from a preview.
#pragma once

#include <QAction>
#include <QPrintPreviewDialog>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace support {

// An answer to a print preview: its Print triggered, which opens the print dialog. A failure, and the
// preview closed, when the dialog is not a preview or has no Print.
inline void PrintFromPreview(QWidget *w) {
    auto *preview = qobject_cast<QPrintPreviewDialog *>(w);
    ASSERT_NE(preview, nullptr) << w->metaObject()->className();
    for (QAction *a : preview->findChildren<QAction *>())
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Print")) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "the preview has no Print";
    preview->reject();
}

} // namespace support
