#pragma once

#include "DMMData.h"

#include <QSharedPointer>
#include <QString>

namespace Ui {
class TemplateWindow;
}

// The reading panel: what one live reading shows on it (a pure function of the record),
// and writing that onto the panel's labels.
class ReadingPanel
{
public:
    // The texts of the labels and the two style sheets, named after the labels.
    struct Texts
    {
        QString top1, left1, left2, left3, lc, vset, vout, main;
        QString right1, right11, right2, right21, right21Style, right3, right31;
        QString testingStyle, greaterSign;
        QString timeSet1, timeSet11, timeSet2, timeSet21;
    };

    explicit ReadingPanel(Ui::TemplateWindow *form);

    // False for a record of no known mode or not of its mode's class: the panel stays as
    // it is. Not const: a value box repairs a non-finite number when it is first shown.
    static bool texts(DMMData &record, Texts *out);

    // Writes only what changed: a style sheet set again re-polishes its widget.
    void apply(const Texts &texts);
    // texts() and apply() in one step; false when the panel was left as it is. A record
    // offered and not yet shown is dropped.
    bool show(DMMData &record);
    // Kept for the next showOffered() if the panel can show it: a record it cannot show
    // must not push out one it can. False when it was not kept.
    bool offer(const QSharedPointer<DMMData> &record);
    // The record offered last, shown; readings arrive faster than the panel is refreshed.
    void showOffered();

private:
    Ui::TemplateWindow *m_form;
    QSharedPointer<DMMData> m_offered;
};
