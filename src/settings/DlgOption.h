#pragma once

#include "ui_DlgOption.h"

#include <QDialog>

// The options dialog. The window fills and reads the widgets through the public form,
// which is why the generated form header is part of this one.
class DlgOption : public QDialog
{
    Q_OBJECT
public:
    explicit DlgOption(QWidget *parent = nullptr);
    ~DlgOption() override;

    Ui::DlgOption *ui;

private slots:
    // With "Infinite" checked the point count means nothing, so its spin box is disabled.
    void on_cbInfinite_toggled(bool checked);
};
