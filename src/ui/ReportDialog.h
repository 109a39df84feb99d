#pragma once

#include "InsulationTest.h"
#include "ReportOptions.h"

#include <QDialog>
#include <QSharedPointer>
#include <QVector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SessionStore;

// The Report dialog: the tests of the session on show, what the operator knows about the
// machine (remembered in options.ini), the figures and verdict at once, and Save PDF.
class ReportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportDialog(const QVector<QSharedPointer<DMMData>> &records, QWidget *parent = nullptr);
    explicit ReportDialog(const QVector<InsulationTest> &tests, QWidget *parent = nullptr);

    // Named in the PDF's header: the instrument the session came from.
    void setInstrument(const QString &instrument) { m_instrument = instrument; }
    // The store the session is kept in: Save PDF then shows the asset's earlier tests and
    // keeps this report for its later ones. Without it the PDF has no trend.
    void setStore(SessionStore *store, qint64 sessionId)
    {
        m_store = store;
        m_sessionId = sessionId;
    }
    // Why the last saved report was not kept in the store; empty when it was.
    QString storeError() const { return m_storeError; }
    ReportOptions options() const;
    int testCount() const { return m_tests.size(); }
    void selectTest(int row);
    // The figures as shown (HTML), for a look from the outside.
    QString figuresText() const;
    // Writes the selected test's report; false with the reason in *error.
    bool savePdf(const QString &path, QString *error = nullptr);

    QLineEdit *assetEdit() const { return m_asset; }
    QLineEdit *operatorEdit() const { return m_operator; }
    QDoubleSpinBox *temperatureBox() const { return m_temperature; }
    QComboBox *classBox() const { return m_class; }
    QComboBox *windingBox() const { return m_winding; }
    QDoubleSpinBox *ratedKvBox() const { return m_ratedKv; }
    QPushButton *saveButton() const { return m_save; }

private:
    void load();
    void remember() const;
    void refresh();
    void showFigures(const QString &text);
    void askAndSave();

    QVector<InsulationTest> m_tests;
    QString m_instrument;
    SessionStore *m_store = nullptr;
    qint64 m_sessionId = -1;
    QString m_storeError;
    QComboBox *m_testBox = nullptr;
    QLineEdit *m_asset = nullptr;
    QLineEdit *m_operator = nullptr;
    QDoubleSpinBox *m_temperature = nullptr;
    QComboBox *m_class = nullptr;
    QComboBox *m_winding = nullptr;
    QDoubleSpinBox *m_ratedKv = nullptr;
    QLabel *m_figures = nullptr;
    QPushButton *m_save = nullptr;
};
