#include "platform/shell_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zel {

namespace {

bool WriteWhole(const QString& path, const QByteArray& text)
{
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

QString DesktopEntryPath()
{
    return DataHome() + "/applications/quillfen-zel.desktop";
}

QString MimeTypePath()
{
    return DataHome() + "/mime/packages/quillfen-zel.xml";
}

bool RegisterShellFileType(const QString& program)
{
#ifdef Q_OS_WIN
    Q_UNUSED(program);
    return true;
#else
    const QByteArray desktop = "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Zel\n"
                               "Comment=Zel picture\n"
                               "Exec=" + DesktopExecArgument(QFileInfo(program).absoluteFilePath()) + " %f\n"
                               "MimeType=application/x-zel;\n"
                               "Terminal=false\n"
                               "NoDisplay=true\n";
    const QByteArray mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                            "  <mime-type type=\"application/x-zel\">\n"
                            "    <comment>Zel picture</comment>\n"
                            "    <glob pattern=\"*.zel\"/>\n"
                            "  </mime-type>\n"
                            "</mime-info>\n";
    return WriteWhole(DesktopEntryPath(), desktop) && WriteWhole(MimeTypePath(), mime);
#endif
}

bool UnregisterShellFileType()
{
    bool ok = true;
    for (const QString& path : {DesktopEntryPath(), MimeTypePath()})
        if (QFile::exists(path) && !QFile::remove(path)) ok = false;
    return ok;
}

}  // namespace zel
