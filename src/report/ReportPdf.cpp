/*
 * Lays out finished test figures as a two-page A4 PDF; the verdicts come in already decided and
 * are only turned into text, colours and positions here. write() opens the target, sets up writer,
 * painter and font, then draws page one, its footer, page two and its footer in that order. Both
 * pages place their blocks through a PageCursor, whose single y carries the height used so far
 * from one block to the next. firstPage() returns whether the resistance chart still fitted, and
 * secondPage() draws it at its top when it did not.
 */
#include "ReportPdf.h"

#include "ReportChartPainter.h"
#include "ReportFormat.h"
#include "SiValue.h"

#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

// Used for the writer's resolution and for the paint rectangle; the two must agree or the body
// would not match the page. Fixed pixel amounts below depend on it: the 16 pixels kept free beside
// each table cell are about 1.4 mm at 300 dpi.
const int dpi = 300;
const QColor passColour(0x1e, 0x84, 0x49);
const QColor failColour(0xc0, 0x39, 0x2b);
// Stands for both a result that was not assessed and an incomplete report, so neither can be taken
// for a pass or a fail.
const QColor openColour(0xb9, 0x77, 0x0e);
const QColor ruleColour(0x90, 0x90, 0x90);

QString seconds(int s)
{
    return ReportPdf::tr("%1 s").arg(s);
}

