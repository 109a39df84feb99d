// Launches startup_probe (beside this program) several times, offscreen, in a scratch
// working directory, and reports the time from starting the process to the window's
// first paint: each run and the median. Pass "zh_CN" as the second argument to start in
// Chinese (the catalogues are copied into the scratch directory).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

// CLOCK_MONOTONIC is shared by the processes of the machine and is not moved by changes to the
// wall clock, so a value read here can be subtracted from the one the probe prints.
qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Only the program's own catalogue is required: the result is false when zh_CN.qm cannot be
// copied, while failures on the framework's catalogues are ignored.
bool copyCatalogues(const QDir &from, const QDir &to)
{
    if (!QFile::copy(from.filePath("zh_CN.qm"), to.filePath("zh_CN.qm")))
        return false;
    to.mkdir("translations");
    const QDir qt(from.filePath("translations"));
    for (const QString &file : qt.entryList({"*.qm"}, QDir::Files))
        QFile::copy(qt.filePath(file), to.filePath("translations/" + file));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 15;
    const QString language = args.size() > 2 ? args.at(2) : QString();

    const QDir binDir(QCoreApplication::applicationDirPath());
    const QString probe = binDir.filePath("startup_probe");
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    if (!language.isEmpty()) {
        // The settings object is a temporary, so it is destroyed at the end of this statement and
        // options.ini is on disk before the first probe starts.
        QSettings(QDir(work.path()).filePath("options.ini"), QSettings::IniFormat)
            .setValue("Language", language);
        if (!copyCatalogues(binDir, QDir(work.path()))) {
            out << "catalogues not found beside " << probe << "\n";
            return 1;
        }
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setProcessEnvironment(env);
        // Relative paths in the probe resolve in the scratch directory, where the options and
        // catalogues were put.
        process.setWorkingDirectory(work.path());
        // Taken before start(), so creating the process and loading its libraries count as
        // start-up time.
        const qint64 started = monotonicNs();
        process.start(probe, QStringList());
        // This is also false when the probe could not be started at all, not just after 30
        // seconds.
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            out << "run " << i << " failed: " << process.readAllStandardError() << "\n";
            return 1;
        }
        // The probe prints its first-paint time in nanoseconds; a difference of 412300000 is
        // reported as 412.3 ms.
        const qint64 shown = process.readAllStandardOutput().trimmed().toLongLong();
        const double ms = (shown - started) / 1e6;
        times.push_back(ms);
        out << "run " << i + 1 << ": " << QString::number(ms, 'f', 1) << " ms\n";
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // With 15 runs this is the element at index 7, with 4 runs the mean of indexes 1 and 2; there
    // is at least one run, so the list is not empty.
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    out << "start-up to window shown (offscreen), median of " << n << ": "
        << QString::number(median, 'f', 1) << " ms (min " << QString::number(sorted.front(), 'f', 1)
        << ", max " << QString::number(sorted.back(), 'f', 1) << ")\n";
    return 0;
}
