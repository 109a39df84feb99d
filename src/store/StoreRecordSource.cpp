/*
 * Turns 64-bit keys into decoded records by way of the session store. A key packs a session id and
 * a frame's seq, so the store can be asked directly with no lookup table. fetch() cuts its keys
 * into runs of one session, fetchSession() reads a run with one store query, and decodeInto() puts
 * the records back in the order of the keys. The store's signals are passed on as key signals, and
 * reader() gives a separate reader on the same file.
 */
#include "StoreRecordSource.h"

#include "SessionStore.h"
#include "StoreKeyReader.h"

#include <algorithm>

StoreRecordSource::StoreRecordSource(SessionStore *store, QObject *parent)
    : RecordSource(parent), m_store(store)
{
    connect(store, &SessionStore::framesWritten, this, &RecordSource::keysSettled);
    connect(store, &SessionStore::sessionAboutToBeDeleted, this, [this](qint64 id) {
        // The session's whole key range, seq 1 to 2^40 - 1, is announced at once. An id that
        // keyOf() refuses never had keys, so nothing is said for it.
        const quint64 first = keyOf(id, 1);
        if (first != 0)
            Q_EMIT keysAboutToGo(first, keyOf(id, (qint64(1) << SeqBits) - 1));
    });
}

quint64 StoreRecordSource::keyOf(qint64 sessionId, qint64 seq)
{
    // The id gets the 63 - 40 = 23 bits above the seq, which keeps the top bit clear. 0 means "no
    // key" and cannot clash with a real one, since both parts must be positive.
    if (sessionId <= 0 || seq <= 0 || sessionId >= (qint64(1) << (63 - SeqBits))
        || seq >= (qint64(1) << SeqBits))
        return 0;
    // Session 3, seq 5 gives 3 * 2^40 + 5 = 3298534883333; sessionOf() and seqOf() undo it.
    return (quint64(sessionId) << SeqBits) | quint64(seq);
}

RecordSource::KeyState StoreRecordSource::state(quint64 key) const
{
    switch (m_store->frameState(sessionOf(key), seqOf(key))) {
    case SessionStore::FrameState::Written:
        return KeyState::Kept;
    case SessionStore::FrameState::Lost:
        return KeyState::Lost;
    case SessionStore::FrameState::Waiting:
        break;
    }
    return KeyState::Waiting;
}

QVector<QSharedPointer<DMMData>> StoreRecordSource::fetch(const QVector<quint64> &keys)
{
    QVector<QSharedPointer<DMMData>> out(keys.size());
    int begin = 0;
    while (begin < keys.size()) {
        const qint64 session = sessionOf(keys.at(begin));
        int end = begin + 1;
        // Only neighbours are joined: sessions 4, 4, 7, 4 make three queries, for [0, 2), [2, 3)
        // and [3, 4).
        while (end < keys.size() && sessionOf(keys.at(end)) == session)
            ++end;
        fetchSession(keys, begin, end, out);
        begin = end;
    }
    return out;
}

std::unique_ptr<RecordReader> StoreRecordSource::reader() const
{
    if (!m_store->isOpen())
        return nullptr;
    auto reader = std::make_unique<StoreKeyReader>(m_store->path());
    if (!reader->isValid())
        return nullptr;
    return reader;
}

void StoreRecordSource::fetchSession(const QVector<quint64> &keys, int begin, int end,
                                     QVector<QSharedPointer<DMMData>> &out)
{
    // fetch() passes at least one key, so keys.at(begin) and the two iterators dereferenced below
    // exist.
    const qint64 session = sessionOf(keys.at(begin));
    QVector<qint64> seqs;
    seqs.reserve(end - begin);
    for (int i = begin; i < end; ++i)
        seqs.append(seqOf(keys.at(i)));
    const auto [low, high] = std::minmax_element(seqs.cbegin(), seqs.cend());
    // A table of one mode mostly holds runs of consecutive frames: read the span. A sparse
    // one (the mode changed often) asks for its frames one by one, in the same query.
    const qint64 span = *high - *low + 1;
    // For 100 keys the span is read up to 2 * 100 + 64 = 264 seq numbers.
    const QVector<StoredFrame> frames = readsSpan(span, seqs.size())
        ? m_store->writtenFrames(session, *low, *high)
        : m_store->writtenFrames(session, seqs);
    decodeInto(frames, seqs, begin, m_decoder, out);
}

void StoreRecordSource::decodeInto(const QVector<StoredFrame> &frames, const QVector<qint64> &seqs, int begin,
                                   SessionReplayer &decoder, QVector<QSharedPointer<DMMData>> &out)
{
    for (int i = 0; i < seqs.size(); ++i) {
        const qint64 seq = seqs.at(i);
        // The binary search relies on frames being sorted by seq, while seqs may come in another
        // order or repeat. A repeated seq is decoded again into its own slot.
        const auto it = std::lower_bound(frames.cbegin(), frames.cend(), seq,
                                         [](const StoredFrame &f, qint64 s) { return f.seq < s; });
        if (it != frames.cend() && it->seq == seq)
            out[begin + i] = decoder.decode(*it);
    }
}
