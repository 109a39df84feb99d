// Arbitrary bytes as the settings file. Each input gets a working directory of its own
// (a fresh path, so no cached copy of an earlier file is read), then runs what the
// program does with the file: start-up reads the language and loads the catalogues, the
// window reads geometry and sampling options, closing the window writes them back.
// Checks that what one window wrote reads back and writes again unchanged.

#include "OptionKeys.h"
#include "Startup.h"
#include "TemplateWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

QApplication *app = nullptr;
QTemporaryDir *root = nullptr;
quint64 counter = 0;

QStringList savedValues(const QString &dir)
{
    QSettings settings(QDir(dir).filePath(QString::fromLatin1(OptionKeys::FileName)),
                       QSettings::IniFormat);
    QStringList values;
    for (const char *name : {OptionKeys::Language, OptionKeys::SamplePoints,
                             OptionKeys::SampleInterval, OptionKeys::RecordAtTesttime})
        values << settings.value(QString::fromLatin1(name)).toString();
    return values;
}

void openAndCloseWindow()
{
    TemplateWindow window;
    window.close();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    app = new QApplication(*argc, *argv);
    root = new QTemporaryDir;
    return root->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString dir = root->filePath(QString::number(++counter));
    QDir().mkpath(dir);
    {
        QFile file(QDir(dir).filePath(QString::fromLatin1(OptionKeys::FileName)));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir);
    {
        QTranslator own;
        QTranslator framework;
        applyLanguage(getLanguage(), &own, &framework);
        openAndCloseWindow();
        const QStringList first = savedValues(dir);
        openAndCloseWindow();
        const QStringList second = savedValues(dir);
        if (first != second) {
            std::fprintf(stderr, "settings changed on a second save: %s -> %s\n",
                         qPrintable(first.join(QLatin1Char('|'))),
                         qPrintable(second.join(QLatin1Char('|'))));
            std::abort();
        }
    }
    QDir::setCurrent(previous);
    QDir(dir).removeRecursively();
    return 0;
}
