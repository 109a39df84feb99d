#pragma once

#include "ValueBox.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>

// One decoded frame. Records are shared (QSharedPointer) by every view that shows them;
// consumers check `mode` and cast statically to the class of that mode.
class DMMData : public QObject
{
    Q_OBJECT
public:
    // Fixed underlying type: the window keeps a value outside the eight modes as "none".
    enum DataMode : int {
        dmIR = 0,
        dmTime = 1,
        dmPI = 2,
        dmDAR = 3,
        dmCOMP = 4,
        dmCAP = 5,
        dmVOLT = 6,
        dmRES = 7,
    };
    Q_ENUM(DataMode)

    DMMData();
    ~DMMData() override;

    // "IR", "Time", ... : the enumerator name without its "dm" prefix.
    static QString modeText(DataMode mode);

    QDateTime dateTime;
    DataMode mode = dmIR;
    bool testing = false;
};

class DMMDataIR : public DMMData
{
public:
    ValueBox res;
    ValueBox lc;
    ValueBoxInt vset;
    ValueBoxInt vout;
    bool resOver = false;
    ValueBox dar;
    ValueBox pi;
    quint16 irTime = 0;
};

class DMMDataTime : public DMMDataIR
{
public:
    quint16 testTime = 0;
    quint16 timeSet = 0;
};

class DMMDataPIDAR : public DMMDataTime
{
public:
    ValueBox res2;
    quint16 timeSet2 = 0;
    bool res2Over = false;
};

class DMMDataPI : public DMMDataPIDAR
{
public:
    ValueBox piValue;
};

class DMMDataDAR : public DMMDataPIDAR
{
public:
    ValueBox darValue;
};

class DMMDataCOMP : public DMMDataIR
{
public:
    ValueBoxInt resComp;
    quint8 result = 0;
};

class DMMDataCAP : public DMMData
{
public:
    ValueBox cap;
    ValueBoxInt vset;
    bool over = false;
    bool low = false;
};

class DMMDataVOLT : public DMMData
{
public:
    ValueBox volt;
    QString acdc;
    bool negative = false;
    bool low = false;
    bool overload = false;
};

class DMMDataRES : public DMMData
{
public:
    ValueBox res;
    bool over = false;
};

Q_DECLARE_METATYPE(QSharedPointer<DMMData>)

// Registers QSharedPointer<DMMData> and DMMData::DataMode for queued connections.
// Safe to call any number of times.
void registerDMMDataMetaTypes();
