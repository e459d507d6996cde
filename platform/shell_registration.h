#pragma once
// Registration of the ".zel" document type with the desktop, so that documents open by
// double-click: a desktop entry, a MIME type and icons in the user's data folder, the same
// ones the installed package carries, with the desktop's databases brought up to date.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zel {

// The name of the desktop entry (and of the program's icon and data files), without ".desktop".
constexpr const char* kDesktopAppId = "org.quillfen.Zel";

// Writes the entries for the program at `program`; false when they cannot be written. The
// desktop's databases are refreshed when anything changed.
bool RegisterShellFileType(const QString& program);
// Removes the entries again and refreshes the databases; false when one of them stays.
bool UnregisterShellFileType();

// The program the desktop entry starts: the zel command beside the window program (the build
// folder) or where the installation keeps it; the window program itself when there is none.
QString ZelCommandPath();

// The program's path as the Exec key of a desktop entry holds it: quoted, with the characters
// that the key's quoting, its field codes and its string escapes give a meaning made plain.
QByteArray DesktopExecArgument(const QString& program);

// Where the entries live (in the user's data folder).
QString DesktopEntryPath();
QString MimeTypePath();
QStringList IconPaths();

}  // namespace zel
