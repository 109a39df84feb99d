/*
 * Gives the program its identity and chooses its interface language. The identity needs the
 * application object, and the language is read from the settings file and then applied through
 * translators the caller owns. Those translators must outlive their use, because installing one
 * does not transfer ownership.
 */
#include "Startup.h"

#include "OptionKeys.h"
#include "ProGlobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QFileInfo>
#include <QSettings>
#include <QTranslator>

namespace {

constexpr char OwnCatalogue[] = "zh_CN.qm";
constexpr char FrameworkCatalogue[] = "./translations/qt_zh_CN.qm";

// The working directory comes first; the installed data folder is the fallback for an
// installed program, whose working directory is anybody's guess.
bool loadCatalogue(QTranslator *translator, const QString &relativePath)
{
    if (translator->load(relativePath))
        return true;
    const QString fallbackDir = installedCatalogueDir();
    if (fallbackDir.isEmpty())
        return false;
    // The relative path is kept below the fallback folder, so the framework's catalogue is looked
    // for in its translations subfolder there too.
    return translator->load(QDir(fallbackDir).filePath(relativePath));
}

} // namespace

void setUpIdentity(QCoreApplication &app)
{
    ProGlobal::instance()->setAppName(QString::fromLatin1(Project_Name));
    ProGlobal::instance()->setAppTitle(QString::fromLatin1(Project_Title));
    ProGlobal::instance()->setAppVersion(QString::fromLatin1(Project_Version));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvanta.example"));
    app.setObjectName(ProGlobal::instance()->appName());
}

QString getLanguage()
{
    // The window says so on stderr when it meets the same file.
    if (QFileInfo(QString::fromLatin1(OptionKeys::FileName)).size() > OptionKeys::MaxFileBytes)
        return QString();
    QSettings settings(QString::fromLatin1(OptionKeys::FileName), QSettings::IniFormat);
    // An absent key yields an invalid QVariant, which becomes an empty string and later selects
    // English.
    return settings.value(QString::fromLatin1(OptionKeys::Language), QVariant()).toString();
}

void applyLanguage(const QString &language, QTranslator *own, QTranslator *framework)
{
    if (language == QLatin1String(OptionKeys::LanguageChinese)) {
        // The locale changes even if neither catalogue loads, so number and date formats can be
        // Chinese beside untranslated texts.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        if (loadCatalogue(own, QString::fromLatin1(OwnCatalogue)))
            QCoreApplication::installTranslator(own);
        // Tried independently of the first catalogue, so one missing file does not cost the other.
        if (loadCatalogue(framework, QString::fromLatin1(FrameworkCatalogue)))
            QCoreApplication::installTranslator(framework);
    } else {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::AnyCountry));
    }
}

QString installedCatalogueDir()
{
    // applicationDirPath() needs an existing application object.
    if (!QCoreApplication::instance())
        return QString();
    // A program in /opt/x/bin gets /opt/x/share/orvanta; canonicalPath() then removes the "..".
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/orvanta"));
    return dir.exists() ? dir.canonicalPath() : QString();
}
