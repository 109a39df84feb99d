#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The command line of both executables: --help and --version for everyone, and whatever
// options a part of the program adds (the virtual instrument's, a database file, ...).
//
// Help, version and the options named to printsOnly() only print text; main() asks
// before it opens a display, so they work without one. The texts are translated, so the
// line is built once the translators are in place.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
public:
    CommandLine();

    void setDescription(const QString &description);
    void addOption(const QCommandLineOption &option);

    // Whether the raw arguments ask only for text (help, version, or an option named in
    // `printingNames`, without dashes): no window, no display needed.
    static bool printsOnly(const QStringList &arguments, const QStringList &printingNames = {});

    // Parses the arguments (application's, first one the program). Prints help, version
    // or the error itself; false means the program ends now, with exitCode(). Options of
    // the window system that only a GUI application takes out are tolerated when
    // `tolerateUnknown` is set (the display-less path sees them raw).
    bool parse(const QStringList &arguments, bool tolerateUnknown = false);
    int exitCode() const { return m_exitCode; }

    bool isSet(const QCommandLineOption &option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption &option) const { return m_parser.value(option); }
    QStringList positionalArguments() const { return m_parser.positionalArguments(); }

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    int m_exitCode = 0;
};
