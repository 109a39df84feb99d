/*
 * Moves option values between an ini file, a Values struct and the widgets of the options dialog.
 * load() checks numbers and flags on the way in and puts a default in place of what does not fit,
 * while save() writes what it is given. load() also decides whether save() may write at all, so it
 * belongs before save() on the same object. The dialog functions are static and touch no file.
 */
#include "WindowSettings.h"

#include "OptionKeys.h"
#include "DlgOption.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSettings>


namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The spin boxes' upper bound.
constexpr int MaxSpin = 999999999;

// A whole number within [lowest, MaxSpin] (or the `also` value), else the default.
int readInt(const QSettings &settings, const char *name, int fallback, int lowest, int also)
{
    // A missing key gives an empty text, which toInt rejects, so it takes the fallback as "abc"
    // does. With lowest 1 and also -1, "250" and "-1" are returned, while "0" is out of range and
    // yields the fallback.
    bool ok = false;
    const int value = settings.value(key(name)).toString().trimmed().toInt(&ok);
    if (!ok || ((value < lowest || value > MaxSpin) && value != also))
        return fallback;
    return value;
}

bool readBool(const QSettings &settings, const char *name, bool fallback)
{
    // Case and surrounding blanks do not matter: " TRUE " reads as true. Other words, "yes" among
    // them, and a missing key give the fallback.
    const QString text = settings.value(key(name)).toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

} // namespace

WindowSettings::WindowSettings(QString fileName) : m_fileName(std::move(fileName)) {}

WindowSettings::Values WindowSettings::load()
{
    Values values;
    const QFileInfo file(m_fileName);
    // The size is tested before QSettings parses anything, and the result is kept for save(). A
    // file that does not exist is not refused: its options load as defaults and save() may create
    // it.
    m_refused = file.exists() && file.size() > OptionKeys::MaxFileBytes;
    if (m_refused) {
        qWarning().noquote() << QStringLiteral(
            "%1 is larger than %2 bytes: not read; the default settings apply and the file is "
            "left as it is").arg(m_fileName).arg(OptionKeys::MaxFileBytes);
        // The same text the normal path yields for a missing language key, where the number 0 is
        // converted to a string.
        values.language = QStringLiteral("0");
        return values;
    }

    QSettings settings(m_fileName, QSettings::IniFormat);
    values.geometry = settings.value(key(OptionKeys::Geometry), QByteArray()).toByteArray();
    values.language = settings.value(key(OptionKeys::Language), 0).toString();
    // -1 is "Infinite"; the dialog offers 1 and up.
    values.samplePoints = readInt(settings, OptionKeys::SamplePoints, -1, 1, -1);
    values.sampleInterval = readInt(settings, OptionKeys::SampleInterval, 0, 0, 0);
    values.recordAtTesttime = readBool(settings, OptionKeys::RecordAtTesttime, false);
    values.chartLogScale = readBool(settings, OptionKeys::ChartLogScale, false);
    return values;
}

void WindowSettings::save(const Values &values)
{
    if (m_refused)
        return;
    // A local object: its destructor writes any pending changes to the file on return.
    QSettings settings(m_fileName, QSettings::IniFormat);
    settings.setValue(key(OptionKeys::Geometry), values.geometry);
    settings.setValue(key(OptionKeys::Language), values.language);
    settings.setValue(key(OptionKeys::SamplePoints), values.samplePoints);
    settings.setValue(key(OptionKeys::SampleInterval), values.sampleInterval);
    settings.setValue(key(OptionKeys::RecordAtTesttime), values.recordAtTesttime);
    settings.setValue(key(OptionKeys::ChartLogScale), values.chartLogScale);
}

bool WindowSettings::runDialog(Values *values)
{
    DlgOption dlg(nullptr);
    dlg.setWindowTitle(QCoreApplication::translate("TemplateWindow", "Options"));
    // The widgets are filled from the caller's values, which stay untouched if the dialog is
    // cancelled.
    fillDialog(dlg.ui, *values);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    readDialog(dlg.ui, values);
    return true;
}

void WindowSettings::fillDialog(Ui::DlgOption *form, const Values &values)
{
    form->cbbLanguage->addItem(QCoreApplication::translate("TemplateWindow", "Chinese"),
                               key(OptionKeys::LanguageChinese));
    form->cbbLanguage->addItem(QCoreApplication::translate("TemplateWindow", "English"),
                               key(OptionKeys::LanguageEnglish));
    // A language that matches no entry leaves the current selection alone, and readDialog() then
    // takes that selection on acceptance.
    for (int i = 0; i < form->cbbLanguage->count(); ++i) {
        if (form->cbbLanguage->itemData(i).toString() == values.language) {
            form->cbbLanguage->setCurrentIndex(i);
            break;
        }
    }
    // -1 never reaches the spin box; it becomes the checked box, with the spin box disabled. 500
    // would go into the spin box instead.
    if (values.samplePoints == -1) {
        form->cbInfinite->setChecked(true);
        form->spinSamplePoints->setEnabled(false);
    } else {
        form->spinSamplePoints->setValue(values.samplePoints);
    }
    form->spinSampleInterval->setValue(values.sampleInterval);
    form->cbRecordAtTesttimg->setChecked(values.recordAtTesttime);
}

// Geometry and chartLogScale are not read from the form, so they keep what the caller put in. A
// checked Infinite box wins over whatever number the spin box holds.
void WindowSettings::readDialog(const Ui::DlgOption *form, Values *values)
{
    values->samplePoints = form->cbInfinite->isChecked() ? -1 : form->spinSamplePoints->value();
    values->sampleInterval = form->spinSampleInterval->value();
    values->language = form->cbbLanguage->currentData().toString();
    values->recordAtTesttime = form->cbRecordAtTesttimg->isChecked();
}
