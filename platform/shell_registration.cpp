#include "platform/shell_registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/resources.h"

namespace zel {

namespace {

// The icon sizes the program carries, for the program and for its documents.
constexpr int kIconSizes[] = {16, 32, 64};
constexpr const char* kDocumentIconName = "application-x-zel";
constexpr int kRefreshTimeoutMs = 10000;

QByteArray ReadWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the file unless it already holds exactly `text`; `changed` tells whether it wrote.
bool WriteIfDifferent(const QString& path, const QByteArray& text, bool& changed)
{
    if (QFileInfo(path).isFile() && ReadWhole(path) == text) return true;
    changed = true;
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text);
    return file.commit();
}

// The user's data folder, the same one the settings file lives in.
QString DataHome()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(dataHome)) return dataHome;
    return QDir::homePath() + "/.local/share";
}

QString IconPath(int size, const char* context, const QString& name)
{
    return QStringLiteral("%1/icons/hicolor/%2x%2/%3/%4.png")
        .arg(DataHome())
        .arg(size)
        .arg(QLatin1String(context), name);
}

// The installed desktop entry with its Exec key naming `program`.
QByteArray DesktopEntryText(const QString& program)
{
    QByteArray text = ReadWhole(QStringLiteral(":/zel/%1.desktop").arg(QLatin1String(kDesktopAppId)));
    text.replace("\nExec=zel %f\n", "\nExec=" + DesktopExecArgument(program) + " %f\n");
    return text;
}

// Brings the desktop's MIME and application databases in the user's data folder up to date;
// without the tools the desktop reads the files as they are.
void RefreshDesktopDatabases()
{
    const QString tools[][2] = {{QStringLiteral("update-mime-database"), DataHome() + "/mime"},
                                {QStringLiteral("update-desktop-database"),
                                 DataHome() + "/applications"}};
    for (const auto& [tool, folder] : tools) {
        const QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty() || !QFileInfo(folder).isDir()) continue;
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, {folder});
        if (!process.waitForFinished(kRefreshTimeoutMs)) process.kill();
        process.waitForFinished(1000);
    }
}

}  // namespace

QByteArray DesktopExecArgument(const QString& program)
{
    QByteArray quoted = "\"";
    for (const char c : program.toUtf8()) {
        switch (c) {
        case '"': case '`': case '$':
            quoted += "\\\\";  // backslash-escaped inside the quotes, then that backslash escaped
            quoted += c;
            break;
        case '\\': quoted += "\\\\\\\\"; break;
        case '%': quoted += "%%"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default: quoted += c;
        }
    }
    return quoted + "\"";
}

QString ZelCommandPath()
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {here.filePath(QStringLiteral("zel")),
          QDir::cleanPath(here.filePath(QString::fromUtf8(ZEL_COMMAND_FROM_WINDOW "/zel")))}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable() && candidate != QCoreApplication::applicationFilePath())
            return candidate;
    }
    return QCoreApplication::applicationFilePath();
}

QString DesktopEntryPath()
{
    return QStringLiteral("%1/applications/%2.desktop").arg(DataHome(), QLatin1String(kDesktopAppId));
}

QString MimeTypePath()
{
    return QStringLiteral("%1/mime/packages/%2.xml").arg(DataHome(), QLatin1String(kDesktopAppId));
}

QStringList IconPaths()
{
    QStringList paths;
    for (const int size : kIconSizes) {
        paths << IconPath(size, "apps", QLatin1String(kDesktopAppId));
        paths << IconPath(size, "mimetypes", QLatin1String(kDocumentIconName));
    }
    return paths;
}

bool RegisterShellFileType(const QString& program)
{
#ifdef Q_OS_WIN
    Q_UNUSED(program);
    return true;
#else
    bool changed = false;
    bool ok = WriteIfDifferent(DesktopEntryPath(), DesktopEntryText(QFileInfo(program).absoluteFilePath()),
                               changed);
    ok = WriteIfDifferent(MimeTypePath(),
                          ReadWhole(QStringLiteral(":/zel/%1.mime.xml").arg(QLatin1String(kDesktopAppId))),
                          changed) && ok;
    const QStringList icons = IconPaths();
    for (int k = 0; k < icons.size(); ++k) {
        const int size = kIconSizes[k / 2];
        const int number = k % 2 == 0 ? kIconProgram : kIconDocuments;
        ok = WriteIfDifferent(icons[k], ReadWhole(QStringLiteral(":/zel/icon%1_%2.png").arg(number).arg(size)),
                              changed) && ok;
    }
    if (changed) RefreshDesktopDatabases();
    return ok;
#endif
}

bool UnregisterShellFileType()
{
    bool ok = true;
    bool removed = false;
    for (const QString& path : QStringList{DesktopEntryPath(), MimeTypePath()} + IconPaths()) {
        if (!QFileInfo::exists(path)) continue;
        if (QFile::remove(path))
            removed = true;
        else
            ok = false;
    }
    if (removed) RefreshDesktopDatabases();
    return ok;
}

}  // namespace zel