// Minutes are not carried into hours, and the width of 2 is only a minimum: 90 gives 01:30, 600
// gives 10:00 and 6000 gives 100:00.
QString timer(int s)
{
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Text made of spaces alone counts as empty, so a field filled with blanks still prints the dash.
QString orDash(const QString &text)
{
    return text.trimmed().isEmpty() ? ReportFormat::dash() : text.trimmed();
}

QColor overallColour(TestFigures::Overall o)
{
    return o == TestFigures::Overall::Pass ? passColour
         : o == TestFigures::Overall::Fail ? failColour : openColour;
}

QColor resultColour(TestFigures::Result r)
{
    return r == TestFigures::Result::Pass ? passColour
         : r == TestFigures::Result::Fail ? failColour : openColour;
}

// A cursor down the page: text lines, small tables and rules at the current height.
class PageCursor
{
public:
    // Holds the painter by reference, so the painter must outlive the cursor. The body is copied,
    // and y starts at its top edge.
    PageCursor(QPainter &painter, const QRectF &body) : p(painter), body(body), y(body.top()) {}

    // Follows the painter's current font, so the result changes while a larger or bold font is
    // set.
    double lineHeight() const { return QFontMetricsF(p.font()).height() * 1.25; }

    void heading(const QString &text)
    {
        y += lineHeight() * 0.6;
        QFont f = p.font();
        p.save();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.15);
        p.setFont(f);
        p.setPen(Qt::black);
        const double h = QFontMetricsF(f).height() * 1.3;
        p.drawText(QRectF(body.left(), y, body.width(), h), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += h;
        p.setPen(QPen(ruleColour, 2));
        p.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
        // Restored before the last gap is added, so that the gap follows the body font and not the
        // larger heading font.
        p.restore();
        y += lineHeight() * 0.3;
    }

    // Rows of cells; widths are fractions of the body width. Long cells wrap and the row grows.
    void table(const QVector<QStringList> &rows, const QVector<double> &widths, bool headerRow,
               const QVector<QColor> &lastColumnColours = {})
    {
        // The line is 1.25 font heights, which leaves a pad of 0.125 font heights above and below
        // the text of a one-line row.
        const double line = lineHeight();
        const double pad = (line - QFontMetricsF(p.font()).height()) / 2;
        for (int r = 0; r < rows.size(); ++r) {
            const bool header = headerRow && r == 0;
            double h = line;
            // Both loops over the cells stop at the shorter of row and widths: a cell without a
            // width is dropped, and a short row leaves the rest of its line blank.
            for (int c = 0; c < rows[r].size() && c < widths.size(); ++c) {
                // The row height has to be known before its first cell is drawn, so this pass only
                // measures. The width less 16 must equal the one used for drawing, or the text
                // would wrap differently; 10000 is just ample height to wrap into.
                const QRectF need = p.boundingRect(
                    QRectF(0, 0, widths[c] * body.width() - 16, 10000), Qt::TextWordWrap, rows[r][c]);
                h = std::max(h, need.height() + 2 * pad);
            }
            double x = body.left();
            for (int c = 0; c < rows[r].size() && c < widths.size(); ++c) {
                const double w = widths[c] * body.width();
                QFont f = p.font();
                p.save();
                // Without a header row and with more than three columns, the even columns are
                // captions and turn grey. The four-column block on page one gets this; the
                // two-column table of instrument figures stays black.
                const bool label = !headerRow && c % 2 == 0 && widths.size() > 3;
                // The colours are indexed by row with the header counted, so a table with a header
                // needs an entry for row 0 too. An invalid colour, or a list that is too short,
                // leaves the cell plain.
                const bool coloured = c == rows[r].size() - 1 && r < lastColumnColours.size()
                    && lastColumnColours[r].isValid();
                f.setBold(header || coloured);
                p.setFont(f);
                p.setPen(coloured ? lastColumnColours[r] : label ? QColor(0x55, 0x55, 0x55) : QColor(Qt::black));
                p.drawText(QRectF(x, y + pad, w - 16, h - 2 * pad), Qt::AlignLeft | Qt::TextWordWrap,
                           rows[r][c]);
                p.restore();
                x += w;
            }
            // Moved once per row, after all its cells, so that they share one top edge and the
            // header rule falls below the tallest of them.
            y += h;
            if (header) {
                p.save();
                p.setPen(QPen(ruleColour, 1.5));
                p.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
                p.restore();
            }
        }
    }

    void paragraph(const QString &text, const QColor &colour = Qt::black, bool bold = false)
    {
        p.save();
        QFont f = p.font();
        f.setBold(bold);
        p.setFont(f);
        p.setPen(colour);
        // Measured after the font is set, so bold text reserves the height it takes when drawn.
        const QRectF box = p.boundingRect(QRectF(body.left(), y, body.width(), 10000),
                                          Qt::TextWordWrap, text);
        p.drawText(QRectF(body.left(), y, body.width(), box.height()), Qt::TextWordWrap, text);
        p.restore();
        y += box.height() + lineHeight() * 0.2;
    }

    // Reserves a strip of the full body width for callers that draw for themselves. It does not
    // test whether the strip fits; firstPage() works that out from remaining() before it asks for
    // the chart.
    QRectF take(double height)
    {
        const QRectF r(body.left(), y, body.width(), height);
        y += height;
        return r;
    }

    double remaining() const { return body.bottom() - y; }

private:
    QPainter &p;
    QRectF body;
    double y;
};

// Draws along the lower edge of the rectangle it is given. write() passes the whole page and not
// the body, so the line lands in the strip kept free below the body: it needs about 1.1 body font
// heights (0.85 * 1.3) of the 2 reserved.
void footer(QPainter &p, const QRectF &body, const ReportDocument &doc, int page, int pages)
{
    p.save();
    QFont f = p.font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    p.setFont(f);
    p.setPen(QColor(0x55, 0x55, 0x55));
    const double h = QFontMetricsF(f).height() * 1.3;
    const QRectF line(body.left(), body.bottom() - h, body.width(), h);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
               ReportPdf::tr("Orvanta %1 · created %2")
                   .arg(doc.programVersion, doc.created.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
               ReportPdf::tr("Page %1 of %2").arg(page).arg(pages));
    p.restore();
}

// The C locale keeps a decimal point in every program language. Four significant digits without
// trailing zeros: 13.8 stays 13.8 and 6 prints as 6.
QString rated(const ReportOptions &o)
{
    return o.ratedKv ? ReportPdf::tr("%1 kV").arg(QLocale::c().toString(*o.ratedKv, 'g', 4))
                     : ReportFormat::dash();
}

// One decimal is always shown, so 25 prints as 25.0 °C. The same text serves the header block and
// the sentence about the correction factor.
QString temperature(const ReportOptions &o)
{
    return o.temperatureC
        ? ReportPdf::tr("%1 °C").arg(QLocale::c().toString(*o.temperatureC, 'f', 1))
        : ReportPdf::tr("not given");
}

// Returns whether the resistance chart found room on the first page.
bool firstPage(QPainter &p, const QRectF &body, const ReportDocument &doc)
{
    const InsulationTest &test = doc.test;
    const TestFigures &f = doc.figures;
    const ReportOptions &o = doc.options;
    PageCursor cur(p, body);

    // Title, with the overall verdict in a box on the right.
    {
        p.save();
        QFont title = p.font();
        title.setBold(true);
        title.setPointSizeF(title.pointSizeF() * 1.8);
        p.setFont(title);
        // Taken after the title font is set, since the strip's height comes from that font; the
        // verdict box is then placed inside the same strip.
        const QRectF band = cur.take(QFontMetricsF(title).height() * 1.6);
        p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, ReportPdf::tr("Insulation test report"));
        const QString verdict = ReportFormat::overall(f.overall).toUpper();
        QFont v = p.font();
        // Starts from the title font, so the verdict is 1.8 * 0.75 = 1.35 times the body size and
        // stays bold.
        v.setPointSizeF(v.pointSizeF() * 0.75);
        p.setFont(v);
        // The text width plus one strip height leaves half a strip height free on either side,
        // however long the translated verdict is.
        const double w = QFontMetricsF(v).horizontalAdvance(verdict) + band.height();
        const QRectF box(band.right() - w, band.top() + band.height() * 0.1, w, band.height() * 0.8);
        p.setPen(Qt::NoPen);
        p.setBrush(overallColour(f.overall));
        p.drawRoundedRect(box, 12, 12);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, verdict);
        p.restore();
    }

    cur.table({{ReportPdf::tr("Asset"), orDash(o.asset), ReportPdf::tr("Operator"),
                orDash(o.operatorName)},
               {ReportPdf::tr("Date"), test.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                ReportPdf::tr("Instrument"), orDash(doc.instrument)},
               {ReportPdf::tr("Test"), ReportPdf::testTitle(test), ReportPdf::tr("Test voltage"),
                ReportPdf::tr("%1 V").arg(test.vsetV)},
               {ReportPdf::tr("Winding temperature"), temperature(o), ReportPdf::tr("Thermal class"),
                ReportOptions::classKey(o.thermalClass)},
               {ReportPdf::tr("Winding"), ReportPdf::windingText(o.winding),
                ReportPdf::tr("Rated voltage"), rated(o)}},
              {0.22, 0.28, 0.2, 0.3}, false);

    cur.heading(ReportPdf::tr("Resistance over time"));
    QVector<QStringList> rows{{ReportPdf::tr("Time"), ReportPdf::tr("R(t)"),
                               ReportPdf::tr("R(t) corrected to 40 °C")}};
    for (size_t i = 0; i < TestFigures::points.size(); ++i) {
        const Reading &r = f.r[i];
        Reading corrected;
        // The state is carried over, because a lower bound times a factor is still a lower bound.
        // At 30 °C the factor is 0.5^((40 - 30)/10) = 0.5, so 400 MΩ becomes 200 MΩ. Without a
        // factor or a reading, corrected stays Absent.
        if (f.kT && r.known())
            corrected = {r.state, *f.kT * r.ohm};
        rows.append({QStringLiteral("%1 (%2)").arg(seconds(TestFigures::points[i]),
                                                    timer(TestFigures::points[i])),
                     ReportFormat::reading(r), ReportFormat::reading(corrected)});
    }
    cur.table(rows, {0.3, 0.35, 0.35}, true);
    cur.paragraph(f.kT ? ReportPdf::tr("Temperature correction to 40 °C (IEEE 43-2013): "
                                       "K_T = 0.5^((40 − T)/10) = %1 at T = %2.")
                             .arg(QString::number(*f.kT, 'f', 3), temperature(o))
                       : ReportPdf::tr("No winding temperature given: the readings are not "
                                       "corrected to 40 °C."));

    cur.heading(ReportPdf::tr("Ratios"));
    // The flag is looked at before the value: a ratio that could not be formed because a reading
    // was only a lower bound says so in words, instead of looking like one whose reading is
    // missing.
    auto ratioText = [](const std::optional<double> &v, bool aboveRange) {
        return aboveRange ? ReportPdf::tr("not formed (above range)") : ReportFormat::ratio(v);
    };
    // The instrument's own ratios stand beside those computed from the readings for comparison;
    // the verdict table further down shows the computed PI alone.
    cur.table({{QString(), ReportPdf::tr("From the readings"), ReportPdf::tr("Instrument")},
               {ReportPdf::tr("DAR = R(60 s) / R(30 s)"), ratioText(f.dar, f.darAboveRange),
                ReportFormat::ratio(test.instrumentDar)},
               {ReportPdf::tr("PI = R(10 min) / R(1 min)"), ratioText(f.pi, f.piAboveRange),
                ReportFormat::ratio(test.instrumentPi)}},
              {0.4, 0.3, 0.3}, true);

    cur.heading(ReportPdf::tr("Verdict"));
    const QString irMin = f.irMinimumOhm ? ReportFormat::ohms(*f.irMinimumOhm)
                                         : ReportPdf::tr("needs the rated voltage");
    // Names what the minimum depends on, for example "form-wound, 6.6 kV"; without a rated voltage
    // only the winding is named.
    QString irWhy = ReportPdf::windingText(o.winding);
    if (o.ratedKv)
        irWhy += QStringLiteral(", ") + rated(o);
    QString irResult = ReportFormat::result(f.ir);
    // The reason goes in brackets behind the result. Waived counts as a reason too, and its text
    // gives the condition for the waiver. None is excluded because its text is empty and would
    // leave bare brackets.
    if (f.irGap != TestFigures::Gap::None)
        irResult += QStringLiteral(" (") + ReportPdf::gapText(f.irGap) + QLatin1Char(')');
    QString piResult = ReportFormat::result(f.piResult);
    if (f.piGap != TestFigures::Gap::None)
        piResult += QStringLiteral(" (") + ReportPdf::gapText(f.piGap) + QLatin1Char(')');
    cur.table({{QString(), ReportPdf::tr("Value"), ReportPdf::tr("Minimum"), ReportPdf::tr("Result")},
               {ReportPdf::tr("R(1 min) at 40 °C"), ReportFormat::reading(f.r60At40),
                ReportPdf::tr("%1 (%2)").arg(irMin, irWhy), irResult},
               {ReportPdf::tr("Polarization index"), ratioText(f.pi, f.piAboveRange),
                ReportPdf::tr("%1 (thermal class %2)").arg(QString::number(f.piMinimum, 'f', 1),
                                                           ReportOptions::classKey(o.thermalClass)),
                piResult},
               {ReportPdf::tr("Overall"), QString(), QString(), ReportFormat::overall(f.overall)}},
              {0.22, 0.2, 0.3, 0.28}, true,
              {QColor(), resultColour(f.ir), resultColour(f.piResult), overallColour(f.overall)});
    cur.paragraph(ReportPdf::minimumsNote(), QColor(0x55, 0x55, 0x55));

    // The height is what the text above has left over, but at most 0.55 of the body width. Of the
    // 2.5 lines held back, 0.8 become the gap above the chart and 1.7 stay free below it. The
    // result may be negative after long wrapped cells, which the next test turns into a move to
    // page two.
    const double chartHeight = std::min(cur.remaining() - cur.lineHeight() * 2.5, body.width() * 0.55);
    if (chartHeight > cur.lineHeight() * 8) {
        cur.take(cur.lineHeight() * 0.8);
        ReportChartPainter::drawResistance(p, cur.take(chartHeight), test, f);
        return true;
    }
    return false;
}

