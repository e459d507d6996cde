#include "platform/qt_settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace zel {

namespace {

constexpr char kSection[] = "Settings";
constexpr char kRecentSection[] = "Recent File List";
constexpr char kCompanyFolder[] = "Quillfen";

QString Key(const char* section, const std::string& name)
{
    return QString::fromLatin1(section) + '/' + QString::fromStdString(name);
}

// Where the user's own configuration lives: the folder of a user-scope file of QSettings.
QString UserConfigFolder()
{
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zel"));
    return QFileInfo(probe.fileName()).absolutePath();
}

// Anything at the file's place that is not a plain file (a FIFO, a device, a folder): reading
// it could wait for ever, so it is never opened. Only the name's type is looked at.
bool RefusedFile(const QString& file)
{
    const QFileInfo info(file);
    return info.exists() && !info.isFile();
}

// Where the user's own store keeps its file; empty where it is not a file of ours.
QString UserStoreFile()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return {};
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillfen/Zel.conf");
#endif
}

}  // namespace

void KeepToolkitSettings(bool keep)
{
    static std::unique_ptr<QTemporaryDir> scratch;
    static QString userFolder;
    if (keep == !scratch) return;
    if (keep) {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, userFolder);
        scratch.reset();
        return;
    }
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) return;
    userFolder = UserConfigFolder();
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder->path());
    scratch = std::move(folder);
}

QtSettingsStore::QtSettingsStore()
{
    const QString file = UserStoreFile();
    refused_ = !file.isEmpty() && RefusedFile(file);
    if (!refused_)
        settings_ = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                kCompanyFolder, "Zel");
}

QtSettingsStore::QtSettingsStore(const QString& file) : refused_(RefusedFile(file))
{
    if (!refused_)
        settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QtSettingsStore::~QtSettingsStore() = default;

bool QtSettingsStore::KeyExists()
{
    if (refused_) return true;
    return QFile::exists(settings_->fileName()) || !settings_->allKeys().isEmpty();
}

bool QtSettingsStore::SectionReadable()
{
    if (refused_) return false;
    return settings_->status() == QSettings::NoError;
}

std::optional<std::string> QtSettingsStore::Value(const std::string& name)
{
    if (refused_) return std::nullopt;
    const QVariant value = settings_->value(Key(kSection, name));
    if (!value.isValid()) return std::nullopt;
    // An unquoted text with commas comes back as a list.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(',').toStdString();
    if (!value.canConvert<QString>()) return std::nullopt;
    return value.toString().toStdString();
}

bool QtSettingsStore::Commit()
{
    if (refused_) return false;
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

bool QtSettingsStore::SetValue(const std::string& name, const std::string& text)
{
    if (refused_) return false;
    settings_->setValue(Key(kSection, name), QString::fromStdString(text));
    return Commit();
}

bool QtSettingsStore::RemoveValue(const std::string& name)
{
    if (refused_) return false;
    settings_->remove(Key(kSection, name));
    return Commit();
}

bool QtSettingsStore::RemoveKey()
{
    if (refused_) return false;
    settings_->clear();
    if (!Commit()) return false;
    const QString file = settings_->fileName();
    if (QFile::exists(file) && !QFile::remove(file)) return false;
    // The company's folder goes too when nothing else is left in it.
    const QDir folder = QFileInfo(file).absoluteDir();
    if (folder.dirName() == QLatin1String(kCompanyFolder)) QDir().rmdir(folder.absolutePath());
    return true;
}

std::vector<std::string> QtSettingsStore::RecentFiles()
{
    std::vector<std::string> files;
    if (refused_) return files;
    for (int k = 1; k <= kRecentFileCount; ++k) {
        const QString file =
            settings_->value(Key(kRecentSection, "File" + std::to_string(k))).toString();
        if (!file.isEmpty()) files.push_back(file.toStdString());
    }
    return files;
}

bool QtSettingsStore::SetRecentFiles(const std::vector<std::string>& files)
{
    if (refused_) return false;
    settings_->remove(kRecentSection);
    for (std::size_t k = 0; k < files.size() && k < std::size_t(kRecentFileCount); ++k)
        settings_->setValue(Key(kRecentSection, "File" + std::to_string(k + 1)),
                            QString::fromStdString(files[k]));
    return Commit();
}

}  // namespace zel
