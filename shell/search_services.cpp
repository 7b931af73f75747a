/*
 * Answers what the search and browse dialogs ask for from the global options record and a few
 * program globals. No option is copied here, so each call sees the record as it stands; while
 * there is none, the getters fall back to fixed values. A change of catalogue runs the other way:
 * the record takes the new folder first, then the home window is told by message to start up
 * again.
 */
#include "shell/search_services.h"

#include "platform/app_globals.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "shell/list_fonts.h"
#include "shell/options_record.h"
#include "shell/view_customization.h"
#include "shopping/shop_services.h"
#include "util/load_text.h"
#include "util/viewer_link.h"

#include <QDir>

extern QString InternalAlias;

namespace {
// Folders of the options may be relative to the program's folder.
QString Absolute(const QString &folder) {
    return QDir::cleanPath(QDir(ProgramFolder).absoluteFilePath(FromStoredPath(folder)));
}
} // namespace

TDbTable *ProgramTables::Table(const char *name) {
    return SharedTableNamed(name);
}

QString ProgramOptions::CurrentManufacturer() {
    return Options ? Options->DN : QString();
}

void ProgramOptions::SetCurrentManufacturer(const QString &code) {
    if (Options)
        Options->DN = code;
    ShopSettings().CurrentManufacturer = code;
}

bool ProgramOptions::ShowInternal() {
    return !Options || Options->UIN != 0;
}

int ProgramOptions::TextLanguage() {
    return Options ? int(Options->UL) : 0;
}

int ProgramOptions::RowHeight() {
    return Options ? Options->Z15 : 17;
}

bool ProgramOptions::LargeFonts() {
    return ::LargeFonts;
}

QString ProgramOptions::InternalAlias() {
    return ::InternalAlias.isEmpty() ? LoadText(45056) : ::InternalAlias;
}

int ProgramOptions::DrawingViewMode() {
    return ::DrawingViewMode;
}

QString ProgramOptions::DatabasesRoot() {
    // An unset BD gives an empty string instead of a path made from the program's folder.
    return Options && !Options->BD.isEmpty() ? Absolute(Options->BD) : QString();
}

QString ProgramOptions::DataFolder() {
    return Options ? Absolute(Options->DD) : QString();
}

void ProgramOptions::ReopenCatalogue(const QString &folder) {
    if (!Options)
        return;
    Options->DD = folder;
    // With AF at zero AD follows DD; otherwise AD keeps its own folder.
    if (!Options->AF)
        Options->AD = folder;
    // home turns null when its object is destroyed; the message is then dropped, but the record
    // keeps the new folder.
    if (home)
        SendAppMessage(home, UM_STARTUP, 2);
}

int ProgramDialogEnvironment::FontPercent() {
    return Options ? int(Options->FDIAL) : 100;
}

bool ProgramDialogEnvironment::ViewerOpen() {
    return ::DrawingViewMode != 0;
}

void ProgramDialogEnvironment::TranslateWindowTexts(QWidget *window) {
    ::TranslateWindowTexts(window);
}