void secondPage(QPainter &p, const QRectF &body, const ReportDocument &doc, bool resistanceChartDone)
{
    const InsulationTest &test = doc.test;
    PageCursor cur(p, body);
    // Half the body width is 90 mm with the margins set in write(), so two charts take 180 mm of
    // the 270 mm between the margins and the tables share the rest with the footer.
    if (!resistanceChartDone)
        ReportChartPainter::drawResistance(p, cur.take(body.width() * 0.5), test, doc.figures);
    ReportChartPainter::drawLeakage(p, cur.take(body.width() * 0.5), test);

    cur.heading(ReportPdf::tr("The instrument's own figures"));
    QVector<QStringList> rows;
    if (test.isInstrumentRatioTest()) {
        // Zero and NaN both mean that there is no reading and print a dash, even with the flag
        // set. The flag only turns a positive number into a lower bound.
        auto res = [](double ohm, bool above) {
            const Reading r{above ? Reading::AboveRange : Reading::Value, ohm};
            return std::isfinite(ohm) && ohm > 0.0 ? ReportFormat::reading(r) : ReportFormat::dash();
        };
        rows.append({ReportPdf::tr("RES1 at Time-Set1 (%1)").arg(timer(test.timeSetS)),
                     res(test.res1Ohm, test.res1AboveRange)});
        rows.append({ReportPdf::tr("RES2 at Time-Set2 (%1)").arg(timer(test.timeSet2S)),
                     res(test.res2Ohm, test.res2AboveRange)});
    }
    // A Time test carries no ratio from the instrument, so its set time is shown instead. A PI or
    // DAR test fills only its own one of the two ratios.
    if (test.mode != DMMData::dmTime) {
        rows.append({ReportPdf::tr("PI"), ReportFormat::ratio(test.instrumentPi)});
        rows.append({ReportPdf::tr("DAR"), ReportFormat::ratio(test.instrumentDar)});
    } else {
        rows.append({ReportPdf::tr("Set time"), timer(test.timeSetS)});
    }
    // last() needs at least one sample, so a test without any skips these three rows and still
    // prints its count of 0.
    if (!test.samples.isEmpty()) {
        const TestSample &last = test.samples.last();
        rows.append({ReportPdf::tr("Last reading (%1)").arg(timer(int(last.t_s))),
                     ReportFormat::reading({last.aboveRange ? Reading::AboveRange : Reading::Value,
                                            last.ohm})});
        rows.append({ReportPdf::tr("Leakage current"), ReportFormat::amperes(last.leakageA)});
        rows.append({ReportPdf::tr("Output voltage"), ReportPdf::tr("%1 V").arg(last.voutV)});
    }
    rows.append({ReportPdf::tr("Readings in the test"), QString::number(test.samples.size())});
    cur.table(rows, {0.4, 0.6}, false);

    // The section with its heading is left out when there is nothing earlier; otherwise the
    // entries keep the order they have in the document.
    if (!doc.trend.isEmpty()) {
        cur.heading(ReportPdf::tr("Earlier tests of this asset"));
        QVector<QStringList> trend{{ReportPdf::tr("Date"), ReportPdf::tr("R(1 min) at 40 °C"),
                                    ReportPdf::tr("PI")}};
        for (const TrendEntry &e : doc.trend) {
            trend.append({e.date.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                          ReportFormat::reading(e.r60At40), ReportFormat::ratio(e.pi)});
        }
        cur.table(trend, {0.34, 0.33, 0.33}, true);
    }
}

} // namespace

