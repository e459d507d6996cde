#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace zel {

bool InstallQtTranslations(QTranslator& translator, const QLocale& locale)
{
    if (!translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

}  // namespace zel
