/*
 * Turns a record into label texts and writes them to the form. texts() checks the record against
 * its mode's column table and fills a Texts, and apply() brings the labels into line with it. A
 * record is drawn at once through show(), or waits in a single slot filled by offer() until
 * showOffered() passes it on. show() empties that slot first, so one offer is drawn at most once.
 */
#include "ReadingPanel.h"

#include "ModeColumns.h"
#include "ui_TemplateWindow.h"

#include <QCoreApplication>

namespace {

// One space, which setLabelText() treats as different from the empty string of a field that was
// never set.
const QString Blank = QStringLiteral(" ");

// One character either way, so a number behind it has the same count of characters before it
// whether or not the value is over range.
QString overSign(bool over)
{
    return over ? QStringLiteral(">") : Blank;
}

void setLabelText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void setStyleSheetIfChanged(QWidget *widget, const QString &style)
{
    if (widget->styleSheet() != style)
        widget->setStyleSheet(style);
}

// The Vset/Vout/LC block every resistance mode shows.
void voltages(DMMDataIR &ir, ReadingPanel::Texts &t)
{
    t.left1 = QCoreApplication::translate("TemplateWindow", "Vset:");
    t.left2 = QCoreApplication::translate("TemplateWindow", "Vout:");
    t.left3 = QStringLiteral("LC:");
    t.lc = ir.lc.toString();
    t.vset = ir.vset.toString();
    t.vout = ir.vout.toString();
}

// Both resistances carry their own sign in front of the number, so the sign beside the main value
// stays blank.
void ratio(DMMDataPIDAR &r, ReadingPanel::Texts &t)
{
    t.right1 = QCoreApplication::translate("TemplateWindow", "RES1:");
    t.right11 = overSign(r.resOver) + r.res.toString();
    t.right2 = QCoreApplication::translate("TemplateWindow", "RES2:");
    t.right21 = overSign(r.res2Over) + r.res2.toString();
    t.right3 = QCoreApplication::translate("TemplateWindow", "Time:");
    t.right31 = TimeBox::convertString(r.testTime);
    t.greaterSign = Blank;
    t.timeSet1 = QCoreApplication::translate("TemplateWindow", "Time-Set1:");
    t.timeSet11 = TimeBox::convertString(r.timeSet);
    t.timeSet2 = QCoreApplication::translate("TemplateWindow", "Time-Set2:");
    t.timeSet21 = TimeBox::convertString(r.timeSet2);
}

} // namespace

ReadingPanel::ReadingPanel(Ui::TemplateWindow *form) : m_form(form) {}

// Works on a local Texts and copies it out at the end, so a refused record leaves *out untouched.
// A field that the mode's case does not set stays empty and clears its label in apply().
bool ReadingPanel::texts(DMMData &record, Texts *out)
{
    const ModeColumns *table = ModeColumns::of(record.mode);
    // This check has to come before the switch: the static_casts there rely on the record being of
    // its mode's class, which the mode value alone does not prove.
    if (!table || !table->holds(&record))
        return false;

    Texts t;
    // Only the timed modes overwrite these: Time fills the first pair, PI and DAR fill both.
    t.timeSet1 = t.timeSet11 = t.timeSet2 = t.timeSet21 = Blank;
    // The style is empty when no test is running, which takes the red off again.
    const QString lamp = record.testing ? QStringLiteral("background-color:#ff0000") : QString();
    // The main value as the table's main column shows it, without the over-range sign.
    t.main = table->mainBox(record)->toString();

    switch (record.mode) {
    case DMMData::dmIR: {
        auto &ir = static_cast<DMMDataIR &>(record);
        voltages(ir, t);
        t.testingStyle = lamp;
        t.right1 = QStringLiteral("DAR:");
        t.right11 = ir.dar.toString();
        t.right2 = QStringLiteral("PI:");
        t.right21 = ir.pi.toString();
        t.right3 = QCoreApplication::translate("TemplateWindow", "Time:");
        t.right31 = TimeBox::convertString(ir.irTime);
        t.greaterSign = overSign(ir.resOver);
        break;
    }
    case DMMData::dmTime: {
        auto &time = static_cast<DMMDataTime &>(record);
        voltages(time, t);
        t.testingStyle = lamp;
        t.top1 = QStringLiteral("Time");
        t.right3 = QCoreApplication::translate("TemplateWindow", "Time:");
        t.right31 = TimeBox::convertString(time.testTime);
        t.greaterSign = overSign(time.resOver);
        t.timeSet1 = QCoreApplication::translate("TemplateWindow", "Time-Set:");
        t.timeSet11 = TimeBox::convertString(time.timeSet);
        break;
    }
    // Both modes share one record class and one layout; only the title differs.
    case DMMData::dmPI:
    case DMMData::dmDAR: {
        auto &r = static_cast<DMMDataPIDAR &>(record);
        voltages(r, t);
        t.testingStyle = lamp;
        t.top1 = record.mode == DMMData::dmPI ? QStringLiteral("PI") : QStringLiteral("DAR");
        ratio(r, t);
        break;
    }
    case DMMData::dmCOMP: {
        auto &comp = static_cast<DMMDataCOMP &>(record);
        voltages(comp, t);
        t.testingStyle = lamp;
        t.top1 = QStringLiteral("COMP");
        t.right1 = QCoreApplication::translate("TemplateWindow", "RES-COMP:");
        t.right11 = comp.resComp.toString();
        t.right2 = QCoreApplication::translate("TemplateWindow", "Result:");
        // Result 2 gives a green PASS and 0 leaves the label empty with no colour. Other values,
        // such as 1, give a red FAIL.
        if (comp.result == 2) {
            t.right21 = QStringLiteral("PASS");
            t.right21Style = QStringLiteral("color:#00ff00");
        } else if (comp.result != 0) {
            t.right21 = QStringLiteral("FAIL");
            t.right21Style = QStringLiteral("color:#ff0000");
        }
        t.greaterSign = overSign(comp.resOver);
        break;
    }
    case DMMData::dmCAP: {
        auto &cap = static_cast<DMMDataCAP &>(record);
        t.top1 = QStringLiteral("CAP");
        t.left1 = QCoreApplication::translate("TemplateWindow", "Vset:");
        t.vset = cap.vset.toString();
        t.testingStyle = lamp;
        t.greaterSign = Blank;
        break;
    }
    // No lamp style is set for this mode, so the empty one switches off a lamp left red by the
    // mode before. The acdc text stands without a caption.
    case DMMData::dmVOLT:
        t.top1 = QStringLiteral("VOLT");
        t.right11 = static_cast<DMMDataVOLT &>(record).acdc;
        t.greaterSign = Blank;
        break;
    case DMMData::dmRES:
        t.top1 = QStringLiteral("RES");
        t.testingStyle = lamp;
        t.greaterSign = overSign(static_cast<DMMDataRES &>(record).over);
        break;
    }
    *out = t;
    return true;
}