// Form leaves the switch for the return at the end, so every path gives a text. With no default
// case, compilers can warn when a winding is added but not handled here.
QString ReportPdf::windingText(ReportOptions::Winding winding)
{
    switch (winding) {
    case ReportOptions::Winding::Random:
        return tr("random-wound");
    case ReportOptions::Winding::Pre1970:
        return tr("built before 1970");
    case ReportOptions::Winding::Form:
        break;
    }
    return tr("form-wound");
}

// Gives an empty string for None, so callers that wrap the text in brackets must test for None
// first.
QString ReportPdf::gapText(TestFigures::Gap gap)
{
    switch (gap) {
    case TestFigures::Gap::MissingReading:
        return tr("a reading is missing");
    case TestFigures::Gap::AboveRange:
        return tr("a reading is above range");
    case TestFigures::Gap::NoTemperature:
        return tr("no winding temperature given");
    case TestFigures::Gap::NoRatedKv:
        return tr("no rated voltage given");
    case TestFigures::Gap::Waived:
        return tr("R(1 min) at 40 °C above 5000 MΩ");
    case TestFigures::Gap::None:
        break;
    }
    return QString();
}

QString ReportPdf::testTitle(const InsulationTest &test)
{
    // The last two texts go in with one arg() call, which fills %2 and %3 in a single pass, so a
    // percent sign in the mode's text is not taken for a place marker.
    return tr("No. %1, %2, %3").arg(test.index).arg(DMMData::modeText(test.mode), timer(test.durationS));
}

