#pragma once
// Qt's own texts (file dialogs, message boxes, colour chooser) in the desktop's language.

#include <QLocale>
#include <QTranslator>

namespace zel {

// Loads Qt's translation for `locale` (qtbase_<language>) into `translator` and installs it in
// the application; false when there is none for that language (the texts stay English).
bool InstallQtTranslations(QTranslator& translator, const QLocale& locale = QLocale());

}  // namespace zel