// Goes through the whole set of fields, empty ones included; leaving one out would let the
// previous mode's text stand.
void ReadingPanel::apply(const Texts &t)
{
    Ui::TemplateWindow *ui = m_form;
    setLabelText(ui->lcdTop1, t.top1);
    setLabelText(ui->lcdLeft1, t.left1);
    setLabelText(ui->lcdLeft2, t.left2);
    setLabelText(ui->lcdLeft3, t.left3);
    setLabelText(ui->lcdLC, t.lc);
    setLabelText(ui->lcdVSet, t.vset);
    setLabelText(ui->lcdVOut, t.vout);
    setLabelText(ui->lcdMain, t.main);
    setLabelText(ui->lcdRight1, t.right1);
    setLabelText(ui->lcdRight11, t.right11);
    setLabelText(ui->lcdRight2, t.right2);
    setLabelText(ui->lcdRight21, t.right21);
    setStyleSheetIfChanged(ui->lcdRight21, t.right21Style);
    setLabelText(ui->lcdRight3, t.right3);
    setLabelText(ui->lcdRight31, t.right31);
    setStyleSheetIfChanged(ui->lcdTesting, t.testingStyle);
    setLabelText(ui->lcdGreaterSign, t.greaterSign);
    setLabelText(ui->lcdTimeSet1, t.timeSet1);
    setLabelText(ui->lcdTimeSet11, t.timeSet11);
    setLabelText(ui->lcdTimeSet2, t.timeSet2);
    setLabelText(ui->lcdTimeSet21, t.timeSet21);
}

bool ReadingPanel::show(DMMData &record)
{
    // What is shown now outranks a reading still waiting for the refresh: a session opened
    // after the link closed must not give way to the instrument's last word.
    m_offered.reset();
    Texts t;
    // A refused record leaves the labels alone, but the waiting record has already been dropped.
    if (!texts(record, &t))
        return false;
    apply(t);
    return true;
}

bool ReadingPanel::offer(const QSharedPointer<DMMData> &record)
{
    // Makes the same checks as texts() without formatting, so a reading replaced before the
    // refresh costs little. A null record gets no table and is refused.
    const ModeColumns *table = record ? ModeColumns::of(record->mode) : nullptr;
    if (!table || !table->holds(record.data()))
        return false;
    m_offered = record;
    return true;
}

void ReadingPanel::showOffered()
{
    // A second shared pointer is needed because show() resets m_offered before it reads the
    // record. Without it the record could be destroyed while in use.
    const QSharedPointer<DMMData> record = m_offered;
    if (record)
        show(*record);
}
