#pragma once

#include "RecordView.h"

#include <QByteArray>

// "CSV for analysis": one row per record, one column per value key of every mode (SI
// units, empty when unknown) and per flag, comma-separated, '.' as decimal point.
//   seq,time,kind,mode,res_ohm,...,volt_v,testing,over,...
class AnalysisCsvWriter
{
public:
    static QByteArray header();
    static QByteArray line(qint64 seq, const RecordView &view);
};
