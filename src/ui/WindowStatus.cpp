#include "WindowStatus.h"

#include "ui_TemplateWindow.h"

#include "LinkStatus.h"
#include "MyDMM.h"
#include "StatusLine.h"
#include "DMMData.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QLabel>

namespace {

// Rows and the limit are read, not counted: a few times a second is enough for a person
// and costs nothing per reading.
constexpr int RefreshMs = 250;

} // namespace

const QString WindowStatus::TestField = QStringLiteral("test");

WindowStatus::WindowStatus(Ui::TemplateWindow *form, QWidget *window, MyDMM *link,
                           std::function<int()> samplePoints)
    : QObject(window)
    , m_form(form)
    , m_line(new StatusLine(window))
    , m_link(new LinkStatus(link, this))
    , m_banner(new QLabel(LinkStatus::lostBanner()))
    , m_samplePoints(std::move(samplePoints))
{
    // The status line under everything else in the window.
    if (auto *grid = qobject_cast<QGridLayout *>(window->layout()))
        grid->addWidget(m_line, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));

    // The banner right above the panel, in the row the form leaves free over it.
    m_banner->setObjectName(QStringLiteral("lostBanner"));
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setWordWrap(true);
    m_banner->setStyleSheet(QStringLiteral(
        "QLabel { background: #c62828; color: white; font-weight: bold; padding: 6px; }"));
    m_banner->hide();
    if (auto *grid = qobject_cast<QGridLayout *>(form->lcd->parentWidget()->layout())) {
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
        const int index = grid->indexOf(form->lcd);
        if (index >= 0)
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        grid->addWidget(m_banner, qMax(0, row - 1), column, 1, columnSpan);
    }

    connect(m_link, &LinkStatus::changed, this, &WindowStatus::linkChanged);
    connect(form->actionPause, &QAction::toggled, this, &WindowStatus::refresh);
    connect(&m_refresh, &QTimer::timeout, this, &WindowStatus::refresh);
    m_refresh.start(RefreshMs);
    linkChanged();
    refresh();
}

void WindowStatus::linkChanged()
{
    const LinkStatus::State state = m_link->state();
    const StatusLine::Tone tone = state == LinkStatus::State::Lost ? StatusLine::Tone::Alarm
        : state == LinkStatus::State::NotConnected                ? StatusLine::Tone::Plain
                                                                  : StatusLine::Tone::Good;
    m_line->setField(StatusLine::Connection, m_link->connectionText(), tone, m_link->connectionToolTip());
    m_line->setField(StatusLine::Dropped, m_link->droppedText(), StatusLine::Tone::Warning);
    m_banner->setVisible(m_link->isLost());
    // No reading comes while the instrument is away, so nothing would put the lamp out.
    if (m_link->isLost())
        m_form->lcdTesting->setStyleSheet(QString());
    if (state == LinkStatus::State::Lost || state == LinkStatus::State::NotConnected)
        clearTest();
}

void WindowStatus::showTest(const DMMData &reading)
{
    TestProgress now;
    if (!TestProgress::of(reading, &now)) {
        clearTest();
        return;
    }
    // Readings come far more often than the seconds change.
    if (m_testShown && now == m_test)
        return;
    m_test = now;
    m_testShown = true;
    m_line->setProgress(TestField, now.elapsedS, now.setS, tr("Test %1").arg(now.text()));
}

void WindowStatus::clearTest()
{
    if (!m_testShown)
        return;
    m_testShown = false;
    m_line->clearField(TestField);
}

void WindowStatus::refresh()
{
    const bool paused = m_form->actionPause->isChecked();
    m_line->setField(StatusLine::Paused, paused ? tr("Paused") : QString(), StatusLine::Tone::Warning);
    const int rows = m_form->tv1->model() ? m_form->tv1->model()->rowCount() : 0;
    m_line->setField(StatusLine::Rows, tr("Rows recorded: %1").arg(rows));
    // The same test the window applies before it records a reading.
    const int limit = m_samplePoints ? m_samplePoints() : -1;
    m_line->setField(StatusLine::SampleLimit,
                     limit != -1 && rows >= limit ? tr("Sample limit reached: readings are not recorded")
                                                  : QString(),
                     StatusLine::Tone::Warning);
}
