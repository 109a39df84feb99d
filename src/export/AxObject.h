#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class AxDispatch;

// An automation object driven by member names and variants: a control is
// bound by its programmatic identifier, members are called with signature
// strings such as "Cells(int,int)", and sub-objects are children of the
// object they were queried from. Failures leave a line in the debug log and
// answer an invalid variant, false or null; nothing throws.
//
// "Excel.Application" is served in process by a spreadsheet that saves its
// workbooks as .xlsx files.
class AxObject : public QObject
{
    Q_OBJECT
public:
    explicit AxObject(QObject *parent = nullptr);
    explicit AxObject(const QString &control, QObject *parent = nullptr);
    ~AxObject() override;

    bool setControl(const QString &control);
    QString control() const;
    bool isNull() const;
    void clear();

    QVariant dynamicCall(const char *function, const QVariant &var1 = QVariant(),
                         const QVariant &var2 = QVariant(), const QVariant &var3 = QVariant(),
                         const QVariant &var4 = QVariant(), const QVariant &var5 = QVariant(),
                         const QVariant &var6 = QVariant(), const QVariant &var7 = QVariant(),
                         const QVariant &var8 = QVariant());
    AxObject *querySubObject(const char *name, const QVariant &var1 = QVariant(),
                             const QVariant &var2 = QVariant(), const QVariant &var3 = QVariant(),
                             const QVariant &var4 = QVariant(), const QVariant &var5 = QVariant(),
                             const QVariant &var6 = QVariant(), const QVariant &var7 = QVariant(),
                             const QVariant &var8 = QVariant());

    // Automation properties of the bound object, not the QObject's own.
    QVariant property(const char *name) const;
    bool setProperty(const char *name, const QVariant &value);

private:
    AxObject(const QSharedPointer<AxDispatch> &dispatch, const QString &control, QObject *parent);

    QSharedPointer<AxDispatch> m_dispatch;
    QString m_control;
};
