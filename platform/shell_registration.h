#pragma once
// Registration of the ".zel" document type with the desktop, so that documents open by
// double-click: a desktop entry and a MIME type in the user's data folder.

#include <QByteArray>
#include <QString>

namespace zel {

// Writes the entries for the program at `program`; false when they cannot be written.
bool RegisterShellFileType(const QString& program);
// Removes the entries again; false when one of them stays.
bool UnregisterShellFileType();

// The program's path as the Exec key of a desktop entry holds it: quoted, with the characters
// that the key's quoting, its field codes and its string escapes give a meaning made plain.
QByteArray DesktopExecArgument(const QString& program);

// Where the entries live (in the user's data folder).
QString DesktopEntryPath();
QString MimeTypePath();

}  // namespace zel
