/*
 * Builds the generated form and accepts the dialog on OK; setupUi() connects
 * on_cbInfinite_toggled() by its name, so the name must stay.
 */
#include "DlgOption.h"

DlgOption::DlgOption(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DlgOption)
{
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

DlgOption::~DlgOption()
{
    delete ui;
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the form, a slot
void DlgOption::on_cbInfinite_toggled(bool checked)
{
    ui->spinSamplePoints->setEnabled(!checked);
}
