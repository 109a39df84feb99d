#pragma once

class QWidget;

namespace Ui {
class TemplateWindow;
}

// Keys and tool tips of the window's actions: Space pauses, Ctrl+E exports, Ctrl+S saves
// the chart image, F1 opens the manual, Ctrl+Q closes. The actions are added to the
// window itself, so their keys work even where no toolbar or menu shows them.
class ActionKeys
{
public:
    static void apply(Ui::TemplateWindow *form, QWidget *window);
};
