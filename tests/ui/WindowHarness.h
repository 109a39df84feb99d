#pragma once

// Shared by the window's behaviour tests: a window in a scratch working directory with
// chosen settings, records made by hand, and an operator who answers modal dialogs.

#include "DMMData.h"
#include "DataModel.h"
#include "DisplayPacer.h"
#include "MyDMM.h"
#include "OptionKeys.h"
#include "ProGlobal.h"
#include "TemplateWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <qcustomplot.h>

#include <functional>
#include <memory>

namespace harness {

// A ValueBox as the decoder leaves it.
inline ValueBox box(const char *text, double value, const char *unit)
{
    ValueBox b;
    b.text = QString::fromUtf8(text);
    b.value = value;
    b.unit = QString::fromUtf8(unit);
    return b;
}

inline ValueBoxInt intBox(qint32 value, const char *unit = "V")
{
    ValueBoxInt b;
    b.text = QString::number(value);
    b.value = value;
    b.unit = QString::fromUtf8(unit);
    return b;
}

inline quint16 packTime(int first, int second)
{
    return quint16((first << 8) | second);
}

// Records stamped one second apart from a fixed start, so chart keys are predictable.
class RecordFactory
{
public:
    explicit RecordFactory(QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0)))
        : m_next(start)
    {
    }

    template<class T>
    QSharedPointer<T> make(DMMData::DataMode mode, bool testing = true)
    {
        QSharedPointer<T> r(new T);
        r->mode = mode;
        r->testing = testing;
        r->dateTime = m_next;
        m_next = m_next.addSecs(1);
        return r;
    }

    QSharedPointer<DMMDataIR> ir(double megohms, bool testing = true)
    {
        auto r = make<DMMDataIR>(DMMData::dmIR, testing);
        r->res = box(qPrintable(QString::number(megohms, 'f', 2)), megohms, "MΩ");
        r->lc = box("0.50", 0.5, "nA");
        r->vset = intBox(500);
        r->vout = intBox(498);
        return r;
    }

    QSharedPointer<DMMDataPI> pi(double index, bool testing = true)
    {
        auto r = make<DMMDataPI>(DMMData::dmPI, testing);
        r->piValue = box(qPrintable(QString::number(index, 'f', 2)), index, "");
        r->res = box("2.50", 2.5, "GΩ");
        r->res2 = box("8.75", 8.75, "GΩ");
        return r;
    }

    QSharedPointer<DMMDataVOLT> volt(int volts)
    {
        auto r = make<DMMDataVOLT>(DMMData::dmVOLT, true);
        r->volt = box(qPrintable(QString::number(volts)), volts, "V");
        r->acdc = QStringLiteral("AC");
        return r;
    }

    QDateTime next() const { return m_next; }

private:
    QDateTime m_next;
};

// One modal dialog as the operator met it.
struct Seen
{
    QString className;
    QString title;
    QString text;      // a message box's text, an input dialog's label
    QString detail;    // a message box's informative text
    QStringList items; // an input dialog's choices
    int icon = 0;      // QMessageBox::Icon
    int defaultButton = 0;
};

// Answers every modal dialog that opens: a message box with the standard button named
// by the next answer (or closes it), an input dialog by accepting (with the item named
// by the answer) or cancelling.
class Operator : public QObject
{
public:
    // Answers for the coming dialogs, in order; when they run out, dialogs are cancelled.
    QStringList answers;
    QList<Seen> seen;

