// What the drawing window's commands need of the program above it: the dialogs of the layers above
// and the request server and client. The program implements it; the shell installs it at start.
#pragma once

#include "util/services.h"

#include <QString>

class QWidget;

class DrawingProgram {
public:
    virtual ~DrawingProgram() = default;
    // Annotations/List All: the list of every stored annotation (dialog 802) with the window's assembly
    // selected; true with the key ("manufacturer tab number") of another assembly to show. The
    // annotation table is on its first row.
    virtual bool ChooseAnnotatedAssembly(QWidget *owner, const QString &currentKey, QString *chosenKey) = 0;
    // User Defined Fields (dialog 965) on the current row of the catalogue's user-fields table.
    virtual void ShowUserFields(QWidget *owner) = 0;
    // Whether the request server runs (DdeServerRunning).
    virtual bool RequestServerRunning() = 0;
    // SendDdeClientCommand: the text to the configured servers.
    virtual void SendToServers(int kind, const QString &text) = 0;
};
PELMORA_SERVICE_DECLARE(DrawingProgram)
