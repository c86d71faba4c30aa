// Stands in for the updater: writes its arguments and working folder, one per line,
// to the file named by LS_DUMMY_UPDATER_RECORD, then exits.
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QSaveFile record(QString::fromLocal8Bit(qgetenv("LS_DUMMY_UPDATER_RECORD")));
    if (!record.open(QIODevice::WriteOnly))
        return 1;
    QStringList lines = app.arguments().mid(1);
    lines << QStringLiteral("cwd=") + QDir::currentPath();
    record.write(lines.join(QLatin1Char('\n')).toUtf8());
    return record.commit() ? 0 : 1;
}