    Operator()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

private:
    void poll()
    {
        QWidget *widget = QApplication::activeModalWidget();
        if (!widget || widget == m_busy)
            return;
        m_busy = widget;
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        Seen s;
        s.className = QString::fromLatin1(widget->metaObject()->className());
        s.title = widget->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            s.text = box->text();
            s.detail = box->informativeText();
            s.icon = box->icon();
            s.defaultButton = box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0;
            seen << s;
            QAbstractButton *button = nullptr;
            if (answer == QLatin1String("Yes"))
                button = box->button(QMessageBox::Yes);
            else if (answer == QLatin1String("No"))
                button = box->button(QMessageBox::No);
            else if (answer == QLatin1String("Ok") || answer.isEmpty())
                button = box->button(QMessageBox::Ok);
            if (button)
                button->click();
            else
                box->reject();
        } else if (auto *input = qobject_cast<QInputDialog *>(widget)) {
            s.text = input->labelText();
            s.items = input->comboBoxItems();
            seen << s;
            if (answer.isEmpty()) {
                input->reject();
            } else {
                input->setTextValue(answer);
                input->accept();
            }
        } else {
            seen << s;
            widget->close();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_busy;
};

struct WindowSettings
{
    int samplePoints = -1;
    int sampleInterval = 0;
    bool recordAtTesttime = false;
    bool chartLogScale = false;
};

// The window in a scratch working directory, with the settings the test asks for.
class Window
{
public:
    using Settings = WindowSettings;

    explicit Window(const Settings &settings = Settings())
    {
        QFile::remove(QString::fromLatin1(OptionKeys::FileName));
        {
            QSettings ini(QString::fromLatin1(OptionKeys::FileName), QSettings::IniFormat);
            ini.setValue(QString::fromLatin1(OptionKeys::SamplePoints), settings.samplePoints);
            ini.setValue(QString::fromLatin1(OptionKeys::SampleInterval), settings.sampleInterval);
            ini.setValue(QString::fromLatin1(OptionKeys::RecordAtTesttime),
                         settings.recordAtTesttime);
            ini.setValue(QString::fromLatin1(OptionKeys::ChartLogScale), settings.chartLogScale);
        }
        window = std::make_unique<TemplateWindow>();
        window->resize(1200, 760);
    }

    ~Window()
    {
        if (window)
            window->close();
    }

    template<class T>
    T *find(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    MyDMM *dmm() const { return window->findChild<MyDMM *>(); }
    QCustomPlot *plot() const { return find<QCustomPlot>("plot1"); }
    QTabWidget *pages() const { return find<QTabWidget>("tabWgTV"); }
    QAction *action(const char *name) const { return find<QAction>(name); }
    QString label(const char *name) const
    {
        settle();
        return find<QLabel>(name)->text();
    }
    QString style(const char *name) const
    {
        settle();
        return find<QWidget>(name)->styleSheet();
    }

    DataModel *liveModel() const
    {
        settle();
        return qobject_cast<DataModel *>(find<QTableView>("tv1")->model());
    }
    DataModel *storedModel() const
    {
        settle();
        return qobject_cast<DataModel *>(find<QTableView>("tvStored")->model());
    }
    int liveRows() const { return liveModel()->rowCount(); }
    int storedRows() const { return storedModel()->rowCount(); }

    QCPGraph *graph() const { return plot()->graph(0); }
    int points() const
    {
        settle();
        return graph()->data()->size();
    }
    QList<double> values() const
    {
        settle();
        QList<double> out;
        for (auto it = graph()->data()->constBegin(); it != graph()->data()->constEnd(); ++it)
            out << it->value;
        return out;
    }
    QString chartTitle() const
    {
        settle();
        auto *title = qobject_cast<QCPTextElement *>(plot()->plotLayout()->element(0, 0));
        return title ? title->text() : QString();
    }

    // As the link delivers them, then what the operator sees refreshed at once instead of
    // at the end of the display's period.
    void live(QSharedPointer<DMMData> record)
    {
        emit dmm()->updateLiveData(record);
        settle();
    }
    void stored(QSharedPointer<DMMData> record)
    {
        emit dmm()->updateStoreData(record);
        settle();
    }
    // What the operator sees, brought up to date now instead of at the end of the period.
    void settle() const { window->findChild<DisplayPacer *>()->flush(); }

    // The tick of the sampling timer.
    void tick()
    {
        QTimerEvent event(1);
        QApplication::sendEvent(window.get(), &event);
    }

    std::unique_ptr<TemplateWindow> window;
};

// The application identity and a scratch working directory for options.ini.
inline void setUpApplication()
{
    ProGlobal::instance()->setAppTitle(QString::fromLatin1(Project_Title));
    ProGlobal::instance()->setAppVersion(QString::fromLatin1(Project_Version));
    registerDMMDataMetaTypes();
}

} // namespace harness
