/*
 * Lets the operator pick one insulation test, enter what is known of the machine and see the
 * figures follow every edit before they go into a PDF. The input fields are the one place the
 * options live: refresh(), remember() and savePdf() all read them through options(), so the
 * display, the settings file and the PDF work from the same values. The constructor loads the
 * fields before it connects their signals, so filling them neither writes the settings back nor
 * recomputes the figures. Saving also hands the report to the session store when one is set.
 */
#include "ReportDialog.h"

#include "OptionKeys.h"
#include "ProGlobal.h"
#include "ReportFigures.h"
#include "ReportFormat.h"
#include "ReportPdf.h"
#include "ReportTrend.h"
#include "TestSegmenter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Below the range of the spin boxes: "not given".
constexpr double noTemperature = -51.0;
// The bottom of the rated voltage box, where it shows "not given" and options() leaves the value
// unset.
constexpr double noRatedKv = 0.0;

// QSettings cannot be copied, so this must stay a single return of a temporary, which C++17 builds
// directly in the caller's variable.
QSettings settings()
{
    return QSettings(QString::fromLatin1(OptionKeys::FileName), QSettings::IniFormat);
}

// Green for a pass, red for a fail, amber when neither holds. The text is escaped here, so callers
// hand it over plain.
QString colouredResult(const QString &text, bool pass, bool fail)
{
    const char *colour = pass ? "#1e8449" : fail ? "#c0392b" : "#b9770e";
    return QStringLiteral("<b style=\"color:%1\">%2</b>").arg(QLatin1String(colour), text.toHtmlEscaped());
}

} // namespace

ReportDialog::ReportDialog(const QVector<QSharedPointer<DMMData>> &records, QWidget *parent)
    : ReportDialog(TestSegmenter::split(records), parent)
{
}

