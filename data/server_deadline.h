// The server connection's own checks.
// The client's own end of a server statement: a statement that has had no answer for the statement
// timeout and a second more is cancelled, and a second after that its connection is cut, so that a
// frozen server (a stopped backend) ends in the lost-connection message instead of a wait for good.
#pragma once

#include <QString>

typedef struct pg_conn PGconn;

// Why a "PELMORA.CNK" line in libpq's URI form cannot be used (an unknown parameter, a bad port), in
// libpq's words with any password masked; empty when it can, or when the line is in key=value form.
QString ConnectionLineError(const QString &line);

// Watches the connection (over TCP or a local socket) from a thread of its own;
// a later call watches the new connection instead. timeoutSeconds 0: nothing is watched. Main thread.
void WatchServerDeadline(PGconn *conn, int timeoutSeconds);
// Stops watching; call before the connection is closed.
void StopServerDeadline();
// How many connections the watch has cut, for the log and tests.
int ServerDeadlineCuts();
