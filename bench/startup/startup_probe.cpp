// The program's start-up exactly as main() runs it, ending as soon as the window has
// painted for the first time. Prints CLOCK_MONOTONIC at that moment in nanoseconds, so
// the launcher can subtract the moment it started the process.
#include "Startup.h"
#include "TemplateWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTranslator>

#include <cstdio>
#include <ctime>

namespace {

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            timespec now {};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpIdentity(app);

    QTranslator ownTranslator;
    QTranslator frameworkTranslator;
    applyLanguage(getLanguage(), &ownTranslator, &frameworkTranslator);

    TemplateWindow window;
    FirstPaint probe;
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
}
