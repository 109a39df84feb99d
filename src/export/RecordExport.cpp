#include "RecordExport.h"

#include "RecordValues.h"

bool RecordExport::write(const QString &fileName, RecordFileWriter::Format format,
                         const QVector<Entry> &records, QString *error)
{
    RecordFileWriter writer;
    RecordValues values;
    bool ok = writer.open(fileName, format);
    qint64 seq = 0;
    for (const Entry &entry : records) {
        if (!ok)
            break;
        if (entry.record)
            ok = writer.write(++seq, values.view(entry.record, entry.stored));
    }
    ok = ok && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}
