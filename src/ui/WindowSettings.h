#pragma once

#include <QByteArray>
#include <QString>

namespace Ui {
class DlgOption;
}

// The window's options in the settings file: reading them (a value the options dialog
// could not have written reads as the default), writing them back, and filling and
// reading the options dialog. The file and its keys are named in OptionKeys.
class WindowSettings
{
public:
    struct Values
    {
        QByteArray geometry;
        QString language;
        int samplePoints = -1;
        int sampleInterval = 0;
        bool recordAtTesttime = false;
        bool chartLogScale = false;
    };

    explicit WindowSettings(QString fileName);

    Values load();
    // Does nothing while the file is one that load() refused: it stays as it was.
    void save(const Values &values);
    bool fileRefused() const { return m_refused; }

    // Runs the options dialog on the values; true when accepted, and the values are then
    // what the operator chose.
    static bool runDialog(Values *values);
    // The dialog's widgets from the values, and the values from the accepted dialog.
    static void fillDialog(Ui::DlgOption *form, const Values &values);
    static void readDialog(const Ui::DlgOption *form, Values *values);

private:
    QString m_fileName;
    bool m_refused = false;
};
