/*
 * Answers help and version requests and rejects bad command lines, leaving the caller to end the
 * program with the stored exit code. A static check on the raw words comes first, since it decides
 * which kind of application object is created. Options from other parts of the program must be
 * added before parse(), and their values are read after it succeeds. Requested text goes to stdout
 * with code 0, errors to stderr with code 2.
 */
#include "CommandLine.h"

#include "ProGlobal.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

CommandLine::CommandLine()
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, tr("Show this help and exit."))
    , m_version({QStringLiteral("v"), QStringLiteral("version")}, tr("Show the version and exit."))
{
    m_parser.setApplicationDescription(
        tr("Companion program of the Orvanta insulation-resistance tester: live readings, "
           "stored results, tables per mode, a time chart and exports. Press Start in the "
           "window to connect to the instrument."));
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
}

void CommandLine::setDescription(const QString &description)
{
    m_parser.setApplicationDescription(description);
}

void CommandLine::addOption(const QCommandLineOption &option)
{
    m_parser.addOption(option);
}

bool CommandLine::printsOnly(const QStringList &arguments, const QStringList &printingNames)
{
    const QStringList names = QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?"),
                                          QStringLiteral("v"), QStringLiteral("version")}
        + printingNames;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        // After a bare "--" the remaining words are positional, even those that begin with a dash.
        if (word == QLatin1String("--"))
            break;
        QString name = word;
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        // Keeps what stands before the first "=", so "--version=x" is looked up as "version".
        name = name.section(QLatin1Char('='), 0, 0);
        if (word.startsWith(QLatin1Char('-')) && names.contains(name))
            return true;
    }
    return false;
}

bool CommandLine::parse(const QStringList &arguments, bool tolerateUnknown)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool parsed = m_parser.parse(arguments);
    // Help and version are answered even beside a mistake elsewhere on the line.
    if (m_parser.isSet(m_help) || arguments.contains(QLatin1String("-?"))) {
        out << m_parser.helpText();
        m_exitCode = 0;
        return false;
    }
    if (m_parser.isSet(m_version)) {
        out << QCoreApplication::applicationName() << ' ' << ProGlobal::instance()->appVersion() << '\n';
        m_exitCode = 0;
        return false;
    }
    // Toleration covers unknown options only. A known option lacking its value leaves
    // unknownOptionNames() empty, so it is still an error on the display-less path.
    if (!parsed && !(tolerateUnknown && !m_parser.unknownOptionNames().isEmpty())) {
        err << QCoreApplication::applicationName() << ": " << m_parser.errorText() << '\n'
            << tr("Try \"%1 --help\".").arg(QCoreApplication::applicationName()) << '\n';
        m_exitCode = 2;
        return false;
    }
    // Skipped when tolerating: in "-platform offscreen" the parser does not know the option, so
    // "offscreen" is left over as a positional argument.
    if (!tolerateUnknown && !m_parser.positionalArguments().isEmpty()) {
        err << QCoreApplication::applicationName() << ": "
            << tr("Unexpected argument: %1").arg(m_parser.positionalArguments().constFirst()) << '\n'
            << tr("Try \"%1 --help\".").arg(QCoreApplication::applicationName()) << '\n';
        m_exitCode = 2;
        return false;
    }
    m_exitCode = 0;
    return true;
}
