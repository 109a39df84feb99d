#include "AtomicReplace.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

bool AtomicReplace::fromFile(const QString &builtFile, const QString &target)
{
    QFile built(builtFile);
    if (!built.open(QIODevice::ReadOnly))
        return false;
    QSaveFile file(target);
    // As for the CSV export: in a folder where no new file may be created an
    // existing file is still written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = built.read(1 << 16)).isEmpty()) {
        if (file.write(chunk) != chunk.size()) {
            file.cancelWriting();
            return false;
        }
    }
    // commit() misses a failure of the last buffered write, flush() reports it.
    if (built.error() != QFileDevice::NoError || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
