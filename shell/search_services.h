// What the search and browse dialogs take from the shell: the shared tables, the options and the
// catalogue reopen.
#pragma once

class QObject;

void InstallSearchServices(QObject *home);
