#pragma once

#include <functional>

class QAction;
class QPoint;
class QWidget;

// The chart's context menu: save the chart as an image, and the value axis on a
// logarithmic scale, which the caller remembers.
class ChartMenu
{
public:
    static void exec(QWidget *window, QAction *saveImage, bool logScale,
                     const std::function<void(bool)> &setLogScale, const QPoint &at);
};