ReportDialog::ReportDialog(const QVector<InsulationTest> &tests, QWidget *parent)
    : QDialog(parent), m_tests(tests)
{
    setWindowTitle(tr("Insulation test report"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    m_testBox = new QComboBox(this);
    for (const InsulationTest &t : m_tests) {
        // Items are added in the order of m_tests, so a row of the box is also the index of its
        // test.
        m_testBox->addItem(QStringLiteral("%1 · %2").arg(ReportPdf::testTitle(t),
                                                         t.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    // This placeholder gives an empty list a valid row 0, which is why refresh() and savePdf()
    // compare the row with m_tests.size() and not with the number of items.
    if (m_tests.isEmpty())
        m_testBox->addItem(tr("No IR, Time, PI or DAR test in this session"));
    form->addRow(tr("Test"), m_testBox);

    m_asset = new QLineEdit(this);
    form->addRow(tr("Asset"), m_asset);
    m_operator = new QLineEdit(this);
    form->addRow(tr("Operator"), m_operator);

    m_temperature = new QDoubleSpinBox(this);
    // The minimum is the marker itself: a spin box shows its special text at the minimum, so -51.0
    // reads "not given" and, with one decimal, the lowest real entry is -50.9.
    m_temperature->setRange(noTemperature, 250.0);
    m_temperature->setDecimals(1);
    m_temperature->setSuffix(QStringLiteral(" °C"));
    m_temperature->setSpecialValueText(tr("not given"));
    form->addRow(tr("Winding temperature"), m_temperature);

    m_class = new QComboBox(this);
    // The letter is stored as item data too, since load() and options() look the class up by data
    // and not by the text on show.
    for (const char *c : {"A", "B", "F", "H"})
        m_class->addItem(QLatin1String(c), QLatin1String(c));
    form->addRow(tr("Thermal class"), m_class);

    m_winding = new QComboBox(this);
    // The visible text may be translated; the key kept as data is what goes into the settings and
    // comes back from them.
    for (auto w : {ReportOptions::Winding::Form, ReportOptions::Winding::Random, ReportOptions::Winding::Pre1970})
        m_winding->addItem(ReportPdf::windingText(w), ReportOptions::windingKey(w));
    form->addRow(tr("Winding"), m_winding);

    m_ratedKv = new QDoubleSpinBox(this);
    m_ratedKv->setRange(noRatedKv, 1000.0);
    m_ratedKv->setDecimals(2);
    m_ratedKv->setSuffix(QStringLiteral(" kV"));
    m_ratedKv->setSpecialValueText(tr("not given"));
    form->addRow(tr("Rated voltage"), m_ratedKv);

    m_figures = new QLabel(this);
    m_figures->setTextFormat(Qt::RichText);
    m_figures->setWordWrap(true);
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Must be set before the first refresh(): showFigures() works out the label's height from this
    // width.
    m_figures->setMinimumWidth(520);
    layout->addWidget(m_figures);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_save = buttons->addButton(tr("Save PDF..."), QDialogButtonBox::ActionRole);
    // Decided once, as the list of tests does not change after construction.
    m_save->setEnabled(!m_tests.isEmpty());
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ReportDialog::askAndSave);

    load();
    // The last test is the one just made.
    m_testBox->setCurrentIndex(m_tests.isEmpty() ? 0 : m_tests.size() - 1);
    // No signal is connected yet, so the first figures have to be asked for here.
    refresh();

    auto changed = [this] {
        remember();
        refresh();
    };
    // The chosen test is not a remembered setting, so this signal only refreshes, while the other
    // fields also save themselves.
    connect(m_testBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &ReportDialog::refresh);
    connect(m_asset, &QLineEdit::textChanged, this, changed);
    connect(m_operator, &QLineEdit::textChanged, this, changed);
    connect(m_temperature, qOverload<double>(&QDoubleSpinBox::valueChanged), this, changed);
    connect(m_class, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
    connect(m_winding, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
    connect(m_ratedKv, qOverload<double>(&QDoubleSpinBox::valueChanged), this, changed);
}

ReportOptions ReportDialog::options() const
{
    ReportOptions o;
    // Strictly above the marker, so a box showing "not given" leaves the optional unset instead of
    // passing -51 °C to the calculation.
    if (m_temperature->value() > noTemperature)
        o.temperatureC = m_temperature->value();
    if (m_ratedKv->value() > noRatedKv)
        o.ratedKv = m_ratedKv->value();
    // The fallbacks, F and form-wound, are the same ones load() selects for an unknown key.
    o.thermalClass = ReportOptions::classFromKey(m_class->currentData().toString())
                         .value_or(ReportOptions::ThermalClass::F);
    o.winding = ReportOptions::windingFromKey(m_winding->currentData().toString())
                    .value_or(ReportOptions::Winding::Form);
    // Trimmed because the asset name is also what savePdf() looks up earlier tests by; a stray
    // blank at either end would make it another name.
    o.asset = m_asset->text().trimmed();
    o.operatorName = m_operator->text().trimmed();
    return o;
}

// A change of row reaches refresh() through the box's signal before this returns, so figuresText()
// can be read straight afterwards.
void ReportDialog::selectTest(int row)
{
    m_testBox->setCurrentIndex(row);
}

QString ReportDialog::figuresText() const
{
    return m_figures->text();
}

void ReportDialog::load()
{
    const QSettings s = settings();
    m_asset->setText(s.value(QString::fromLatin1(OptionKeys::ReportAsset)).toString());
    m_operator->setText(s.value(QString::fromLatin1(OptionKeys::ReportOperator)).toString());
    bool ok = false;
    // A missing key and the empty text remember() writes for "not given" both fail to convert,
    // which clears ok and puts the box back on its marker. A stored 0 converts and stays a real
    // temperature.
    const double t = s.value(QString::fromLatin1(OptionKeys::ReportTemperature)).toDouble(&ok);
    m_temperature->setValue(ok ? t : noTemperature);
    const double kv = s.value(QString::fromLatin1(OptionKeys::ReportRatedKv)).toDouble(&ok);
    m_ratedKv->setValue(ok ? kv : noRatedKv);
    // Upper case first, so a hand-written "f" in the file still finds F. Winding keys below are
    // matched as they stand.
    const int c = m_class->findData(s.value(QString::fromLatin1(OptionKeys::ReportClass)).toString().toUpper());
    m_class->setCurrentIndex(c >= 0 ? c : m_class->findData(QStringLiteral("F")));
    const int w = m_winding->findData(s.value(QString::fromLatin1(OptionKeys::ReportWinding)).toString());
    m_winding->setCurrentIndex(w >= 0 ? w : 0);
}

void ReportDialog::remember() const
{
    QSettings s = settings();
    const ReportOptions o = options();
    s.setValue(QString::fromLatin1(OptionKeys::ReportAsset), o.asset);
    s.setValue(QString::fromLatin1(OptionKeys::ReportOperator), o.operatorName);
    // An empty text rather than the marker -51, so the file does not depend on the spin box's
    // range.
    s.setValue(QString::fromLatin1(OptionKeys::ReportTemperature),
               o.temperatureC ? QVariant(*o.temperatureC) : QVariant(QString()));
    s.setValue(QString::fromLatin1(OptionKeys::ReportRatedKv),
               o.ratedKv ? QVariant(*o.ratedKv) : QVariant(QString()));
    s.setValue(QString::fromLatin1(OptionKeys::ReportClass), ReportOptions::classKey(o.thermalClass));
    s.setValue(QString::fromLatin1(OptionKeys::ReportWinding), ReportOptions::windingKey(o.winding));
}

void ReportDialog::showFigures(const QString &text)
{
    // The text goes in first, as the height below is measured from it.
    m_figures->setText(text);
    // The dialog takes the height of its wrapped text at a width the label may not get:
    // without this the last lines of the note went under the buttons. The label is never
    // narrower than its minimum width, so this height holds them at any width.
    m_figures->setMinimumHeight(m_figures->heightForWidth(m_figures->minimumWidth()));
}

void ReportDialog::refresh()
{
    const int row = m_testBox->currentIndex();
    // Covers both the placeholder row of an empty list and the -1 of a box with no current item.
    if (row < 0 || row >= m_tests.size()) {
        showFigures(tr("The session on show holds no insulation test: start an IR, Time, "
                       "PI or DAR test and try again."));
        return;
    }
    const InsulationTest &test = m_tests.at(row);
    const ReportOptions o = options();
    const TestFigures f = ReportFigures::compute(test, o);

    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">");
    html += QStringLiteral("<tr><th align=\"left\">%1</th><th align=\"left\">%2</th><th align=\"left\">%3</th></tr>")
                .arg(ReportPdf::tr("Time"), ReportPdf::tr("R(t)"), ReportPdf::tr("R(t) corrected to 40 °C"));
    for (size_t i = 0; i < TestFigures::points.size(); ++i) {
        Reading corrected;
        // Only the resistance is scaled and the reading keeps its state: with a kT of 2, 100 MΩ
        // becomes 200 MΩ. Without kT, or for an unknown reading, the default Reading is formatted
        // instead.
        if (f.kT && f.r[i].known())
            corrected = {f.r[i].state, *f.kT * f.r[i].ohm};
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(ReportPdf::tr("%1 s").arg(TestFigures::points[i]),
                         ReportFormat::reading(f.r[i]).toHtmlEscaped(),
                         ReportFormat::reading(corrected).toHtmlEscaped());
    }
    html += QStringLiteral("</table><p>");
    // The ratio computed from the readings stands beside the instrument's own, so that a
    // difference between them can be seen.
    html += QStringLiteral("%1: %2 &nbsp; (%3 %4)<br>")
                .arg(ReportPdf::tr("DAR = R(60 s) / R(30 s)"), ReportFormat::ratio(f.dar),
                     ReportPdf::tr("Instrument"), ReportFormat::ratio(test.instrumentDar));
    html += QStringLiteral("%1: %2 &nbsp; (%3 %4)</p>")
                .arg(ReportPdf::tr("PI = R(10 min) / R(1 min)"), ReportFormat::ratio(f.pi),
                     ReportPdf::tr("Instrument"), ReportFormat::ratio(test.instrumentPi));

    // The minimum is an optional; when it is unset the row says what is needed in place of a
    // number.
    const QString irMin = f.irMinimumOhm ? ReportFormat::ohms(*f.irMinimumOhm)
                                         : ReportPdf::tr("needs the rated voltage");
    // A gap is added in brackets after the result, telling why it is what it is. The colour
    // depends on the result alone.
    auto result = [](TestFigures::Result r, TestFigures::Gap gap) {
        QString text = ReportFormat::result(r);
        if (gap != TestFigures::Gap::None)
            text += QStringLiteral(" (") + ReportPdf::gapText(gap) + QLatin1Char(')');
        return colouredResult(text, r == TestFigures::Result::Pass, r == TestFigures::Result::Fail);
    };
    // All values go into one arg() call, which replaces the markers in a single pass: a percent
    // sign inside a value is not taken for another marker.
    html += QStringLiteral("<p>%1: %2, %3 %4 — %5<br>")
                .arg(ReportPdf::tr("R(1 min) at 40 °C"), ReportFormat::reading(f.r60At40).toHtmlEscaped(),
                     ReportPdf::tr("Minimum"), irMin, result(f.ir, f.irGap));
    html += QStringLiteral("%1: %2, %3 %4 — %5<br>")
                .arg(ReportPdf::tr("Polarization index"), ReportFormat::ratio(f.pi), ReportPdf::tr("Minimum"),
                     QString::number(f.piMinimum, 'f', 1), result(f.piResult, f.piGap));
    html += QStringLiteral("%1: %2</p>")
                .arg(ReportPdf::tr("Overall"),
                     colouredResult(ReportFormat::overall(f.overall), f.overall == TestFigures::Overall::Pass,
                                    f.overall == TestFigures::Overall::Fail));
    html += QStringLiteral("<p><small>%1</small></p>").arg(ReportPdf::minimumsNote().toHtmlEscaped());
    showFigures(html);
}

bool ReportDialog::savePdf(const QString &path, QString *error)
{
    const int row = m_testBox->currentIndex();
    if (row < 0 || row >= m_tests.size()) {
        if (error)
            *error = tr("There is no test to report.");
        return false;
    }
    ReportDocument doc;
    doc.test = m_tests.at(row);
    doc.options = options();
    // Computed again from the test and the fields instead of being taken from the label, which
    // holds only formatted text.
    doc.figures = ReportFigures::compute(doc.test, doc.options);
    doc.instrument = m_instrument;
    doc.programVersion = ProGlobal::instance()->appVersion();
    doc.created = QDateTime::currentDateTime();
    doc.chinese = QLocale().language() == QLocale::Chinese;
    // Read before this report is remembered below, so the trend is gathered from what the store
    // held before this save.
    if (m_store)
        doc.trend = ReportTrend::earlier(*m_store, m_sessionId, doc.test, doc.options.asset);
    // A report that could not be written returns here and is not remembered in the store.
    if (!ReportPdf::write(doc, path, error))
        return false;
    // Cleared first, so an error left by an earlier save does not outlive a good one. A store
    // failure still returns true, because the PDF exists; callers find the reason in storeError().
    m_storeError.clear();
    if (m_store)
        ReportTrend::remember(*m_store, m_sessionId, doc.test, doc.figures, doc.options, &m_storeError);
    return true;
}

void ReportDialog::askAndSave()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save PDF"), QString(),
                                                      tr("PDF files (*.pdf)"));
    // An empty path means the file dialog was cancelled, which needs no message.
    if (path.isEmpty())
        return;
    QString error;
    if (!savePdf(path, &error))
        QMessageBox::warning(this, tr("Save PDF"), tr("The report could not be written: %1").arg(error));
    else if (!m_storeError.isEmpty())
        QMessageBox::warning(this, tr("Save PDF"),
                             tr("The report was written but is not kept in the store: %1").arg(m_storeError));
}
