#pragma once

class QWidget;

namespace Ui {
class TemplateWindow;
}

// What the form file leaves to code: the title and icon, Close at the toolbar's right
// end, the parts that stay hidden, the splitter's sizes and the panel's layout gate.
class WindowLook
{
public:
    static void apply(Ui::TemplateWindow *form, QWidget *window);
};
