/*
 * Sends one command to another program over a local socket and reports failure in a message box.
 * The command is first composed from the ini file and the caller's text into a DdeClientCommand,
 * then carried through CONNECT, EXECUTE and DISCONNECT, with the caller blocked while it waits for
 * replies. Nothing is kept between calls, and a command whose send flag stayed false ends silently
 * before a socket is opened.
 */
#include "shell/dde_client.h"

#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "shell/dde_server.h"
#include "util/load_text.h"

#include <QApplication>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QWidget>

namespace {

const QString ClientCaption = QStringLiteral("Pelmora Request Client");

// A server name is a socket name in the runtime folder: no path may be smuggled in.
bool SafeServerName(const QString &name) {
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_.-]{1,99}$"));
    // The pattern has no slash but does admit dots, so "." and ".." match it and have to be ruled
    // out separately.
    return ok.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}

// The timeout bounds each wait for more bytes, not the whole reply. On false, `line` is left as it
// was.
bool ReadReply(QLocalSocket &socket, int timeout, QByteArray &line) {
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeout))
            return false;
    // Trimming drops the line end, so callers can compare with a bare "OK" or "ACK".
    line = socket.readLine(DdeMaxLine).trimmed();
    return true;
}

} // namespace

QString FillCommand(const QString &format, const QString &argument) {
    QString out = format;
    const qsizetype at = out.indexOf(QLatin1String("%s"));
    if (at >= 0)
        out.replace(at, 2, argument);
    return out;
}

DdeClientCommand ComposeDdeClientCommand(int kind, const QString &text) {
    DdeClientCommand cmd;
    const QString ini = ProgramFilePath(IniFileName);
    const QString section = kind == 2 ? QStringLiteral("Requisition Server") : QStringLiteral("Part Server");
    QString format;
    if (kind == 1 || kind == 2 || kind == 4) {
        cmd.server = IniGetString(ini, section, QStringLiteral("Server"), {}, 99);
        // Without a configured server the command goes back with send still false, which the
        // caller takes as nothing to do.
        if (cmd.server.isEmpty())
            return cmd;
        cmd.topic = IniGetString(ini, section, QStringLiteral("Topic"), {});
        format = IniGetString(ini, section, QStringLiteral("Command"), {});
        cmd.giveFocus = IniGetString(ini, section, QStringLiteral("GiveFocus"), {});
        if (kind == 4) {
            const QString autoCommand = IniGetString(ini, section, QStringLiteral("AutoCommand"), {});
            if (!autoCommand.isEmpty())
                format = autoCommand;
        }
    }
    bool ok = false;
    const int timeout = IniGetString(ini, section, QStringLiteral("Timeout"), {}).trimmed().toInt(&ok);
    // A missing, non-numeric, zero or negative entry gives 2000 ms: "abc" fails the conversion and
    // "-5" fails the range test.
    cmd.timeout = ok && timeout > 0 ? timeout : 2000;

    if (kind == 3) {
        const QStringList pieces = text.split(QLatin1Char(','));
        // value() yields an empty string for an absent piece, so "SRV" alone leaves the topic
        // empty and SendDdeExecute returns 49034.
        cmd.server = pieces.value(0);
        cmd.topic = pieces.value(1);
        cmd.command = pieces.value(2);
    } else if (kind == 2) {
        cmd.command = FillCommand(format, text.left(127));
    } else if (kind == 1 || kind == 4) {
        // Field 0 is not sent. With tabs between them, "7", "P100", "X", "N5" become "P100,X,N5,";
        // a fourth field "|N5" is left out but keeps its comma: "P100,X,,".
        const QStringList f = text.split(QLatin1Char('\t'));
        QString arg = f.value(1) + QLatin1Char(',') + f.value(2) + QLatin1Char(',');
        const QString interno = f.value(3);
        if (!interno.startsWith(QLatin1Char('|')))
            arg += interno;
        arg += QLatin1Char(',');
        cmd.command = FillCommand(format, arg);
    } else {
        return cmd;
    }
    cmd.send = true;
    return cmd;
}

// The failure number tells how far the exchange got: 49033 no socket folder, 49034 unusable name
// or topic, 49036 no accepted connection, 49037 no ACK for the command.
int SendDdeExecute(const DdeClientCommand &cmd, const QString &folder) {
    const QString dir = folder.isEmpty() ? DdeSocketFolder() : folder;
    if (dir.isEmpty())
        return 49033;
    if (!SafeServerName(cmd.server) || cmd.topic.isEmpty())
        return 49034;
    QLocalSocket socket;
    socket.connectToServer(dir + QLatin1Char('/') + cmd.server);
    QByteArray line;
    if (!socket.waitForConnected(cmd.timeout))
        return 49036;
    // The request goes to a server of this user only.
    if (!DdePeerAllowed(DdeSocketPeerUid(socket.socketDescriptor())))
        return 49036;
    // Escaping keeps a line break inside the topic from ending the protocol line early.
    socket.write(("CONNECT " + DdeEscape(cmd.topic) + QLatin1Char('\n')).toUtf8());
    if (!ReadReply(socket, cmd.timeout, line) || line != "OK")
        return 49036;
    socket.write(("EXECUTE " + DdeEscape(cmd.command) + QLatin1Char('\n')).toUtf8());
    const bool acked = ReadReply(socket, cmd.timeout, line) && line == "ACK";
    // Sent even without an ACK. The wait pushes the bytes out here, without relying on an event
    // loop.
    socket.write("DISCONNECT\n");
    socket.waitForBytesWritten(cmd.timeout);
    socket.disconnectFromServer();
    return acked ? 0 : 49037;
}

void SendDdeClientCommand(int kind, const QString &text) {
    const DdeClientCommand cmd = ComposeDdeClientCommand(kind, text);
    if (!cmd.send)
        return;
    const int failure = SendDdeExecute(cmd);
    const unsigned style = MB_OK | MB_ICONEXCLAMATION;
    switch (failure) {
    case 0:
        if (!cmd.giveFocus.isEmpty())
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && QString::fromLatin1(w->metaObject()->className()) == cmd.giveFocus) {
                    // Only the first visible top-level window of this program with that class name
                    // is raised.
                    w->raise();
                    w->activateWindow();
                    break;
                }
        break;
    case 49033:
        ShowMessageBox(LoadText(49033).replace(QLatin1String("%5d"), QStringLiteral("%1").arg(0, 5)), style,
                       ClientCaption);
        break;
    case 49034:
        ShowMessageBox(LoadText(49034), style, ClientCaption);
        break;
    case 49036: {
        QString t = LoadText(49036);
        // The first call fills the first "%s" with the server, the second fills the next with the
        // topic. SafeServerName has already ruled out a "%" in the server name, so the two cannot
        // mix.
        t = FillCommand(FillCommand(t, cmd.server), cmd.topic);
        ShowMessageBox(t, style, ClientCaption);
        break;
    }
    default:
        ShowMessageBox(FillCommand(LoadText(49037), cmd.command), style, ClientCaption);
        break;
    }
}
