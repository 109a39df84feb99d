/*
 * Keys are cut into stretches of neighbours from one session, and each stretch is read by one
 * range query or number by number. Records land at their keys' own positions, so the result is as
 * long as the key list.
 */
#include "StoreKeyReader.h"

#include "StoreRecordSource.h"

#include <algorithm>

StoreKeyReader::StoreKeyReader(const QString &storePath) : m_reader(storePath)
{
    QVector<StoredFrame> none;
    QString error;
    // This query only has to run: finding no row still counts as success.
    m_valid = m_reader.isValid() && m_reader.frames(0, 0, 0, 1, &none, &error);
}

QVector<QSharedPointer<DMMData>> StoreKeyReader::fetch(const QVector<quint64> &keys)
{
    QVector<QSharedPointer<DMMData>> out(keys.size());
    QVector<qint64> seqs;
    QVector<StoredFrame> frames;
    QString error;
    int begin = 0;
    while (begin < keys.size()) {
        const qint64 session = StoreRecordSource::sessionOf(keys.at(begin));
        int end = begin + 1;
        while (end < keys.size() && StoreRecordSource::sessionOf(keys.at(end)) == session)
            ++end;
        seqs.clear();
        for (int i = begin; i < end; ++i)
            seqs.append(StoreRecordSource::seqOf(keys.at(i)));
        // Keys may come in any order, so the bounds are searched for; a stretch holds at least one
        // key, so both iterators can be read.
        const auto [low, high] = std::minmax_element(seqs.cbegin(), seqs.cend());
        frames.clear();
        // A frame that cannot be read leaves its record null, as the source does.
        const bool read = StoreRecordSource::readsSpan(*high - *low + 1, seqs.size())
            ? m_reader.frames(session, *low, *high, -1, &frames, &error)
            : m_reader.framesAt(session, seqs, &frames, &error);
        if (read)
            StoreRecordSource::decodeInto(frames, seqs, begin, m_decoder, out);
        begin = end;
    }
    return out;
}