QString ReportPdf::minimumsNote()
{
    return tr("The minimums are the recommended minimums of IEEE 43-2013 for rotating machines, "
              "not the machine maker's limits. Missing readings leave a result not assessed and "
              "the report incomplete.");
}

// Returns false when the file cannot be opened, the painter cannot start or the commit fails. The
// caller may pass no error string, so each of these places checks the pointer before setting it.
bool ReportPdf::write(const ReportDocument &document, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        // The braces end the life of the painter and then of the writer before commit(), so
        // nothing can still write to the file once it is put in place.
        QPdfWriter writer(&file);
        writer.setResolution(dpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter));
        writer.setTitle(tr("Insulation test report"));
        writer.setCreator(QStringLiteral("Orvanta %1").arg(document.programVersion));

        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = tr("cannot start the PDF");
            // Gives up the temporary file, so a report already at this path stays as it was.
            file.cancelWriting();
            return false;
        }
        // Chinese text needs a font that has its characters. Every size on both pages derives from
        // this font: the heading is 1.15 times 9.5 pt, and line heights follow its metrics.
        QFont font(document.chinese ? QStringLiteral("WenQuanYi Micro Hei") : QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9.5);
        painter.setFont(font);
        // The painter's origin already lies at the inner corner of the margins, so the rectangle
        // is moved to start at 0,0. Otherwise the 15 mm margin, about 177 pixels, would count
        // twice.
        const QRectF page = writer.pageLayout().paintRectPixels(dpi).translated(
            -writer.pageLayout().paintRectPixels(dpi).topLeft());
        const double footerHeight = QFontMetricsF(font).height() * 2;
        const QRectF body = page.adjusted(0, 0, 0, -footerHeight);

        const bool chartDone = firstPage(painter, body, document);
        // The total of 2 is fixed, which holds because newPage() is called exactly once. A further
        // page would need both footer calls changed.
        footer(painter, page, document, 1, 2);
        writer.newPage();
        secondPage(painter, body, document, chartDone);
        footer(painter, page, document, 2, 2);
        painter.end();
    }
    // Puts the temporary file in place of the target. Write errors during drawing, such as a full
    // disk, also come out here, since nothing above checks the file after it was opened.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
