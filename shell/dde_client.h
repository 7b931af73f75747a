// The request client: sends one execute to a server named in "PELMORA.INI".
#pragma once

#include <QString>

struct DdeClientCommand {
    bool send = false; // false: nothing configured, stay silent
    QString server;
    QString topic;
    QString command;
    QString giveFocus;
    int timeout = 2000;
};

// What kind 1 (publish a part), 2 (list file), 3 (explicit "server,topic,command") or 4 (part, the
// automatic command) sends, from "PELMORA.INI" in ProgramFolder.
DdeClientCommand ComposeDdeClientCommand(int kind, const QString &text);

// The configured command with its first "%s" replaced by the argument as plain text.
QString FillCommand(const QString &format, const QString &argument);

// Composes and sends; failures are shown with the caption "Pelmora DDE Client".
void SendDdeClientCommand(int kind, const QString &text);
// Sends one execute to the named server's socket; `folder` defaults to DdeSocketFolder().
// 0 success, else the message number of the failure.
int SendDdeExecute(const DdeClientCommand &cmd, const QString &folder = {});
