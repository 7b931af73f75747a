// A command-line peer of the request server: request_peer SOCKET LINE...
// Sends each line, prints each reply; "WAIT" reads one more line (an advise) without sending.
#include <QCoreApplication>
#include <QLocalSocket>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        QTextStream(stderr) << "usage: request_peer SOCKET LINE...\n";
        return 2;
    }
    QLocalSocket socket;
    socket.connectToServer(args[0]);
    if (!socket.waitForConnected(3000))
        return 1;
    QTextStream out(stdout);
    for (const QString &line : args.mid(1)) {
        if (line != QLatin1String("WAIT"))
            socket.write((line + QLatin1Char('\n')).toUtf8());
        while (!socket.canReadLine())
            if (!socket.waitForReadyRead(3000))
                return 1;
        out << QString::fromUtf8(socket.readLine());
        out.flush();
    }
    return 0;
}
