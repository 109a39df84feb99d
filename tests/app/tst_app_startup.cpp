/*
 * Checks how the application starts: the one ProGlobal object, the language read from the settings
 * file, and the translators installed for it. QtTest calls init() before and cleanup() after each
 * data row, so the relative file names used by the helpers and by the code under test all resolve
 * inside one temporary directory. copyCatalogues() and writeLanguage() lay down the files a test
 * needs, and the test then calls applyLanguage() or getLanguage(). The outcome is read back
 * through QLocale, QCoreApplication::translate() and a real TemplateWindow.
 */
#include "OptionKeys.h"
#include "ProGlobal.h"
#include "Startup.h"
#include "TemplateWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTranslator>

#include <memory>
#include <vector>

// Every test runs in a fresh working directory, because start-up looks for options.ini
// and both catalogues there.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void identity();
    void instanceIsSharedAcrossThreads();
    void languageFromSettings_data();
    void languageFromSettings();
    void applyLanguage_data();
    void applyLanguage();
    void languageTranslatesWindow_data();
    void languageTranslatesWindow();

private:
    void writeLanguage(const QString &language);
    void copyCatalogues(bool own, bool framework);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
};

void TestStartup::init()
{
    m_oldDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestStartup::cleanup()
{
    // The working directory is left before the temporary one is deleted, because some platforms
    // refuse to remove a process's current directory.
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
    // The default locale belongs to the whole process. Going back to the C locale also means that
    // the English expected by applyLanguage() must be set by the call itself, as the C locale does
    // not report English.
    QLocale::setDefault(QLocale::c());
}

void TestStartup::writeLanguage(const QString &language)
{
    // The destructor of QSettings writes pending changes, so the file is on disk when this helper
    // returns.
    QSettings settings(QString::fromLatin1(OptionKeys::FileName), QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(OptionKeys::Language), language);
}

void TestStartup::copyCatalogues(bool own, bool framework)
{
    const QDir built(QStringLiteral(ORVANTA_CATALOGUE_DIR));
    if (own)
        QVERIFY(QFile::copy(built.filePath("zh_CN.qm"), "zh_CN.qm"));
    if (framework) {
        // QFile::copy() creates no directories, so the target has to exist first.
        QVERIFY(QDir().mkdir("translations"));
        const QDir builtQt(built.filePath("translations"));
        const QStringList files = builtQt.entryList({"*.qm"}, QDir::Files);
        // Without this check an empty source directory would pass unnoticed, since the loop below
        // would simply copy nothing.
        QVERIFY(files.contains("qt_zh_CN.qm"));
        for (const QString &file : files)
            QVERIFY(QFile::copy(builtQt.filePath(file), "translations/" + file));
    }
}

void TestStartup::identity()
{
    ProGlobal *global = ProGlobal::instance();
    QCOMPARE(ProGlobal::instance(), global);
    // The values are set through one pointer and read back through fresh instance() calls, which
    // shows that the state sits in the shared object.
    global->setAppName(QString::fromLatin1(Project_Name));
    global->setAppTitle(QString::fromLatin1(Project_Title));
    global->setAppVersion(QString::fromLatin1(Project_Version));
    QCOMPARE(ProGlobal::instance()->appName(), QStringLiteral("Orvanta"));
    // The leading space is part of the expected title.
    QCOMPARE(ProGlobal::instance()->appTitle(), QStringLiteral(" Orvanta PC Software"));
    QCOMPARE(ProGlobal::instance()->appVersion(), QStringLiteral("1.00"));
}

void TestStartup::instanceIsSharedAcrossThreads()
{
    // Sized before any thread starts: each thread writes only its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<ProGlobal *> seen(8, nullptr);
    std::vector<std::unique_ptr<QThread>> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back(QThread::create([&seen, i] { seen[i] = ProGlobal::instance(); }));
    for (auto &thread : threads)
        thread->start();
    // Waiting comes before reading the results, and before the QThread objects are destroyed,
    // which must not happen to a running thread.
    for (auto &thread : threads)
        QVERIFY(thread->wait());
    for (ProGlobal *instance : seen)
        QCOMPARE(instance, ProGlobal::instance());
}

void TestStartup::languageFromSettings_data()
{
    QTest::addColumn<QString>("fileText"); // null: no options.ini at all
    QTest::addColumn<QString>("expected");
    // A null and an empty QString compare equal, so an expected QString() accepts either from
    // getLanguage().
    QTest::newRow("no file") << QString() << QString();
    QTest::newRow("no Language key") << "[General]\nSamplePoints=5\n" << QString();
    QTest::newRow("zh_CN") << "[General]\nLanguage=zh_CN\n" << "zh_CN";
    QTest::newRow("en_US") << "[General]\nLanguage=en_US\n" << "en_US";
    QTest::newRow("the window's default 0") << "[General]\nLanguage=0\n" << "0";
    // getLanguage() hands back whatever text is stored; telling known languages from unknown ones
    // is left to applyLanguage().
    QTest::newRow("garbage") << "[General]\nLanguage=@#!\n" << "@#!";
}

void TestStartup::languageFromSettings()
{
    QFETCH(QString, fileText);
    QFETCH(QString, expected);
    if (!fileText.isNull()) {
        // The file is closed when the block ends, so its text is written out before getLanguage()
        // reads it.
        QFile file(QString::fromLatin1(OptionKeys::FileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileText.toUtf8());
    }
    QCOMPARE(getLanguage(), expected);
}

void TestStartup::applyLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("ownPresent");
    QTest::addColumn<bool>("frameworkPresent");
    QTest::addColumn<bool>("chinese"); // Chinese locale and the present catalogues installed

    QTest::newRow("zh_CN, both catalogues") << "zh_CN" << true << true << true;
    QTest::newRow("zh_CN, own catalogue only") << "zh_CN" << true << false << true;
    QTest::newRow("zh_CN, framework catalogue only") << "zh_CN" << false << true << true;
    // The locale turns Chinese even with no catalogue to load; only the texts stay as they are in
    // the source.
    QTest::newRow("zh_CN, no catalogue") << "zh_CN" << false << false << true;
    // The name has to match exactly: another letter case, or a trailing space as in the last row,
    // counts as a different language.
    QTest::newRow("zh_cn is not zh_CN") << "zh_cn" << true << true << false;
    QTest::newRow("en_US") << "en_US" << true << true << false;
    QTest::newRow("empty") << "" << true << true << false;
    QTest::newRow("0") << "0" << true << true << false;
    QTest::newRow("zh_CN with a space") << "zh_CN " << true << true << false;
}

void TestStartup::applyLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, ownPresent);
    QFETCH(bool, frameworkPresent);
    QFETCH(bool, chinese);
    copyCatalogues(ownPresent, frameworkPresent);

    // A QTranslator removes itself from the application when destroyed, so nothing installed here
    // reaches the next row.
    QTranslator own;
    QTranslator framework;
    ::applyLanguage(language, &own, &framework);

    QCOMPARE(QLocale().language(), chinese ? QLocale::Chinese : QLocale::English);
    if (chinese)
        QCOMPARE(QLocale().country(), QLocale::China);

    // A catalogue takes effect only if the language is zh_CN and its file was copied. With the own
    // catalogue only, "Start" is translated while "OK" stays "OK".
    const bool ownInstalled = chinese && ownPresent;
    const bool frameworkInstalled = chinese && frameworkPresent;
    QCOMPARE(QCoreApplication::translate("TemplateWindow", "Start"),
             ownInstalled ? QStringLiteral("开始") : QStringLiteral("Start"));
    QCOMPARE(QCoreApplication::translate("DlgOption", "Sample Interval"),
             ownInstalled ? QStringLiteral("采样间隔") : QStringLiteral("Sample Interval"));
    // Messages carry a CR LF inside; the catalogue must keep it to match.
    const char *exported = "The data is exported successfully.\r\nDo you want to open this file?";
    QCOMPARE(QCoreApplication::translate("TemplateWindow", exported),
             ownInstalled ? QStringLiteral("数据导出成功。\r\n是否打开此文件？")
                          : QString::fromLatin1(exported));
    // This context belongs to Qt's own texts, so the line tells the framework's translator apart
    // from the application's.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"),
             frameworkInstalled ? QStringLiteral("确定") : QStringLiteral("OK"));
}

void TestStartup::languageTranslatesWindow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("startText");
    QTest::addColumn<QString>("liveTab");
    QTest::newRow("zh_CN") << "zh_CN" << QStringLiteral("开始") << QStringLiteral("实时");
    QTest::newRow("en_US") << "en_US" << "Start" << "Live";
    QTest::newRow("zh_cn") << "zh_cn" << "Start" << "Live";
}

void TestStartup::languageTranslatesWindow()
{
    QFETCH(QString, language);
    QFETCH(QString, startText);
    QFETCH(QString, liveTab);
    copyCatalogues(true, true);
    writeLanguage(language);

    // As start-up does it: the language comes from the settings file.
    QTranslator own;
    QTranslator framework;
    ::applyLanguage(getLanguage(), &own, &framework);
    // Built after the translators are installed, so that its texts are looked up in the chosen
    // language, and destroyed before them, as locals go in reverse order.
    TemplateWindow window;
    QCOMPARE(window.findChild<QAction *>("actionStart")->text(), startText);
    auto *tabs = window.findChild<QTabWidget *>("tabWgTV");
    QVERIFY(tabs);
    QCOMPARE(tabs->tabText(0), liveTab);
}

QTEST_MAIN(TestStartup)
#include "tst_app_startup.moc"
